#pragma once
// The RS-232 protocol panel of a projector: the command strings the console sends it (power, picture
// cut and show, four inputs, the power-state and lamp-time queries with their answers), how often each
// command is sent, the serial line, timing, which projector input each source mode uses, test sends
// with the projector's reply, the lamp hours, and protocol files. One panel serves each projector;
// the two differ only in the fields and the few points of Rs232Projector.

#include "protocol/ByteText.h"
#include "protocol/schema/Schema.h"
#include "utility/ConfigFileActions.h"
#include "utility/pages/SettingsPanel.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zep {

// What tells the two projectors' panels apart.
struct Rs232Projector {
    int target; // ProjectorCommand target: 1 (request 0x5A) or 2 (request 0x5B)
    schema::FieldRef name, baud, dataBits, stopBits, parity, charMode, rxTime, powerCheckPeriod,
        lampCheckPeriod, txWait, lampHours;
    schema::FieldRef inputs[4];      // PC, LAPTOP, AUX1, AUX2
    const schema::Field* sends;      // the eight commands' send counts ...
    const schema::Field* intervals;  // ... and intervals
    const schema::Field* commands;   // slots 0..7
    const schema::Field* powerCheck; // slots 8..10
    const schema::Field* lampCheck;  // slots 12, 13
    schema::FieldRef port;           // projector 2: the panel works only while a port is chosen
};

struct Rs232Slot; // a command slot with its controls

class ProjectorSerialPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr int kDialogId = 8000;

    ProjectorSerialPanel(ConsoleFunctions& function, const Rs232Projector& projector,
                         QWidget* parent = nullptr);
    // The panel of projector 1 (index 0) or projector 2 (index 1).
    ProjectorSerialPanel(ConsoleFunctions& function, int projectorIndex, QWidget* parent = nullptr);

    // The lamp-hour counter of the status record.
    void ShowLampHours();
    // What the projector answered, as the console forwarded it.
    void ShowReply(std::span<const uint8_t> answer);
    // Load the protocol from a file into the console, or save the panel's protocol to a file.
    void ImportProtocol();
    void ExportProtocol();

    // The file dialogs and error messages (tests answer them themselves).
    void SetDialogs(ConfigFileActions::Dialogs dialogs) { dialogs_ = std::move(dialogs); }
    // Where the protocol files live: "protocol" in the data folder, made when missing.
    static QString ProtocolFolder();

signals:
    // The import changed the name: the projector page shows it.
    void protocolImported();

protected:
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    ByteTextMode Mode() const;
    schema::FieldRef SlotField(const Rs232Slot& slot) const;
    // The slot's 64 bytes as its edit gives them: length, bytes, zeros.
    std::vector<uint8_t> SlotFromEdit(const Rs232Slot& slot) const;
    // Writes the slot when its edit differs from the image (always when forced).
    void ApplySlot(const Rs232Slot& slot, bool force);
    // Takes every list that has a selection into the image (a list without one keeps the image's
    // value) and writes name, flags, line, pairs and every slot.
    void ApplyAll();
    void ShowSlots();
    void EnableTransmitWait();

    const Rs232Projector& projector_;
    ConfigFileActions::Dialogs dialogs_;
};

} // namespace zep
