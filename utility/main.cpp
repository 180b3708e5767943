// zep, the configuration utility of the ZEP console.

#include "common/CommandLineOption.h"
#include "common/qt/ProjectIcon.h"
#include "protocol/KavroHFunc.h"
#include "transport/KavroHComm.h"
#include "transport/KavroHSock.h"
#include "utility/ConfigFileActions.h"
#include "utility/MainApp.h"
#include "utility/MainForm.h"
#include "utility/MainFrm.h"
#include "utility/PageScreenshots.h"
#include "utility/controls/CaptureImage.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the program through the event loop, so the console gets its goodbye.
void QuitOnTerminationSignals(QApplication& application) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char byte;
        [[maybe_unused]] const ssize_t got = read(signalPipe[0], &byte, 1);
        application.closeAllWindows();
        application.quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zep;
    if (HasArgument(argc, argv, "--help")) {
        std::printf("Usage: zep [/ip=HOST[:PORT]] [/debug]\n"
                    "  /ip=HOST[:PORT], --ip=HOST[:PORT]  connect to the console at that address at once\n"
                    "  /debug, --debug                    write the debug log to standard error\n"
                    "  --screenshot=FILE                  once connected (or after 30 s), save the window\n"
                    "                                     as a PNG, disconnect and end\n"
                    "  --screenshots=DIR                  the same with a picture of every settings page,\n"
                    "                                     \"DIR/zep (01).png\" to \"DIR/zep (18).png\"\n"
                    "  --version                          print the version\n");
        return 0;
    }
    if (HasArgument(argc, argv, "--version")) {
        std::printf("zep %s\n", kProgramVersion);
        return 0;
    }
    SetCommandLineArguments(argc, argv);

    QApplication application(argc, argv);
    QApplication::setWindowIcon(ProjectIcon(QStringLiteral("zep")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velmor.zep")); // the installed desktop entry
    CMainApp app;
    if (!app.InitEnvironment(QCoreApplication::applicationFilePath())) return 1;
    QApplication::setFont(app.normalFont());

    CKavroHFunc function;
    CKavroHComm serial;
    CKavroHSock udp;
    serial.events = &function;
    udp.events = &function;

    auto* form = new CMainForm(app, function, serial, udp);
    CConfigFileActions::AttachTo(*form, function);
    CMainFrm frame(form);
    QuitOnTerminationSignals(application);
    frame.show();

    // For the demonstration and the manual: a picture of the window once the console is read.
    const QString screenshot = QString::fromStdString(GetCommandLineOption("--screenshot="));
    const QString pagesFolder = QString::fromStdString(GetCommandLineOption("--screenshots="));
    if (!screenshot.isEmpty() || !pagesFolder.isEmpty()) {
        auto save = [&frame, &application, form, screenshot, pagesFolder] {
            if (!screenshot.isEmpty()) {
                CCaptureImage image;
                const bool saved = image.Capture(frame) && image.Save(screenshot);
                std::printf(saved ? "zep: saved %s\n" : "zep: could not save %s\n", qPrintable(screenshot));
            }
            int result = 0;
            if (!pagesFolder.isEmpty()) {
                const QStringList pages = SavePageScreenshotsInto(*form, pagesFolder);
                std::printf("zep: saved %d of %d page pictures in %s\n", static_cast<int>(pages.size()),
                            kPageScreenshotCount, qPrintable(pagesFolder));
                if (pages.size() != kPageScreenshotCount) result = 1;
            }
            std::fflush(stdout);
            application.exit(result);
        };
        auto* poll = new QTimer(&frame);
        QObject::connect(poll, &QTimer::timeout, &frame, [&function, form, save, poll] {
            if (function.IsDeviceReady() && form->Pages().isEnabled() && form->StatusText().isEmpty()) {
                poll->stop();
                QTimer::singleShot(500, save); // let the pages settle on screen
            }
        });
        poll->start(100);
        QTimer::singleShot(30000, &frame, save);
    }
    const int result = application.exec();
    form->Shutdown();
    return result;
}
