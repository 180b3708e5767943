#pragma once
// What a screen reader calls a control, in the current language. The page framework names its own
// controls (SettingsPanel::NameControls); a widget built by hand outside it takes its name from a
// language key here, and every such name is said again after a language change.

#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace zep {

// Names a widget built by hand from a language key (a format with one integer when `number` is not
// 0: "byte %d"), and gives it a description from another key when one is given; both follow the
// language (RenameAccessibleWidgets).
void SetAccessibleNameKey(QWidget* widget, const char* nameKey, int number = 0, const char* descriptionKey = nullptr);

// Names again, in the current language, every widget under root (root included) that was named
// with SetAccessibleNameKey.
void RenameAccessibleWidgets(QWidget* root);

// On Linux Qt tells AT-SPI (and so Orca) a drop-down list's shown item as its name and leaves
// naming it to a label whose buddy it is ("labelled by"). A list that no label on screen names gets
// a label of its own that is never shown, holding its accessible name; other widgets are left alone.
// Called after every change of the name.
void LabelDropDownForScreenReaders(QWidget* widget);

// A label's text as a name: one line, without a trailing colon.
QString NameFromLabel(const QString& text);

// Where a layout puts a text for a control.
struct LabelPlace {
    QLabel* label = nullptr;
    bool sameRow = false; // beside it, or just above it in its own layout; otherwise a group's caption
};

// Which labels may name a control (not a live value, not an empty text).
using LabelTest = std::function<bool(const QLabel*)>;

// The label the layouts place before a widget: left of it in its row, or just above it in a column
// or a vertical box (sameRow); else, for the first control of a row or framed group, the label
// before that row or group.
LabelPlace LabelBefore(QWidget* widget, const LabelTest& isLabel);

// The label the layout puts right after a widget at the end of its row ("seconds"), or null.
QLabel* LabelAfter(QWidget* widget, const LabelTest& isLabel);

// The check box or radio button right before a widget in its row, whose caption leads into it
// ("Turn the touch screen off when no mode is chosen within" [10] sec), or null.
QAbstractButton* CaptionedButtonBefore(QWidget* widget);

// Moves the keyboard focus through the widgets under root in the order its layouts show them (rows
// top to bottom, each from left to right) instead of the order they were made in.
void OrderFocusByLayout(QWidget* root);

} // namespace zep
