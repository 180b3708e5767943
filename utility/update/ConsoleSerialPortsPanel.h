#pragma once
// The console serial-port panel of the update page: for six of the console's own serial ports a row
// with the line settings (baud rate, data bits, stop bits, parity, written by the row's apply button)
// and a check box per port it may be connected to (written at each click). Which port a row stands
// for, and the ports' names, depend on the kind of unit (the settings byte at console address 0x000:
// 0x11 or 0x12); with any other kind the panel does nothing.

#include "utility/pages/SettingsPanel.h"

#include <array>

namespace zep {

class ConsoleSerialPortsPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 8; // check-box columns; column 6 has no control
    static constexpr int kFrame = 2511;
    static constexpr int kInstruction = 2512;
    static constexpr int kLastControl = 2638;

    // Control numbers of row r: its label, the four lists, the apply button and check box c.
    static constexpr int RowBase(int r) { return 2521 + 20 * r; }
    static constexpr int ListId(int r, int column) { return RowBase(r) + 1 + column; } // column 0..3
    static constexpr int ApplyId(int r) { return RowBase(r) + 5; }
    static constexpr int CheckId(int r, int c) { return RowBase(r) + 10 + c; }

    // The port numbers of the rows and columns, and their names, for a unit kind (0x11 or 0x12).
    struct Ports {
        std::array<int, kColumns> number;
        std::array<const char*, kColumns> name;
    };
    static const Ports* PortsOf(int unitKind);

    explicit ConsoleSerialPortsPanel(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Also the column headers.
    void LoadCaptions() override;

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;
    std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const override;
    // A list is named by its port and its column ("485, Baud rate").
    QString AccessibleNameOf(const ControlDef& def) const override;

private:
    void BuildLayout();
    // The kind of unit while it is one the panel knows, else null.
    const Ports* CurrentPorts() const;
    void ApplyRow(int r);
    void ClickConnection(int r, int c);
};

} // namespace zep
