#pragma once
// For bench/Startup_bench.cpp: with ZEP_STARTUP_PROBE set, a program says on its standard output
// when its first window was exposed (shown on screen, or handed to the offscreen platform), as
//   first-expose <CLOCK_MONOTONIC in nanoseconds>
// so that a benchmark that started the process can tell how long the first view took. zep and the
// bare Qt window the benchmark compares it with print it the same way. Without the variable nothing
// is installed.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace zep {

class StartupProbe : public QObject {
public:
    // Installs the probe on the application when ZEP_STARTUP_PROBE is set; after QApplication exists.
    static void InstallIfAsked() {
        if (qEnvironmentVariableIsEmpty("ZEP_STARTUP_PROBE") || QCoreApplication::instance() == nullptr) return;
        QCoreApplication::instance()->installEventFilter(new StartupProbe(QCoreApplication::instance()));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !said_) {
            const auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isTopLevel() && window->isExposed()) {
                said_ = true;
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-expose %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec));
                std::fflush(stdout);
                QCoreApplication::instance()->removeEventFilter(this);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    bool said_ = false;
};

} // namespace zep
