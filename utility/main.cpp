// zep, the configuration utility of the ZEP console.

#include "common/CommandLineOption.h"
#include "common/DebugLog.h"
#include "common/qt/DesktopSession.h"
#include "common/qt/LocalEndpoint.h"
#include "common/qt/ProjectIcon.h"
#include "common/qt/StartupProbe.h"
#include "common/qt/TerminationSignals.h"
#include "protocol/ConsoleFunctions.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"
#include "utility/AgentLink.h"
#include "utility/CommandLine.h"
#include "utility/ConfigFileActions.h"
#include "utility/MainForm.h"
#include "utility/MainWindow.h"
#include "utility/PageScreenshots.h"
#include "utility/SecondStart.h"
#include "utility/UtilityApp.h"
#include "utility/controls/RoomyButtonStyle.h"
#include "utility/controls/ScreenCapture.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// A second start brings the running utility to the front, with the address it was given; the
// running one may still be starting itself.
bool HandToRunningUtility(const QByteArray& request) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (zep::SendLocalRequest(QString::fromLatin1(zep::kApplicationTitle), request)) return true;
        QThread::msleep(150);
    }
    return false;
}

// Runs `then` from the event loop once the window was first exposed (and so drawn), or at once
// without a window.
void AfterFirstExpose(QWindow* window, std::function<void()> then) {
    class Watch : public QObject {
    public:
        Watch(QWindow* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
                QTimer::singleShot(0, watched, then_);
                watched->removeEventFilter(this);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> then_;
    };
    if (window == nullptr || window->isExposed()) {
        QTimer::singleShot(0, then);
        return;
    }
    new Watch(window, std::move(then));
}

} // namespace

int main(int argc, char** argv) {
    using namespace zep;
    if (HasArgument(argc, argv, "--help")) {
        std::fputs(kUtilityUsage, stdout);
        return 0;
    }
    if (HasArgument(argc, argv, "--version")) {
        std::printf("zep %s\n", kProgramVersion);
        return 0;
    }
    if (const std::string unknown = FirstUnknownArgument(std::vector<std::string>(argv, argv + argc));
        !unknown.empty()) {
        std::fprintf(stderr, "zep: unknown option \"%s\"\n%s", unknown.c_str(), kUtilityUsage);
        return 2;
    }
    SetCommandLineArguments(argc, argv);
    // Qt aborts when it cannot open its platform: without a desktop the utility says so and ends.
    if (const std::string missing = MissingDisplay(std::vector<std::string>(argv, argv + argc),
                                                   [](const char* name) {
                                                       const char* value = std::getenv(name);
                                                       return std::string(value != nullptr ? value : "");
                                                   });
        !missing.empty()) {
        std::fprintf(stderr, "zep: %s\n", missing.c_str());
        return 1;
    }

    QApplication application(argc, argv);
    StartupProbe::InstallIfAsked(); // bench/Startup_bench.cpp: when the first window showed
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velmor.zep")); // the installed desktop entry
    // SIGINT and SIGTERM end the program through the event loop, so the console gets its goodbye and
    // the endpoint's socket goes. Set up before the socket exists, which is when a signal may come.
    HandleTerminationSignals(&application, [&application] {
        application.closeAllWindows();
        application.quit();
    });
    // One utility per user: its endpoint is the guard, and takes the agent's "SHOW".
    LocalEndpoint endpoint;
    if (!endpoint.Claim(QString::fromLatin1(kApplicationTitle))) {
        std::string address = GetCommandLineOption("/ip=");
        if (address.empty()) address = GetCommandLineOption("--ip=");
        const bool shown = HandToRunningUtility(SecondStartRequest(QString::fromStdString(address)));
        std::printf(!shown            ? "zep: already running\n"
                    : address.empty() ? "zep: already running; its window was brought to the front\n"
                                      : "zep: already running; the address went to its window\n");
        return 0;
    }

    UtilityApp app;
    if (!app.InitEnvironment(QCoreApplication::applicationFilePath())) return 1;
    QApplication::setFont(app.normalFont());
    UseRoomyButtonStyle();

    ConsoleFunctions function;
    SerialConsoleLink serial;
    UdpConsoleLink udp;
    serial.events = &function;
    udp.events = &function;

    auto* form = new MainForm(app, function, serial, udp);
    ConfigFileActions::AttachTo(*form, function);
    MainWindow frame(app, form);
    AgentLink agentLink(function, AgentLink::StandardEnvironment(app), AgentLink::StandardActions(&frame));
    AgentLink::Install(&agentLink);
    SecondStart secondStart(*form, [&frame] { frame.ShowAndRaise(); });
    QObject::connect(&endpoint, &LocalEndpoint::requestReceived, &frame,
                     [&secondStart](const QByteArray& request) { secondStart.Handle(request); });
    frame.WatchDevices();
    frame.show();
    // The icon's eight sizes are decoded as they are added: that waits until the window was first
    // drawn (the desktop shows the icon of the installed desktop entry meanwhile). QApplication gives
    // it to every window.
    AfterFirstExpose(frame.windowHandle(), [] { QApplication::setWindowIcon(ProjectIcon(QStringLiteral("zep"))); });

    // For the demonstration and the manual: a picture of the window once the console is read.
    const QString screenshot = QString::fromStdString(GetCommandLineOption("--screenshot="));
    const QString pagesFolder = QString::fromStdString(GetCommandLineOption("--screenshots="));
    if (!screenshot.isEmpty() || !pagesFolder.isEmpty()) {
        auto save = [&frame, &application, form, screenshot, pagesFolder] {
            int result = 0;
            if (!screenshot.isEmpty()) {
                ScreenCapture image;
                const bool saved = image.Capture(frame) && image.Save(screenshot);
                std::printf(saved ? "zep: saved %s\n" : "zep: could not save %s\n", qPrintable(screenshot));
                if (!saved) result = 1;
            }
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
    AgentLink::Install(nullptr);
    form->Shutdown();
    return result;
}
