#pragma once
// The one look of a control that shows a value it does not offer: a value the console holds outside
// the control's range or list, or a time no clock has. A pale red field and a tool tip that says
// why; the control's own palette and tool tip come back when the mark goes.

#include <QString>

class QWidget;

namespace zep {

// Marks the widget with the tool tip (again, if it is marked already).
void SetOutsideMark(QWidget* widget, const QString& tip);
void ClearOutsideMark(QWidget* widget);
bool HasOutsideMark(const QWidget* widget);

} // namespace zep
