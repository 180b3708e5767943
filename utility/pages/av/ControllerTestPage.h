#pragma once
// The TLK-3300 test panel (model code 36): the console's live state — system power and start mode,
// operating mode, volumes and mutes, HDMI routing, projectors, motors — and each click sends the
// matching operation request at once. Nothing here is a setting: the page never writes the settings
// image; the console's status replies (0x81, 0x83) bring its new state back.

#include "utility/pages/SettingsPage.h"

#include <cstdint>
#include <optional>
#include <span>

class QButtonGroup;

namespace zep {

class ControllerTestPage : public SettingsPage {
    Q_OBJECT
public:
    explicit ControllerTestPage(ConsoleFunctions& function, QWidget* parent = nullptr);
    // The level part of Refresh, for reply 0x83.
    void RefreshLevels();

protected:
    // A level edit is named after its channel ("MIC #1"), as the label beside it shows.
    QString AccessibleNameOf(const ControlDef& def) const override;
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;

private:
    void BuildLayout();
    void MakeRadioGroups();
    // Checks the button `checked` of a group of radio buttons, or none of them.
    // Checks one button of the group (none: nothing); a state the console reported that no button
    // stands for marks the row.
    void ShowChecked(std::span<const int> group, std::optional<int> checked,
                     std::optional<int64_t> reported = std::nullopt);
    void EnableForSystemPower(bool systemOn);
};

} // namespace zep
