/*
 * Gives Qt widgets names that screen readers announce, and orders keyboard focus to match how the
 * layouts place widgets. A hand-built widget keeps its language keys as dynamic properties, so
 * ApplyKeys can set its name again after a language change. The label searches first find the
 * layout that holds the widget with OwnerOf. They then look at neighbouring grid cells, form rows
 * or box items, skipping spacers. When the widget opens its row or framed group, they climb up to
 * kGroupLevels layouts for the group's caption. OrderFocusByLayout walks the same layouts to chain
 * the tab order row by row.
 */
#include "utility/AccessibleNames.h"

#include "utility/Language.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <vector>

namespace zep {
namespace {

// The language keys of a hand-built widget's name and description.
constexpr const char* kNameKey = "zepAccessibleNameKey";
constexpr const char* kDescriptionKey = "zepAccessibleDescriptionKey";
// 0 means the name key is plain text; any other number fills the key's format.
constexpr const char* kNameNumber = "zepAccessibleNameNumber";

// The object name of a drop-down list's label that is never shown.
constexpr const char* kUnshownLabel = "zep_unshown_list_label";

// How far a group's caption is looked for above the first control of a row or framed group.
constexpr int kGroupLevels = 2;

// An empty name key means the widget was not named through a key, so a name set some other way
// stays as it is.
void ApplyKeys(QWidget* widget) {
    const QByteArray name = widget->property(kNameKey).toByteArray();
    const int number = widget->property(kNameNumber).toInt();
    if (!name.isEmpty()) {
        widget->setAccessibleName(number != 0 ? LangFormat(name.constData(), number) : LangText(name.constData()));
        // The hidden drop-down label holds a copy of the name, so it has to follow every renaming.
        LabelDropDownForScreenReaders(widget);
    }
    const QByteArray description = widget->property(kDescriptionKey).toByteArray();
    if (!description.isEmpty()) widget->setAccessibleDescription(LangText(description.constData()));
}

// The layout below `layout` that holds `item` (a widget or a layout) directly, and its index there.
QLayout* OwnerOf(QLayout* layout, const void* item, bool isLayout, int& index) {
    // The search goes depth first through nested layouts only, not into the layouts of child
    // widgets. index is the item's position in the layout that holds it directly, not in the top
    // layout.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* candidate = layout->itemAt(i);
        if (candidate == nullptr) continue;
        // isLayout decides which side of the item is compared, since the target is passed as an
        // untyped pointer that may be a widget or a layout.
        const void* held = isLayout ? static_cast<const void*>(candidate->layout())
                                    : static_cast<const void*>(candidate->widget());
        if (held != nullptr && held == item) {
            index = i;
            return layout;
        }
        if (QLayout* inner = candidate->layout()) {
            if (QLayout* found = OwnerOf(inner, item, isLayout, index)) return found;
        }
    }
    return nullptr;
}

bool IsHorizontal(const QBoxLayout* box) {
    return box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
}

QLabel* LabelOf(QLayoutItem* item, const LabelTest& isLabel) {
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label != nullptr && isLabel(label) ? label : nullptr;
}

// The label just before item `index` of `owner` in reading order: to its left in its row (nothing
// but empty cells between), or right above it in its column or vertical box.
QLabel* LabelNextTo(QLayout* owner, int index, const LabelTest& isLabel) {
    if (auto* grid = qobject_cast<QGridLayout*>(owner)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // Only the item's top-left cell is used; row and column spans are ignored here.
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem* self = grid->itemAt(index);
        // itemAtPosition returns the widget itself for cells it spans, so those are skipped like
        // empty cells. Example: label at column 0, empty column 1, widget at column 2 gives that
        // label.
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            if (item == nullptr || item == self || item->spacerItem() != nullptr) continue;
            if (QLabel* label = LabelOf(item, isLabel)) return label;
            break; // another control to its left: a caption above it may still name it
        }
        // Only the cell directly above is checked; a widget that also covers the row above returns
        // itself there and gets nothing.
        QLayoutItem* above = row > 0 ? grid->itemAtPosition(row - 1, column) : nullptr;
        return above != self ? LabelOf(above, isLabel) : nullptr;
    }
    if (auto* form = qobject_cast<QFormLayout*>(owner)) {
        int row = 0;
        QFormLayout::ItemRole role{};
        form->getItemPosition(index, &row, &role);
        // Only a field gets a label, taken from the label column of its row; label-role and
        // spanning items get none.
        return role == QFormLayout::FieldRole ? LabelOf(form->itemAt(row, QFormLayout::LabelRole), isLabel) : nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(owner)) {
        // The nearest non-spacer item decides alone: if it is not an accepted label the result is
        // null, in horizontal and vertical boxes alike.
        for (int i = index - 1; i >= 0; --i) {
            QLayoutItem* item = box->itemAt(i);
            if (item == nullptr || item->spacerItem() != nullptr) continue;
            return LabelOf(item, isLabel);
        }
    }
    return nullptr;
}

// Whether item `index` is the first widget or layout of `owner`.
bool IsFirst(QLayout* owner, int index) {
    // Spacers before the item do not count, so a widget after a leading stretch is still first.
    for (int i = 0; i < index; ++i) {
        QLayoutItem* item = owner->itemAt(i);
        if (item != nullptr && item->spacerItem() == nullptr) return false;
    }
    return true;
}

void CollectInLayoutOrder(QLayout* layout, std::vector<QWidget*>& order);

void CollectItem(QLayoutItem* item, std::vector<QWidget*>& order) {
    if (item == nullptr) return;
    if (QLayout* inner = item->layout()) {
        CollectInLayoutOrder(inner, order);
        return;
    }
    QWidget* widget = item->widget();
    if (widget == nullptr) return;
    // A widget that takes tab focus is collected as it is, without looking into its own layout;
    // one without tab focus is only walked into when it has a layout.
    if ((widget->focusPolicy() & Qt::TabFocus) != 0) order.push_back(widget);
    else if (widget->layout() != nullptr) CollectInLayoutOrder(widget->layout(), order); // a frame, a panel
}

void CollectInLayoutOrder(QLayout* layout, std::vector<QWidget*>& order) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        std::vector<std::tuple<int, int, int>> cells; // row, column, item
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            cells.emplace_back(row, column, i);
        }
        // Tuples sort by row, then column, then insertion index, so items added as (1,0), (0,1),
        // (0,0) are visited as (0,0), (0,1), (1,0).
        std::sort(cells.begin(), cells.end());
        for (const auto& [row, column, i] : cells) CollectItem(grid->itemAt(i), order);
        return;
    }
    for (int i = 0; i < layout->count(); ++i) CollectItem(layout->itemAt(i), order);
}

} // namespace

void OrderFocusByLayout(QWidget* root) {
    if (root == nullptr || root->layout() == nullptr) return;
    std::vector<QWidget*> order;
    CollectInLayoutOrder(root->layout(), order);
    // Each call puts a widget right after the one before it, which chains the whole list in
    // collected order; fewer than two widgets changes nothing.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SetAccessibleNameKey(QWidget* widget, const char* nameKey, int number, const char* descriptionKey) {
    if (widget == nullptr) return;
    // A null key is stored as an empty one, which ApplyKeys treats as not set, so later renamings
    // leave this widget alone while its current name stays.
    widget->setProperty(kNameKey, QByteArray(nameKey != nullptr ? nameKey : ""));
    widget->setProperty(kNameNumber, number);
    widget->setProperty(kDescriptionKey, QByteArray(descriptionKey != nullptr ? descriptionKey : ""));
    ApplyKeys(widget);
}

void RenameAccessibleWidgets(QWidget* root) {
    if (root == nullptr) return;
    ApplyKeys(root);
    // findChildren searches recursively by default, so every descendant is renamed, not only
    // direct children.
    for (QWidget* widget : root->findChildren<QWidget*>()) ApplyKeys(widget);
}

void LabelDropDownForScreenReaders(QWidget* widget) {
    QWidget* parent = widget != nullptr ? widget->parentWidget() : nullptr;
    if (qobject_cast<QComboBox*>(widget) == nullptr || parent == nullptr) return;
    QLabel* unshown = nullptr;
    bool labelOnScreen = false;
    // Only direct children of the parent are searched, which is where the hidden label is created.
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() != widget) continue;
        if (label->objectName() == QLatin1String(kUnshownLabel)) unshown = label;
        else labelOnScreen = true;
    }
    const QString name = widget->accessibleName();
    // Any other buddy label counts as on screen, whether or not it is visible. In that case, or
    // when the name is empty, the hidden label is removed; deleting a null pointer does nothing.
    if (labelOnScreen || name.isEmpty()) {
        delete unshown;
        return;
    }
    if (unshown == nullptr) {
        // Created once and kept; later calls only update its text and name.
        unshown = new QLabel(parent);
        unshown->setObjectName(QLatin1String(kUnshownLabel));
        unshown->setTextFormat(Qt::PlainText);
        unshown->hide();
        unshown->setBuddy(widget);
    }
    // "&&": a buddy label's "&" would make a keyboard shortcut; screen readers read one "&".
    unshown->setText(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The accessible name keeps the single "&" that the doubled display text stands for.
    unshown->setAccessibleName(name);
}

QString NameFromLabel(const QString& text) {
    // simplified() also folds line breaks and inner runs of spaces: "  Port\n number:: " becomes
    // "Port number".
    QString name = text.simplified();
    while (name.endsWith(QLatin1Char(':'))) name.chop(1);
    // Trimmed again so that a space before a removed colon ("Name :") does not remain.
    return name.trimmed();
}

LabelPlace LabelBefore(QWidget* widget, const LabelTest& isLabel) {
    if (widget == nullptr || widget->parentWidget() == nullptr || widget->parentWidget()->layout() == nullptr)
        return {};
    int index = 0;
    QLayout* owner = OwnerOf(widget->parentWidget()->layout(), widget, false, index);
    if (owner == nullptr) return {};
    // A label beside the widget or right above it is reported with sameRow true.
    if (QLabel* label = LabelNextTo(owner, index, isLabel)) return {label, true};
    // A cell of a table: the heading on top of its column.
    if (auto* grid = qobject_cast<QGridLayout*>(owner)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Row-1 was already checked by LabelNextTo. Upward, a cell that is not an accepted label
        // does not stop the search, so a column heading is found above several rows of controls.
        for (int r = row - 2; r >= 0; --r) {
            QLayoutItem* item = grid->itemAtPosition(r, column);
            if (item == nullptr || item->spacerItem() != nullptr) continue;
            if (QLabel* label = LabelOf(item, isLabel)) return {label, false};
        }
    }
    // The first control of a row or a framed group: the caption of that row or group.
    for (int level = 0; level < kGroupLevels && IsFirst(owner, index); ++level) {
        QObject* holder = owner->parent();
        if (auto* outer = qobject_cast<QLayout*>(holder)) {
            QLayout* inner = owner;
            owner = OwnerOf(outer, inner, true, index);
        } else if (auto* frame = qobject_cast<QWidget*>(holder)) {
            QWidget* parent = frame->parentWidget();
            if (parent == nullptr || parent->layout() == nullptr) return {};
            owner = OwnerOf(parent->layout(), frame, false, index);
        } else {
            return {};
        }
        if (owner == nullptr) return {};
        if (QLabel* label = LabelNextTo(owner, index, isLabel)) return {label, false};
    }
    return {};
}

QLabel* LabelAfter(QWidget* widget, const LabelTest& isLabel) {
    if (widget == nullptr || widget->parentWidget() == nullptr || widget->parentWidget()->layout() == nullptr)
        return nullptr;
    int index = 0;
    // owner is null when the widget is in no layout under its parent; both casts then give null
    // and the result is null.
    QLayout* owner = OwnerOf(widget->parentWidget()->layout(), widget, false, index);
    if (auto* grid = qobject_cast<QGridLayout*>(owner)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QLabel* label = nullptr;
        // Starts after the widget's span. Exactly one non-empty item may follow, and it must be an
        // accepted label: [field][seconds] gives the label, [field][seconds][button] gives null.
        for (int c = column + columnSpan; c < grid->columnCount(); ++c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            if (item == nullptr || item->spacerItem() != nullptr) continue;
            if (label != nullptr) return nullptr; // more follows in the row: the label is another's
            label = LabelOf(item, isLabel);
            if (label == nullptr) return nullptr;
        }
        return label;
    }
    auto* box = qobject_cast<QBoxLayout*>(owner);
    // Vertical boxes never give a trailing label.
    if (box == nullptr || !IsHorizontal(box)) return nullptr;
    QLabel* label = nullptr;
    for (int i = index + 1; i < box->count(); ++i) {
        QLayoutItem* item = box->itemAt(i);
        if (item == nullptr || item->spacerItem() != nullptr) continue;
        if (label != nullptr) return nullptr;
        label = LabelOf(item, isLabel);
        if (label == nullptr) return nullptr;
    }
    return label;
}

QAbstractButton* CaptionedButtonBefore(QWidget* widget) {
    if (widget == nullptr || widget->parentWidget() == nullptr || widget->parentWidget()->layout() == nullptr)
        return nullptr;
    int index = 0;
    QLayout* owner = OwnerOf(widget->parentWidget()->layout(), widget, false, index);
    // The first of a row of its own ([10] sec): the row's place in the layout around it.
    for (int level = 0; level < kGroupLevels && owner != nullptr && IsFirst(owner, index); ++level) {
        auto* outer = qobject_cast<QLayout*>(owner->parent());
        if (outer == nullptr) break;
        QLayout* inner = owner;
        owner = OwnerOf(outer, inner, true, index);
    }
    QLayoutItem* before = nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(owner)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0 && before == nullptr; --c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            if (item != nullptr && item->spacerItem() == nullptr) before = item;
        }
    } else if (auto* box = qobject_cast<QBoxLayout*>(owner); box != nullptr && IsHorizontal(box)) {
        for (int i = index - 1; i >= 0 && before == nullptr; --i) {
            QLayoutItem* item = box->itemAt(i);
            if (item != nullptr && item->spacerItem() == nullptr) before = item;
        }
    }
    auto* button = before != nullptr ? qobject_cast<QAbstractButton*>(before->widget()) : nullptr;
    // Only a checkable button with a non-empty caption counts, which leaves out plain push buttons
    // and checkable buttons that have no text.
    return button != nullptr && button->isCheckable() && !button->text().trimmed().isEmpty() ? button : nullptr;
}

} // namespace zep
