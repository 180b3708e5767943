#pragma once
// The frames pages group their controls in: a panel around a group, and a line between two parts of
// one group.

class QFrame;
class QWidget;

namespace zep {

QFrame* GroupFrame(QWidget* parent);
QFrame* SeparatorLine(QWidget* parent);

} // namespace zep
