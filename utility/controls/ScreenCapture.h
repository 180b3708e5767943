#pragma once
// A picture of part of the screen, or of one widget, kept as a 32-bit image and saved as PNG.
// Page screenshots of a configuration export use it.

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace zep {

class ScreenCapture {
public:
    // Copies the screen rectangle (global coordinates) into a new image; parts outside every screen
    // come out black. False for an empty rectangle or when a screen refuses the copy; the previous
    // image is dropped either way.
    bool Capture(const QRect& screenRect);

    // Renders the widget as it looks now, without needing it on a screen (works offscreen).
    bool Capture(QWidget& widget);

    // Writes the image in the format the path's extension names (".png" gives PNG). Returns false,
    // and leaves any existing file untouched, when there is no image or the file cannot be written.
    bool Save(const QString& path) const;

    const QImage& Image() const { return image_; }
    bool IsNull() const { return image_.isNull(); }

private:
    QImage image_;
};

} // namespace zep
