// kavro-wol: the agent that lets the classroom console switch this PC off.
#include "agent/AgentInstance.h"
#include "agent/Autostart.h"
#include "agent/KavroWolWnd.h"
#include "agent/PowerOff.h"
#include "common/CommandLineOption.h"
#include "common/DebugLog.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

// The program's face, NanumGothicCoding, at 9 points where it is installed.
QFont AgentFont() {
    QFont font = QApplication::font();
    if (QFontDatabase::families().contains("NanumGothicCoding")) font.setFamily("NanumGothicCoding");
    font.setPointSize(9);
    return font;
}

} // namespace

int main(int argc, char* argv[]) {
    zep::SetCommandLineArguments(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("KAVRO-WOL");
    QApplication::setQuitOnLastWindowClosed(false);

    zep::CAgentInstance instance;
    if (!instance.Claim()) return 0;

    const std::unique_ptr<zep::PowerOff> powerOff = zep::MakePowerOff();
    zep::AgentWindowOptions options;
    options.autostartFolder = zep::AutostartFolder();
    options.programPath = QApplication::applicationFilePath().toStdString();
    options.powerOff = powerOff.get();
    options.font = AgentFont();
    zep::CKavroWolWnd window(options);
    if (!window.Reload()) {
        zep::DebugLog(true, "KAVRO-WOL: settings incomplete, the agent does not run\n");
        return 0;
    }
    QObject::connect(&instance, &zep::CAgentInstance::reloadRequested, &window, &zep::CKavroWolWnd::OnReloadRequest);
    QObject::connect(&window, &zep::CKavroWolWnd::closeRequested, &app, &QApplication::quit);
    return QApplication::exec();
}
