/*
 * Marks a widget as showing a value it does not offer, keeping the mark's state in the widget's
 * own dynamic properties. Marking saves the tool tip, and the palette only if the widget set its
 * own, then applies a pale red palette. Clearing puts both back and removes every property, so
 * HasOutsideMark reads false again.
 */
#include "utility/controls/OutsideMark.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace zep {
namespace {

// Dynamic property names. The mark and what it replaced live on the widget itself, so no separate
// table is needed.
constexpr const char* kMarked = "zepOutsideMark";
constexpr const char* kPaletteBefore = "zepPaletteBeforeMark";
constexpr const char* kToolTipBefore = "zepToolTipBeforeMark";

const QColor kMarkedField(255, 222, 222);
const QColor kMarkedText(176, 0, 0);

} // namespace

void SetOutsideMark(QWidget* widget, const QString& tip) {
    if (widget == nullptr) return;
    // Only the first mark saves the originals. Marking again would otherwise save the red palette
    // and the mark's tip as if they were the widget's own.
    if (!HasOutsideMark(widget)) {
        // A palette the widget only inherited is not kept: it is inherited again afterwards.
        if (widget->testAttribute(Qt::WA_SetPalette))
            widget->setProperty(kPaletteBefore, QVariant::fromValue(widget->palette()));
        widget->setProperty(kToolTipBefore, widget->toolTip());
        widget->setProperty(kMarked, true);
        // A palette, not a style sheet: a style sheet would replace the platform's arrows too.
        QPalette marked = widget->palette();
        for (QPalette::ColorRole field : {QPalette::Base, QPalette::Button}) marked.setColor(field, kMarkedField);
        for (QPalette::ColorRole text : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            marked.setColor(text, kMarkedText);
        widget->setPalette(marked);
    }
    widget->setToolTip(tip);
}

void ClearOutsideMark(QWidget* widget) {
    if (widget == nullptr || !HasOutsideMark(widget)) return;
    const QVariant before = widget->property(kPaletteBefore);
    widget->setPalette(before.isValid() ? before.value<QPalette>() : QPalette());
    widget->setToolTip(widget->property(kToolTipBefore).toString());
    // Setting an invalid QVariant removes each property, so a later mark saves afresh.
    widget->setProperty(kMarked, QVariant());
    widget->setProperty(kPaletteBefore, QVariant());
    widget->setProperty(kToolTipBefore, QVariant());
}

bool HasOutsideMark(const QWidget* widget) { return widget != nullptr && widget->property(kMarked).toBool(); }

} // namespace zep
