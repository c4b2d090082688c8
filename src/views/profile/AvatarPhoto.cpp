#include "profile/AvatarPhoto.h"

#include "api/APIError.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace rondevo::AvatarPhoto {

QString unreadableMessage() {
    return QStringLiteral("Unable to read this image.");
}

QString unencodableMessage() {
    return QStringLiteral("Unable to encode this image.");
}

QByteArray jpegFrom(QIODevice& device) {
    QImageReader reader(&device);
    reader.setAutoTransform(true); // EXIF orientation: the picture as the camera's user saw it
    // The header's size, read before any pixel: a few bytes can claim a gigantic canvas.
    const QSize claimed = reader.size();
    if (!claimed.isValid() || claimed.isEmpty() || claimed.width() > largestSide ||
        claimed.height() > largestSide || qint64(claimed.width()) * claimed.height() > largestArea)
        throw APIError(0, unreadableMessage());
    // Decoded straight at the final size: a 48-megapixel photo never sits in memory whole.
    // The factor applies to both sides, so it holds before and after the EXIF rotation.
    const int longer = std::max(claimed.width(), claimed.height());
    if (longer > longestSide) {
        const double scale = double(longestSide) / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(claimed.width() * scale))),
                                   std::max(1, int(std::lround(claimed.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        throw APIError(0, unreadableMessage());

    // JPEG has no alpha: without a backdrop, transparent pixels would turn black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }

    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(flat) || jpeg.isEmpty())
        throw APIError(0, unencodableMessage());
    return jpeg;
}

QByteArray jpegFromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        throw APIError(0, unreadableMessage());
    return jpegFrom(buffer);
}

QByteArray jpegFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw APIError(0, unreadableMessage());
    return jpegFrom(file);
}

} // namespace rondevo::AvatarPhoto
