#pragma once

#include <QByteArray>

namespace rondevo {

enum class Inflated { Complete, TooLarge, Corrupt };

// Inflates a gzip body (one member or several in a row) into `out`, giving up as soon as the
// result would pass `limit` bytes: a few kilobytes can inflate to gigabytes.
Inflated inflateGzip(const QByteArray& compressed, qint64 limit, QByteArray& out);

} // namespace rondevo
