#pragma once
// An external protocol page: 16 of the console's 32 external protocol entries (protocol index 0:
// entries 1-16, index 1: entries 17-32). Each row names the serial port, the console function that
// triggers the entry, the bytes to send (typed as byte text, "CS" for the checksum) and the line
// settings; its test button makes the console send the entry at once. A row's 128-byte record is
// written as a whole when one of its lists changes or its data edit is left; the trigger on its own.

#include "utility/pages/SettingsPage.h"

#include <QString>

#include <functional>

namespace zep {

class ExternalProtocolPage : public SettingsPage {
    Q_OBJECT
public:
    static constexpr int kRows = 16;
    static constexpr int kDocumentButton = 5370;

    ExternalProtocolPage(ConsoleFunctions& function, int protocolIndex, QWidget* parent = nullptr);
    int protocolIndex() const { return protocolIndex_; }

    // Control numbers of row r (0..15): title, port, trigger, data, baud, data bits, stop bits,
    // parity, test.
    static constexpr int RowControl(int row, int offset) { return 5211 + 10 * row + offset; }

    void LoadCaptions() override;

    // The reference document: chosen in a file dialog, opened with the desktop's own application.
    // Tests replace these.
    struct DocumentHooks {
        // A file name, or empty when the user cancelled.
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter, const QString& suffix)>
            choose;
        // Whether the desktop opened it.
        std::function<bool(const QString& path)> open;
        // Tells the user that it could not be opened.
        std::function<void(QWidget* parent, const QString& path)> failed;
    };
    static DocumentHooks StandardDocumentHooks();
    DocumentHooks documents = StandardDocumentHooks();

protected:
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;
    std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const override;
    QString AccessibleNameOf(const ControlDef& def) const override;

private:
    void BuildLayout();
    // The entry number (0..31) of a row.
    uint16_t Entry(int row) const { return static_cast<uint16_t>(kRows * protocolIndex_ + row); }
    // Builds the row's record from its controls; writes it when it differs from the image.
    void ApplyRow(int row);
    void OpenDocument();

    int protocolIndex_;
};

} // namespace zep
