#pragma once
// The extension module page: the second unit (address 0x12) that drives up to two door locks and
// eight light switch boxes and reads eight external switches. The module is switched on or off, its
// link and type chosen, reset to factory settings; doors are opened and locked and lights switched
// by hand; each light box gets its switch-box number and each external switch its mode and options.
// Lamps show the module's, the doors' and the light boxes' state as the console reports it.

#include "utility/pages/SettingsPage.h"

namespace zep {

class ExtensionModulePage : public SettingsPage {
    Q_OBJECT
public:
    explicit ExtensionModulePage(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Captions, including the numbered ones and the mode lists (refilled without writing), then a
    // refresh so the lamps' tips follow the language too.
    void LoadCaptions() override;
    // The ten lamps and their tips, from the status records the console reports.
    void ShowStatus();
    // The module's status text with the second unit's name and firmware (identification reply).
    void ShowSecondUnit();

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    void UpdateEnables();
    void ShowOptionCaptions(int switchIndex);
    bool DirectlyConnected() const;
};

} // namespace zep
