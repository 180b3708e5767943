/*
 * A QTreeWidget set up as a flat, single-selection list of rows, each addressed by its top-level
 * index. A row holds texts, a check state in column 0 and caller data under Qt::UserRole of column
 * 0. The accessors return an empty string, an empty variant or false for a row index that does not
 * exist. Check marks change only through code, and the user's clicks come out through rowClicked
 * from mousePressEvent.
 */
#include "utility/controls/CheckList.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace zep {

CheckList::CheckList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CheckList::SetColumns(const QStringList& captions, const QList<int>& widths) {
    // The column count is the larger of the two lists, so widths may cover columns that have no
    // caption.
    setColumnCount(static_cast<int>(std::max(captions.size(), widths.size())));
    setHeaderLabels(captions);
    setHeaderHidden(captions.isEmpty());
    // Without this the last column would always stretch; now only columns given width 0 do.
    header()->setStretchLastSection(false);
    for (int column = 0; column < widths.size(); ++column) {
        if (widths[column] > 0) {
            header()->setSectionResizeMode(column, QHeaderView::Fixed);
            setColumnWidth(column, widths[column]);
        } else {
            header()->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }
}

int CheckList::AddRow(const QStringList& texts, bool checked, const QVariant& rowData) {
    auto* item = new QTreeWidgetItem(this, texts);
    // The check box is shown by the item and set by code only: a click is reported as rowClicked.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, Qt::UserRole, rowData);
    for (int column = 0; column < texts.size(); ++column) item->setToolTip(column, texts[column]);
    // Rows are appended, so this is the row count minus one.
    return indexOfTopLevelItem(item);
}

void CheckList::Clear() { clear(); }

QString CheckList::Text(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

QVariant CheckList::Data(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole) : QVariant();
}

bool CheckList::IsChecked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void CheckList::SetChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CheckList::CheckOnly(int row) {
    // A row of -1 matches no index, so every mark is cleared.
    for (int i = 0; i < RowCount(); ++i) SetChecked(i, i == row);
}

void CheckList::mousePressEvent(QMouseEvent* event) {
    // The base class runs first, so the selection has moved before rowClicked is emitted; other
    // buttons emit nothing.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    emit rowClicked(item ? indexOfTopLevelItem(item) : -1);
}

} // namespace zep
