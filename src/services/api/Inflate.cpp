#include "api/Inflate.h"

#include <algorithm>
#include <zlib.h>

namespace rondevo {

Inflated inflateGzip(const QByteArray& compressed, qint64 limit, QByteArray& out) {
    out.clear();
    z_stream stream{};
    // 16 + the largest window: gzip framing only, never a raw or zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return Inflated::Corrupt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    // JSON inflates about tenfold; start there and grow, never past the limit plus one byte
    // (the byte that tells the limit was passed).
    qint64 capacity =
        std::min<qint64>(limit + 1, std::max<qint64>(qint64(compressed.size()) * 8, 4096));
    out.resize(capacity);
    qint64 produced = 0;
    Inflated result = Inflated::Corrupt;
    for (;;) {
        if (produced == capacity) {
            if (capacity > limit) {
                result = Inflated::TooLarge;
                break;
            }
            capacity = std::min<qint64>(limit + 1, capacity * 2);
            out.resize(capacity);
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(std::min<qint64>(capacity - produced, 1 << 30));
        const uInt before = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        produced += before - stream.avail_out;
        if (produced > limit) {
            result = Inflated::TooLarge;
            break;
        }
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                result = Inflated::Complete;
                break;
            }
            if (inflateReset(&stream) != Z_OK) // the next member
                break;
            continue;
        }
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0))
            break; // corrupt, or the input ended inside a member
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break; // the input ended before the member did
    }
    inflateEnd(&stream);
    if (result != Inflated::Complete) {
        out = QByteArray();
        return result;
    }
    out.resize(produced);
    out.squeeze();
    return result;
}

} // namespace rondevo
