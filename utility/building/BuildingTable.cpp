/*
 * Presents the device list as a Qt table model, pairing each listed console with a status record
 * in the same row; the document and the status list grow, shrink and reset together. Statuses
 * carry ids that are never reused, so work on a console can find its row again through RowOf after
 * rows move. Site, room and address are edited through setData into the document, which discards
 * what was known about that console. The other cells are read-only views of the status, and every
 * text is looked up in the current language when it is asked for.
 */
#include "utility/building/BuildingTable.h"

#include "utility/Language.h"

#include <QBrush>
#include <QColor>

namespace zep {
namespace {

QString ListItem(const char* key, int item) {
    // The key's text holds the items separated by '|'; an index past the last item gives an empty
    // text.
    const QStringList items = LangText(key).split(u'|');
    return item < items.size() ? items[item] : QString();
}

ConsoleStatus Fresh(int id) {
    ConsoleStatus status;
    status.id = id;
    return status;
}

} // namespace

BuildingTable::BuildingTable(QObject* parent) : QAbstractTableModel(parent) {}

void BuildingTable::SetDocument(DeviceListDocument document) {
    beginResetModel();
    document_ = std::move(document);
    statuses_.clear();
    // Every row of the new document starts unknown with a new id; ids keep counting across
    // documents.
    for (int i = 0; i < document_.Count(); ++i) statuses_.push_back(Fresh(nextId_++));
    endResetModel();
}

int BuildingTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(statuses_.size());
}

int BuildingTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QString BuildingTable::StateText(const ConsoleStatus& status) {
    // A console that is working or asking shows what it is doing when that is known; otherwise the
    // state's name is picked from the list by the enum's value.
    if ((status.state == ConsoleState::Working || status.state == ConsoleState::Asking) && !status.activity.isEmpty())
        return status.activity;
    return ListItem("IDS_BUILDING_STATES", static_cast<int>(status.state));
}

QString BuildingTable::CellText(int row, int column) const {
    const DeviceListDocument::Console& console = document_.At(row);
    const ConsoleStatus& status = statuses_[static_cast<size_t>(row)];
    switch (column) {
    case Site: return console.site;
    case Room: return console.room;
    case Address: return console.address;
    case State: return StateText(status);
    case UnitName: return status.unitName;
    case Firmware: return status.firmware;
    case Model: return status.model;
    case NewestBackup:
        return status.newestBackup.path.isEmpty()
                   ? LangText("IDS_BUILDING_NO_BACKUP")
                   : status.newestBackup.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case Differences:
        // With no comparison yet the cell is empty; otherwise 0, 1 and more each get their own
        // wording, so a single difference is never worded as a plural.
        if (!status.differences) return {};
        if (*status.differences == 0) return LangText("IDS_BUILDING_SAME");
        if (*status.differences == 1) return LangText("IDS_BUILDING_DIFFER_ONE");
        return LangFormat("IDS_BUILDING_DIFFER", *status.differences);
    default: return {};
    }
}

QVariant BuildingTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ConsoleStatus& status = statuses_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return CellText(index.row(), index.column());
    // An editor starts from the text shown in the cell.
    case Qt::EditRole: return CellText(index.row(), index.column());
    case Qt::ToolTipRole:
        if (index.column() == State && !status.detail.isEmpty()) return status.detail;
        // This is empty when there is no backup, so then no tooltip appears.
        if (index.column() == NewestBackup) return status.newestBackup.path;
        return {};
    case Qt::ForegroundRole:
        if (index.column() == State && (status.state == ConsoleState::NoAnswer || status.state == ConsoleState::Failed))
            return QBrush(QColor(0xB0, 0x00, 0x00));
        if (index.column() == Differences && status.differences.value_or(0) > 0) return QBrush(QColor(0xB0, 0x60, 0x00));
        return {};
    default: return {};
    }
}

QVariant BuildingTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return ListItem("IDS_BUILDING_COLUMNS", section);
}

Qt::ItemFlags BuildingTable::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Site, room and address are the device list's own: edited in place. A console at work keeps its
    // address until the work is done.
    if (index.column() <= Address) {
        const ConsoleState state = statuses_[static_cast<size_t>(index.row())].state;
        // Working, asking and waiting consoles keep their place fields read-only.
        if (state != ConsoleState::Working && state != ConsoleState::Asking && state != ConsoleState::Waiting)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool BuildingTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only site, room and address are written; any other column or role is refused.
    if (role != Qt::EditRole || !index.isValid() || index.column() > Address) return false;
    const QString text = value.toString().trimmed();
    if (!DeviceListDocument::FitsAField(text)) return false;
    DeviceListDocument::Console console = document_.At(index.row());
    QString& field = index.column() == Site ? console.site : index.column() == Room ? console.room : console.address;
    // An unchanged value keeps the known status and emits nothing.
    if (field == text) return true;
    field = text;
    document_.Set(index.row(), console);
    // What was known belongs to the console at the old place.
    ConsoleStatus& status = statuses_[static_cast<size_t>(index.row())];
    status = Fresh(status.id);
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
    // The row is announced before consoleEdited, so a listener reads the new cells.
    emit consoleEdited(index.row());
    return true;
}

int BuildingTable::RowOf(int id) const {
    // A linear search that returns -1 once the console has been removed.
    for (size_t row = 0; row < statuses_.size(); ++row)
        if (statuses_[row].id == id) return static_cast<int>(row);
    return -1;
}

int BuildingTable::AddConsole(const DeviceListDocument::Console& console) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    document_.Add(console);
    statuses_.push_back(Fresh(nextId_++));
    endInsertRows();
    return row;
}

void BuildingTable::RemoveConsole(int row) {
    beginRemoveRows({}, row, row);
    document_.Remove(row);
    // Document and statuses drop the same row so they stay aligned; the row must exist.
    statuses_.erase(statuses_.begin() + row);
    endRemoveRows();
}

void BuildingTable::Retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    // Every header and cell is announced again, since their texts come from the language only when
    // asked for.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

} // namespace zep
