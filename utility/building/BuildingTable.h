#pragma once
// The building's consoles as a table: the device list's site, room and address (editable), and what
// the last refresh and backups found out about each console.

#include "utility/building/ConsoleBackups.h"
#include "utility/building/DeviceListDocument.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace zep {

// What the window knows of a console right now.
enum class ConsoleState {
    NotAsked,     // no refresh yet
    Waiting,      // queued behind the jobs limit
    Asking,       // a refresh is reading it
    Answers,      // the last refresh read it
    NoAnswer,     // the last refresh found no console there
    InMainWindow, // the main window is connected to it: asked there, not a second time
    Working,      // a backup, update or restore runs
    Failed,       // the last action failed (the row's detail says why)
    Cancelled,
};

struct ConsoleStatus {
    int id = 0; // stays with the row while rows come and go
    ConsoleState state = ConsoleState::NotAsked;
    QString activity; // while Working/Asking: "uploading firmware 40%" in the current language
    QString detail;   // why it failed, zep-cli's words
    QString unitName;
    QString firmware;
    QString model;
    ConsoleBackup newestBackup;
    std::optional<int> differences; // settings that differ from the newest backup
    QString restorableBackup;       // a failed update's backup, offered back
};

class BuildingTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Site, Room, Address, State, UnitName, Firmware, Model, NewestBackup, Differences, kColumns };

    explicit BuildingTable(QObject* parent = nullptr);

    void SetDocument(DeviceListDocument document);
    const DeviceListDocument& Document() const { return document_; }
    DeviceListDocument& Document() { return document_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const ConsoleStatus& Status(int row) const { return statuses_[static_cast<size_t>(row)]; }
    // The row of a console id, or -1 once the row is gone.
    int RowOf(int id) const;
    // Changes the status of a row and shows it.
    template <typename Change> void Update(int row, Change change) {
        change(statuses_[static_cast<size_t>(row)]);
        emit dataChanged(index(row, 0), index(row, kColumns - 1));
    }
    int AddConsole(const DeviceListDocument::Console& console);
    void RemoveConsole(int row);
    // The header and state texts follow the language.
    void Retranslate();

    // The text a cell shows (the CSV holds the same).
    QString CellText(int row, int column) const;
    static QString StateText(const ConsoleStatus& status);

signals:
    // The user changed a console's site, room or address: what was known of it is gone.
    void consoleEdited(int row);

private:
    DeviceListDocument document_;
    std::vector<ConsoleStatus> statuses_;
    int nextId_ = 1;
};

} // namespace zep
