/*
 * Keeps an agent program's settings file in step with the connected console. The file gets
 * hardware addresses, the wake-up port, and the path and window title of the utility, plus an off
 * time when one is given, all in one INI section. Values come from the console's settings image
 * through ReadAgentFields, and nothing is written unless a live console's settings were read
 * completely. UpdateAgentSettings always writes and notifies; UpdateAgentSettingsIfChanged first
 * reads the file back and stops when it already holds the values. Notifying asks a running agent
 * to reload and otherwise starts the agent program. The free functions go to whichever link
 * Install registered.
 */
#include "utility/AgentLink.h"

#include "common/DebugLog.h"
#include "common/IniFile.h"
#include "common/qt/LocalEndpoint.h"
#include "common/qt/LocalPath.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "utility/Language.h"
#include "utility/UtilityApp.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include <algorithm>
#include <array>
#include <utility>

namespace zep {
namespace {

constexpr const char* kSection = "DEFAULT";
// The limit for each value read back when the file is compared with the values to write.
constexpr size_t kValueMaxChars = 1024;

// Not owned; Install(nullptr) makes the free functions refuse again.
AgentLink* installedLink = nullptr;

HardwareAddress MacOf(const uint8_t* image, schema::FieldRef field) {
    HardwareAddress mac{};
    const std::span<const uint8_t> bytes = schema::GetBytes(image, field);
    // At most mac's size in bytes is copied; a shorter field leaves the remaining bytes zero.
    std::copy_n(bytes.begin(), std::min(bytes.size(), mac.size()), mac.begin());
    return mac;
}

} // namespace

// The keys in the order they are written.
struct AgentLink::Values {
    // Six fixed slots; count says how many of them Write and FileHolds use.
    std::array<std::pair<const char*, std::string>, 6> keys;
    size_t count = 5; // OFF_TIME only when the caller gives it
};

std::optional<AgentFields> ReadAgentFields(const ConsoleFunctions& function) {
    const LinkInformation* info = function.GetLinkInfo();
    const uint8_t* image = function.GetSettingsImage();
    // readAllComplete of 0 means the image was read only in part.
    if (!function.IsDeviceReady() || info == nullptr || image == nullptr || info->readAllComplete == 0)
        return {};
    // A file edited offline is no console this PC belongs to.
    if (function.ActiveLink()->Kind() == LinkKind::Offline) return {};
    AgentFields fields;
    fields.wolEnabled = schema::GetNumber(image, schema::Ref("power.pc.wol")) != 0;
    fields.console = MacOf(image, schema::Ref("network.mac"));
    fields.pc = MacOf(image, schema::Ref("power.wol.mac"));
    fields.wolPort = static_cast<uint16_t>(schema::GetNumber(image, schema::Ref("power.wol.port")));
    return fields;
}

AgentLink::Environment AgentLink::StandardEnvironment(const UtilityApp& app) {
    Environment environment;
    // Without a data folder settingsFile stays empty: Write then only logs, and FileHolds reports
    // the file as unchanged.
    if (!app.dataFolder().isEmpty())
        environment.settingsFile = app.dataFolder() + QString::fromLatin1(kSettingsFileName);
    environment.utilityProgram = app.programPath();
    environment.utilityTitle = QString::fromLatin1(kApplicationTitle);
    environment.agentProgram =
        app.programFolder() + QLatin1Char('/') + QString::fromLatin1(kAgentProgramName);
    return environment;
}

AgentLink::Actions AgentLink::StandardActions(QWidget* owner) {
    Actions actions;
    actions.requestReload = [](const QString& endpoint) { return SendLocalRequest(endpoint, "RELOAD"); };
    // Its own program with no arguments: nothing of the settings file reaches a command line.
    actions.start = [](const QString& program) { return QProcess::startDetached(program, {}); };
    // owner is only the parent of the message box, which shows up when the agent can neither
    // reload nor start.
    actions.reportNotFound = [owner] {
        QMessageBox::critical(owner, LangCaption("IDS_MSGBOX_KAVROWOL_NOTFOUND"),
                              LangMessage("IDS_MSGBOX_KAVROWOL_NOTFOUND"));
    };
    return actions;
}

AgentLink::AgentLink(const ConsoleFunctions& function, Environment environment, Actions actions)
    : function_(function), environment_(std::move(environment)), actions_(std::move(actions)) {}

// An offTime of -1 leaves OFF_TIME out of both the file write and the comparison.
std::optional<AgentLink::Values> AgentLink::ValuesToWrite(int offTime) const {
    const std::optional<AgentFields> fields = ReadAgentFields(function_);
    if (!fields) {
        // An image read in part holds zeros where the console has values: written to the agent's
        // file they would switch a working agent off.
        const ConsoleLink* link = function_.ActiveLink();
        DebugLog(true, "UpdateAgentSettings: not written: %s\n",
                 !function_.IsDeviceReady()                         ? "no console"
                 : link != nullptr && link->Kind() == LinkKind::Offline ? "a file is edited offline"
                                                                      : "the console's settings are not read completely");
        return {};
    }
    const bool on = fields->wolEnabled;
    Values values;
    // With wake-up turned off all five keys are written empty, so the agent's file keeps no
    // earlier addresses.
    values.keys[0] = {"SYS_HAID", on ? FormatHaid(fields->console) : std::string()};
    values.keys[1] = {"WOL_HAID", on ? FormatHaid(fields->pc) : std::string()};
    values.keys[2] = {"WOL_PORT", on ? std::to_string(fields->wolPort) : std::string()};
    // Quoted, so that a folder with spaces starts the right program.
    values.keys[3] = {"RUN_PROG",
                      on ? "\"" + environment_.utilityProgram.toStdString() + "\"" : std::string()};
    values.keys[4] = {"RUN_HWND", on ? environment_.utilityTitle.toStdString() : std::string()};
    if (offTime != -1) {
        values.keys[5] = {"OFF_TIME", std::to_string(offTime)};
        values.count = 6;
    }
    return values;
}

bool AgentLink::FileHolds(const Values& values) const {
    if (environment_.settingsFile.isEmpty()) return true; // nothing could be written anyway
    const IniFile file(LocalPath(environment_.settingsFile));
    // A missing key reads as a value no key is ever written with.
    constexpr const char* kMissing = "\n";
    for (size_t i = 0; i < values.count; ++i) {
        const auto& [key, value] = values.keys[i];
        // RUN_PROG comes back without the quotes it was written with.
        const std::string expected = key == std::string_view("RUN_PROG") && value.size() >= 2
                                         ? value.substr(1, value.size() - 2)
                                         : value;
        // Any single difference makes the file count as changed, and all the keys are written
        // again.
        if (file.ReadString(kSection, key, kMissing, kValueMaxChars) != expected) return false;
    }
    return true;
}

void AgentLink::Write(const Values& values) const {
    if (environment_.settingsFile.isEmpty()) {
        DebugLog(true, "UpdateAgentSettings: no data folder, the agent's settings are not written\n");
        return;
    }
    const IniFile file(LocalPath(environment_.settingsFile));
    for (size_t i = 0; i < values.count; ++i) {
        const auto& [key, value] = values.keys[i];
        // A key that fails is logged and the rest are still written; the caller notifies the agent
        // either way.
        if (!file.WriteString(kSection, key, value)) {
            DebugLog(true, "UpdateAgentSettings: %s not written to %s\n", key, file.path().c_str());
        }
    }
}

AgentUpdate AgentLink::Notify() {
    // Reloading a running agent is tried first; an action left empty counts as failed and falls
    // through to the next step.
    if (actions_.requestReload && actions_.requestReload(environment_.agentEndpoint)) {
        DebugLog(true, "UpdateAgentSettings: the agent reloads its settings\n");
        return AgentUpdate::Reloaded;
    }
    if (actions_.start && actions_.start(environment_.agentProgram)) {
        DebugLog(true, "UpdateAgentSettings: started %s\n", environment_.agentProgram.toUtf8().constData());
        return AgentUpdate::Started;
    }
    DebugLog(true, "UpdateAgentSettings: cannot start %s\n", environment_.agentProgram.toUtf8().constData());
    if (actions_.reportNotFound) actions_.reportNotFound();
    return AgentUpdate::NotStarted;
}

AgentUpdate AgentLink::UpdateAgentSettings(int offTime) {
    const std::optional<Values> values = ValuesToWrite(offTime);
    if (!values) return AgentUpdate::Refused;
    Write(*values);
    return Notify();
}

AgentUpdate AgentLink::UpdateAgentSettingsIfChanged(int offTime) {
    const std::optional<Values> values = ValuesToWrite(offTime);
    if (!values) return AgentUpdate::Refused;
    // Unchanged also skips notifying, so an agent that is not running is not started here.
    if (FileHolds(*values)) return AgentUpdate::Unchanged;
    Write(*values);
    return Notify();
}

void AgentLink::Install(AgentLink* link) {
    installedLink = link;
}

AgentLink* AgentLink::Installed() {
    return installedLink;
}

// Refused when no link was installed, the same answer as for values that may not be written.
AgentUpdate UpdateAgentSettings(int offTime) {
    if (installedLink == nullptr) {
        DebugLog(true, "UpdateAgentSettings: no agent link in this program\n");
        return AgentUpdate::Refused;
    }
    return installedLink->UpdateAgentSettings(offTime);
}

AgentUpdate UpdateAgentSettingsIfChanged(int offTime) {
    if (installedLink == nullptr) {
        DebugLog(true, "UpdateAgentSettings: no agent link in this program\n");
        return AgentUpdate::Refused;
    }
    return installedLink->UpdateAgentSettingsIfChanged(offTime);
}

} // namespace zep
