/*
 * Makes the two plain frames pages lay out controls with: a styled panel that boxes a group, and a
 * sunken horizontal line.
 */
#include "utility/pages/PageFrames.h"

#include <QFrame>

namespace zep {

QFrame* GroupFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QFrame* SeparatorLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace zep
