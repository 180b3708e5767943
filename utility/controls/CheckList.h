#pragma once
// A list of rows with a check box in the first column and text columns after it (the PC's network
// adapters, learned infrared codes …). The page fills it; a click on a row is reported as a user
// action, filling and checking by code report nothing.

#include <QTreeWidget>

namespace zep {

class CheckList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckList(QWidget* parent = nullptr);

    // Column captions and widths in pixels (0: the rest of the width). An empty caption list hides
    // the header.
    void SetColumns(const QStringList& captions, const QList<int>& widths);
    // Adds a row; returns its index.
    int AddRow(const QStringList& texts, bool checked = false, const QVariant& rowData = {});
    void Clear();
    int RowCount() const { return topLevelItemCount(); }
    QString Text(int row, int column) const;
    QVariant Data(int row) const;
    bool IsChecked(int row) const;
    // Sets check marks without reporting anything.
    void SetChecked(int row, bool checked);
    void CheckOnly(int row); // -1 clears every mark

signals:
    // The user clicked row `row` (-1: outside every row).
    void rowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace zep
