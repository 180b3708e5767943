#pragma once
// A spin box for whole numbers that takes a number typed beyond its range and corrects it to the
// nearest bound when the edit is finished (Enter or leaving the field): 70000 typed into a port
// becomes 65535, where a plain spin box refuses the last digit and keeps 7000.

#include <QSpinBox>

namespace zep {

class ClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
};

} // namespace zep
