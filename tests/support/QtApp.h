#pragma once
// The one QApplication of a widget test program, made on first use. The suites run with
// QT_QPA_PLATFORM=offscreen; the capture tests also run once more under Xvfb with the xcb platform.

#include <QApplication>

#include <clocale>

namespace zep::test {

inline QApplication& TestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    // Run on its own (outside CTest), the suite still needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "utility_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down during static destruction is not worth the risk.
    static QApplication* app = new QApplication(argc, argv);
    // QApplication takes the user's locale; the tests expect numbers written with a '.'.
    std::setlocale(LC_NUMERIC, "C");
    return *app;
}

} // namespace zep::test
