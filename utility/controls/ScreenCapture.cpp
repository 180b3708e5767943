/*
 * Holds one QImage, taken from the screen or rendered from a widget. Each Capture first drops the
 * previous image and stores the new one only on success. Save writes that image through
 * QImageWriter into a QSaveFile. A screen capture is assembled from each screen that overlaps the
 * rectangle, with global coordinates turned into screen-local ones for the grab.
 */
#include "utility/controls/ScreenCapture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

namespace zep {

bool ScreenCapture::Capture(const QRect& screenRect) {
    image_ = QImage();
    if (screenRect.isEmpty()) {
        return false;
    }
    // A null image here means the allocation failed, for instance for a huge rectangle.
    QImage image(screenRect.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    // Format_RGB32 starts uninitialised, so filling it makes areas no screen covers black.
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = screenRect.intersected(geometry);
        if (part.isEmpty()) {
            continue;
        }
        // Example: a screen at (1920,0) and a rectangle (1800,100) of 300×200 overlap in
        // (1920,100) of 180×200. That part is grabbed at local (0,100) and drawn at (120,0) in the
        // image.
        const QPoint local = part.topLeft() - geometry.topLeft();
        const QPixmap pixels = screen->grabWindow(0, local.x(), local.y(), part.width(), part.height());
        // A single refused grab fails the whole capture, and image_ stays null.
        if (pixels.isNull()) {
            return false;
        }
        // A high-density screen gives more pixels than logical points; the image keeps points.
        painter.drawPixmap(QRect(part.topLeft() - screenRect.topLeft(), part.size()), pixels);
    }
    painter.end();
    image_ = image;
    return true;
}

bool ScreenCapture::Capture(QWidget& widget) {
    image_ = QImage();
    if (widget.size().isEmpty()) {
        return false;
    }
    QImage image(widget.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    // The background colour shows wherever render leaves pixels unpainted.
    image.fill(widget.palette().color(widget.backgroundRole()));
    widget.render(&image);
    image_ = image;
    return true;
}

bool ScreenCapture::Save(const QString& path) const {
    if (image_.isNull()) {
        return false;
    }
    // Example: "shot.PNG" gives "png". A path without a suffix gives an empty format, which is not
    // in the list.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        return false;
    }
    // Written beside the target and renamed into place, so a failure leaves no half file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(image_)) {
        // Discards the temporary file, so an existing target is left as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace zep
