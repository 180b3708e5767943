/*
 * Two arrow buttons stacked beside a buddy QLineEdit that holds the value as text; the arithmetic
 * is done by DecimalSpinModel. The value lives only in the buddy: GetPos parses its text and
 * SetText writes formatted text into it, so every text change, including typing, emits
 * valueChanged. The widget also keeps an integer position_, moved by StepBy and SyncPosition. The
 * buttons and the Up and Down keys both go through StepBy, which writes the new text, moves the
 * position and then emits stepped. The setters only forward to the model, so UpdateRange must
 * follow them.
 */
#include "utility/controls/DecimalSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace zep {
namespace {

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    // While a button is held it repeats clicked, and each click is one step.
    button->setAutoRepeat(true);
    // The buttons never take focus, so typing stays in the buddy.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

} // namespace

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A scroll bar's width gives the arrows the style's usual arrow width.
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (auto [arrow, name, steps] :
         {std::tuple{Qt::UpArrow, "up", 1}, std::tuple{Qt::DownArrow, "down", -1}}) {
        QToolButton* button = MakeArrowButton(this, arrow, name);
        button->setFixedWidth(width);
        // The init-capture copies this button's step, +1 for up and -1 for down.
        connect(button, &QToolButton::clicked, this, [this, steps = steps] { StepBy(steps); });
        layout->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The model starts with delta 1, so this runs. Without a buddy GetPos gives 0, and the
    // position is synced to 0.
    if (model_.Delta() != 0.0) {
        UpdateRange();
    }
}

void DecimalSpinBox::SetBuddy(QLineEdit* buddy) {
    // The old buddy loses the filter and every connection to this widget, so its keys and typing
    // no longer reach it.
    if (buddy_) {
        buddy_->removeEventFilter(this);
        disconnect(buddy_, nullptr, this, nullptr);
    }
    buddy_ = buddy;
    if (buddy_) {
        // The arrows stand beside the edit as one control: exactly its height, never a taller column.
        setFixedHeight(buddy_->sizeHint().height());
        buddy_->installEventFilter(this);
        connect(buddy_, &QLineEdit::textChanged, this, [this] { emit valueChanged(GetPos()); });
    }
    if (model_.Delta() != 0.0) {
        UpdateRange();
    }
}

void DecimalSpinBox::SetRangeAndDelta(double minimum, double maximum, double delta) {
    model_.SetRangeAndDelta(minimum, maximum, delta);
}

void DecimalSpinBox::SetDecimalPlaces(int places) {
    model_.SetDecimalPlaces(places);
}

void DecimalSpinBox::SetTrimTrailingZeros(bool trim) {
    model_.SetTrimTrailingZeros(trim);
}

bool DecimalSpinBox::SetFormat(const QString& format) {
    return model_.SetFormat(format.toStdString());
}

void DecimalSpinBox::SetWrap(bool wrap) {
    model_.SetWrap(wrap);
}

void DecimalSpinBox::UpdateRange() {
    model_.UpdateRangeCount();
    SyncPosition(GetPos());
}

void DecimalSpinBox::SetPos(double value) {
    // The text is written before the position is synced to the new value.
    SetText(value);
    SyncPosition(value);
}

double DecimalSpinBox::GetPos() const {
    // ParseValue gives 0 for text that starts with no number.
    return buddy_ ? DecimalSpinModel::ParseValue(buddy_->text().toStdString()) : 0.0;
}

void DecimalSpinBox::SetText(double value) {
    if (buddy_) {
        buddy_->setText(FormatValue(value));
    }
}

void DecimalSpinBox::SyncPosition(double value) {
    // With minimum equal to maximum there is no position, and the old one stays.
    if (const std::optional<int> position = model_.PositionFor(value)) {
        position_ = *position;
    }
}

QString DecimalSpinBox::FormatValue(double value) const {
    return QString::fromStdString(model_.FormatValue(value));
}

void DecimalSpinBox::StepBy(int steps) {
    if (steps == 0) {
        return;
    }
    // The value and the position step separately under the same clamp or wrap rules; the position
    // is not recomputed from the new value.
    SetText(model_.Step(GetPos(), steps));
    position_ = model_.StepPosition(position_, steps);
    emit stepped();
}

bool DecimalSpinBox::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a buddy being destroyed still passes events through here.
    if (event->type() == QEvent::KeyPress && watched == buddy_) {
        // Only Up and Down are taken; returning true keeps the edit from also handling them.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zep
