#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace rondevo {

// Turns a picture the user picked into the JPEG an avatar upload sends: decoded with its EXIF
// orientation applied (a phone's portrait photo stands upright), scaled down so that its
// longer side is at most 1600 pixels (never enlarged), transparency laid over white, encoded
// at quality 85. Pictures that claim more than 100 megapixels or a side over 20000 pixels are
// refused before any pixel is decoded, so a small hostile file cannot take gigabytes of memory.
//
// Failures are APIError values with status 0: "Unable to read this image." when the data are
// not a picture Qt can decode (or too large), "Unable to encode this image." when the JPEG
// cannot be written. Safe to call on any thread.
namespace AvatarPhoto {

inline constexpr int longestSide = 1600;
inline constexpr int largestSide = 20000;
inline constexpr qint64 largestArea = qint64(100) * 1000 * 1000;
inline constexpr int jpegQuality = 85;

QByteArray jpegFrom(QIODevice& device);
QByteArray jpegFromBytes(const QByteArray& bytes);
QByteArray jpegFromFile(const QString& path);

QString unreadableMessage();
QString unencodableMessage();

} // namespace AvatarPhoto
} // namespace rondevo
