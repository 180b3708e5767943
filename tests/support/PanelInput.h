#pragma once
// What a user does to the controls of a page or panel, by control number: the page tests and the
// tests of the utility's windows on the simulated console click, pick and read the same way.

#include "utility/controls/CheckList.h"
#include "utility/pages/SettingsPanel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zep::test {

// A click near the button's left edge: where a check box or radio button has its indicator however
// wide its layout made it (beyond its text it takes no click), and inside any push button.
inline void ClickOn(const SettingsPanel& panel, int id) {
    auto* button = panel.controlAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << "control " << id << " is no button";
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// What a user's pick in a drop-down list does: the item with this value (its item data) ...
inline void ChooseOn(const SettingsPanel& panel, int id, int value) {
    auto* list = panel.controlAs<QComboBox>(id);
    ASSERT_NE(list, nullptr) << "control " << id << " is no list";
    const int index = list->findData(value);
    ASSERT_GE(index, 0) << "list " << id << " has no item " << value;
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// ... or with this text.
inline void ChooseOn(const SettingsPanel& panel, int id, const QString& text) {
    auto* list = panel.controlAs<QComboBox>(id);
    ASSERT_NE(list, nullptr) << "control " << id << " is no list";
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << "list " << id << " has no item " << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// A click on a row of a check list.
inline void ClickRowOn(const SettingsPanel& panel, int id, int row) {
    auto* list = panel.controlAs<CheckList>(id);
    ASSERT_NE(list, nullptr) << "control " << id << " is no check list";
    ASSERT_LT(row, list->RowCount()) << "check list " << id;
    list->scrollToItem(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
}

// The text a control shows: an edit's, a list's chosen item, a label's, a button's, a number's.
inline QString TextOf(const SettingsPanel& panel, int id) {
    QWidget* control = panel.control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text();
    ADD_FAILURE() << "control " << id << " shows no text";
    return {};
}

} // namespace zep::test
