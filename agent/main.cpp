// kavro-wol: the agent that lets the classroom console switch this PC off.
#include "agent/AgentCommandLine.h"
#include "agent/AgentWindow.h"
#include "agent/Autostart.h"
#include "agent/PowerOff.h"
#include "common/CommandLineOption.h"
#include "common/DataPaths.h"
#include "common/DebugLog.h"
#include "common/ProgramVersion.h"
#include "common/qt/DesktopSession.h"
#include "common/qt/FontInstaller.h"
#include "common/qt/LocalEndpoint.h"
#include "common/qt/TerminationSignals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kAgentName = "KAVRO-WOL";
// The embedded face and the file it is written to. The utility writes the same face under its own
// file name: both programs run at once, and each removes its file when it ends.
constexpr const char* kFontResourceList = "나눔고딕코딩|f_ngc_wol.ttf";
constexpr const char* kFontResourcePath = ":/fonts/NanumGothicCoding.ttf";

} // namespace

int main(int argc, char* argv[]) {
    // Before any window: --help and --version work without a desktop.
    zep::SetCommandLineArguments(argc, argv);
    if (!zep::GetCommandLineOption("--help").empty()) {
        std::fputs(zep::kAgentUsage, stdout);
        return zep::kAgentExitOk;
    }
    if (!zep::GetCommandLineOption("--version").empty()) {
        std::printf("kavro-wol %s\n", zep::kProgramVersion);
        return zep::kAgentExitOk;
    }
    if (const std::string unknown = zep::FirstUnknownAgentArgument(std::vector<std::string>(argv, argv + argc));
        !unknown.empty()) {
        std::fprintf(stderr, "kavro-wol: unknown option \"%s\"\n%s", unknown.c_str(), zep::kAgentUsage);
        return zep::kAgentExitUsage;
    }
    // Qt aborts when it cannot open its platform: without a desktop the agent says so and ends.
    if (const std::string missing = zep::MissingDisplay(std::vector<std::string>(argv, argv + argc),
                                                        [](const char* name) {
                                                            const char* value = std::getenv(name);
                                                            return std::string(value != nullptr ? value : "");
                                                        });
        !missing.empty()) {
        std::fprintf(stderr, "KAVRO-WOL: %s\n", missing.c_str());
        return zep::kAgentExitNoDisplay;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(kAgentName);
    QApplication::setQuitOnLastWindowClosed(false);

    // A signal ends the event loop, so the endpoint's socket is removed on the way out. Set up before
    // the socket exists: a signal that comes as soon as it appears is handled too.
    zep::HandleTerminationSignals(&app, [] { QApplication::quit(); });
    // One agent per user: the endpoint "KAVRO-WOL" is the guard and takes the utility's RELOAD.
    zep::LocalEndpoint endpoint;
    if (!endpoint.Claim(kAgentName)) {
        std::fprintf(stderr, "KAVRO-WOL: another agent already runs for this user\n");
        return zep::kAgentExitAlreadyRunning;
    }

    const std::string dataFolder = zep::DataFolder();
    if (!dataFolder.empty()) zep::MakeDirectoryPath(dataFolder);
    zep::FontInstaller fonts;
    fonts.InstallFontResources(
        QString::fromStdString(dataFolder),
        {{QString::fromUtf8(kFontResourceList), QString::fromLatin1(kFontResourcePath)}});
    const QString face = QString::fromUtf8(kFontResourceList).section('|', 0, 0);

    const std::unique_ptr<zep::PowerOff> powerOff = zep::MakePowerOff();
    zep::AgentWindowOptions options;
    options.autostartFolder = zep::AutostartFolder();
    options.programPath = QApplication::applicationFilePath().toStdString();
    options.powerOff = powerOff.get();
    options.font = QFont(face, 9);
    options.boldFont = QFont(face, 9, QFont::Bold);
    zep::AgentWindow window(options);
    // The window says on standard error what is missing.
    if (!window.Reload()) return zep::kAgentExitNotConfigured;
    QObject::connect(&endpoint, &zep::LocalEndpoint::requestReceived, &window,
                     [&window](const QByteArray& request) {
                         if (request == "RELOAD") window.OnReloadRequest();
                     });
    // Only a reload that finds the settings incomplete ends the agent this way.
    QObject::connect(&window, &zep::AgentWindow::closeRequested, &app,
                     [] { QApplication::exit(zep::kAgentExitNotConfigured); });
    return QApplication::exec();
}
