#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

#include <array>

namespace rondevo::test {

// A plain picture of this size as PNG bytes, for a scripted server to serve.
inline QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace detail {

inline quint32 pngCrc(const QByteArray& data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

inline QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(pngCrc(typed));
}

// A deflate stream written bit by bit, least significant bit first as the format wants.
class DeflateBits {
public:
    void put(quint32 bits, int count) {
        for (int i = 0; i < count; ++i)
            pushBit((bits >> i) & 1u);
    }
    // Huffman codes go in from their most significant bit.
    void putCode(quint32 code, int length) {
        for (int i = length - 1; i >= 0; --i)
            pushBit((code >> i) & 1u);
    }
    QByteArray finish() {
        if (count_ > 0)
            bytes_.append(char(pending_));
        return bytes_;
    }

private:
    void pushBit(quint32 bit) {
        pending_ |= bit << count_;
        if (++count_ == 8) {
            bytes_.append(char(pending_));
            pending_ = 0;
            count_ = 0;
        }
    }

    QByteArray bytes_;
    quint32 pending_ = 0;
    int count_ = 0;
};

// `length` zero bytes as a zlib stream as tightly as deflate allows (about 1000 to 1): one
// block with codes of its own, in which a copy of 258 bytes from one back costs two bits.
inline QByteArray zlibZeros(quint64 length) {
    DeflateBits bits;
    bits.put(1, 1);  // the last block
    bits.put(2, 2);  // with its own codes
    bits.put(29, 5); // 286 literal/length codes, up to 285 (a copy of 258)
    bits.put(0, 5);  // one distance code
    bits.put(14, 4); // 18 code-length codes, in the format's order:
    // 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1; lengths 18 → 1, 2 → 2, 1 → 2.
    for (const int codeLength : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2})
        bits.put(quint32(codeLength), 3);
    // Canonical codes: 18 → 0, 1 → 10, 2 → 11.
    const auto lengthOne = [&bits] { bits.putCode(0b10, 2); };
    const auto lengthTwo = [&bits] { bits.putCode(0b11, 2); };
    const auto zeros = [&bits](int count) { // 11 to 138 unused codes
        bits.putCode(0, 1);
        bits.put(quint32(count - 11), 7);
    };
    // Literal 0 and the end of block take two bits, the copy of 258 one; the one distance
    // code (1 back) takes one.
    lengthTwo(); // literal 0
    zeros(138);  // literals 1 to 138
    zeros(117);  // literals 139 to 255
    lengthTwo(); // end of block
    zeros(28);   // lengths 257 to 284
    lengthOne(); // length 258
    lengthOne(); // distance 1
    // Canonical codes: 285 → 0, literal 0 → 10, end of block → 11; distance 1 → 0.
    const auto literalZero = [&bits] { bits.putCode(0b10, 2); };
    quint64 left = length;
    if (left > 0) {
        literalZero();
        --left;
    }
    for (; left >= 258; left -= 258)
        bits.putCode(0b00, 2); // a copy of 258, one back
    for (; left > 0; --left)
        literalZero();
    bits.putCode(0b11, 2); // end of block
    // Adler-32 of zeros: the byte sum stays 1, the running sum is the length.
    const quint32 adler = (quint32(length % 65521u) << 16) | 1u;
    return QByteArray("\x78\x01", 2) + bits.finish() + bigEndian32(adler);
}

inline quint64 pngRowBytes(quint64 width, int samples, int bitDepth) {
    return width == 0 ? 0 : 1 + (width * quint64(samples) * quint64(bitDepth) + 7) / 8;
}

} // namespace detail

// The colour types of a PNG header.
enum class PngColour { Grey = 0, Rgb = 2, GreyAlpha = 4, Rgba = 6 };

// A black PNG of any size, complete and decodable, written without its pixels ever being held:
// rows of zeros compress so well that 9000×9000 RGB fits in about 240 KB and 30000×30000 in
// about 2.6 MB. Pictures that claim far more than their file suggests, as a hostile link would.
inline QByteArray blackPng(QSize size, PngColour colour = PngColour::Rgb, int bitDepth = 8,
                           bool interlaced = false) {
    const int samples = colour == PngColour::Grey        ? 1
                        : colour == PngColour::Rgb       ? 3
                        : colour == PngColour::GreyAlpha ? 2
                                                         : 4;
    const quint64 width = quint64(size.width());
    const quint64 height = quint64(size.height());
    quint64 raw = 0;
    if (!interlaced) {
        raw = height * detail::pngRowBytes(width, samples, bitDepth);
    } else {
        // The seven passes, each a smaller picture of its own rows.
        struct Pass {
            quint64 x, y, dx, dy;
        };
        for (const Pass pass :
             {Pass{0, 0, 8, 8}, Pass{4, 0, 8, 8}, Pass{0, 4, 4, 8}, Pass{2, 0, 4, 4},
              Pass{0, 2, 2, 4}, Pass{1, 0, 2, 2}, Pass{0, 1, 1, 2}}) {
            const quint64 columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
            const quint64 rows = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
            raw += rows * detail::pngRowBytes(columns, samples, bitDepth);
        }
    }
    QByteArray header = detail::bigEndian32(quint32(width)) + detail::bigEndian32(quint32(height));
    header += char(bitDepth);
    header += char(colour);
    header += char(0); // deflate
    header += char(0); // adaptive filtering (every row filtered with "none" here)
    header += char(interlaced ? 1 : 0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + detail::pngChunk("IHDR", header) +
           detail::pngChunk("IDAT", detail::zlibZeros(raw)) +
           detail::pngChunk("IEND", QByteArray());
}

// A plain grey JPEG of this size, sequential or progressive.
inline QByteArray greyJpeg(QSize size, bool progressive = false) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A real JPEG whose frame header claims another size: for pictures refused on their header
// alone. Progressive or sequential, as asked.
inline QByteArray jpegClaiming(QSize size, bool progressive) {
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(small);
    // The frame header: marker, length (2), precision (1), height (2), width (2).
    const qsizetype frame = bytes.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    if (frame < 0)
        qFatal("the JPEG writer wrote no frame of the kind asked for");
    qToBigEndian(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

} // namespace rondevo::test
