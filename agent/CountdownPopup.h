#pragma once
// The shut-down countdown popup: borderless, 360 x 120, rounded corners, always on top, three
// centred lines (the request, the seconds left, how to cancel). A click on it cancels.

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>

namespace zep {

class CountdownPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 120;

    explicit CountdownPopup(const QFont& font, QWidget* parent = nullptr);

    void SetLine(int index, const QString& text); // index 0..2
    QString Line(int index) const { return lines_.at(static_cast<size_t>(index)); }

    // Centres the popup in the available area of its screen and shows it on top.
    void ShowCentredOnTop();

signals:
    void clicked();
    void lineChanged(int index, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::array<QString, 3> lines_;
};

} // namespace zep
