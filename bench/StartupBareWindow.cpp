// The bare Qt 6 window bench/Startup_bench.cpp compares zep's start with: a QMainWindow holding a
// QTabWidget with one empty tab, on the same platform plugin, saying when it was first exposed as zep
// does (common/qt/StartupProbe.h). Started by the benchmark, not by hand.

#include "common/qt/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    zep::StartupProbe::InstallIfAsked();
    QMainWindow window;
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("Tab"));
    window.setCentralWidget(tabs);
    window.resize(1120, 760);
    window.show();
    return QApplication::exec();
}
