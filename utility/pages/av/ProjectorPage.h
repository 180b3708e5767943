#pragma once
// A projector page (projector index 0 or 1): the projector's name, how the console reaches it
// (control method of projector 1, port of projector 2), protocol-file import and export, and below
// them the panel that edits the details: the RS-232 protocol panel or, for projector 1, the infrared
// remote panel.

#include "utility/pages/SettingsPage.h"

#include <cstdint>
#include <span>

namespace zep {

class ProjectorSerialPanel;
class ProjectorInfraredPanel;

class ProjectorPage : public SettingsPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 2700;

    ProjectorPage(ConsoleFunctions& function, int projectorIndex, QWidget* parent = nullptr);
    int projectorIndex() const { return projectorIndex_; }

    // Captions of the page and its panels, then a refresh (which never writes).
    void LoadCaptions() override;
    // The lamp hours of the status record, on the RS-232 panel.
    void ShowLampHours();
    // What the projector answered on the console's serial port, on the RS-232 panel.
    void ShowReply(std::span<const uint8_t> answer);

    ProjectorSerialPanel& SerialPanel() const { return *rs232_; }
    // The infrared panel of the projector 1 page (null on the projector 2 page).
    ProjectorInfraredPanel* InfraredPanel() const { return infrared_; }

signals:
    // Import on the projector 1 page while it is controlled by infrared: the configuration-file
    // import of the main form.
    void configurationImportRequested();

protected:
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;
    std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const override;

private:
    void BuildLayout();
    bool IsSecond() const { return projectorIndex_ == 1; }
    // The stored control method (projector 1) or port (projector 2).
    int64_t Method() const;

    int projectorIndex_;
    ProjectorSerialPanel* rs232_ = nullptr;
    ProjectorInfraredPanel* infrared_ = nullptr;
};

} // namespace zep
