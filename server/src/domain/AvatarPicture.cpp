#include "domain/AvatarUpload.h"
#include "domain/InputLimits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace rondevo::server {

namespace {

// A picture may be this many pixels on its longer side once decoded: more than any avatar is
// shown at, and the decoder scales larger ones down while decoding (by eighths), so that a
// small file that declares a huge picture never becomes a huge buffer.
constexpr unsigned longestSide = 1024;
// Larger pictures are refused: even an eighth of them would be more than an avatar needs.
static_assert(limits::avatarSide <= 8 * 2 * longestSide);
// What the decoder may allocate for one picture (a progressive file is held whole while its
// scans arrive); beyond it the picture is refused instead of spilling to disk.
constexpr long decoderMemory = 128L * 1024 * 1024;
// Progressive files may send their coefficients in as many scans as they like, each one a
// pass over the whole picture: a few kilobytes can keep a worker busy for minutes otherwise.
constexpr int mostScans = 200;
// Corrupt data the decoder works around (a warning each time) makes a broken picture at best.
constexpr long mostWarnings = 100;
constexpr int quality = 90;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr codec) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(codec->err)->jump, 1);
}

void onMessage(j_common_ptr codec, int level) {
    // Level -1 is a warning about the data; the others are traces, never printed.
    if (level < 0 && codec->err->num_warnings++ >= mostWarnings)
        leave(codec);
}

void onProgress(j_common_ptr codec) {
    if (codec->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > mostScans)
        leave(codec);
}

std::uint32_t readNumber(const unsigned char* at, int bytes, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(at[i]) << (8 * (bigEndian ? bytes - 1 - i : i));
    return value;
}

// The Exif orientation (1 to 8) of an APP1 segment's data, 1 when it names none.
int exifOrientation(const unsigned char* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const unsigned char* tiff = data + 6;
    const std::size_t length = size - 6;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const std::uint32_t ifd = readNumber(tiff + 4, 4, bigEndian);
    if (ifd > length - 2)
        return 1;
    const std::uint32_t entries = readNumber(tiff + ifd, 2, bigEndian);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t(i);
        if (entry + 12 > length)
            break;
        // Tag 0x0112, one SHORT held in the entry itself.
        if (readNumber(tiff + entry, 2, bigEndian) == 0x0112 &&
            readNumber(tiff + entry + 2, 2, bigEndian) == 3) {
            const std::uint32_t value = readNumber(tiff + entry + 8, 2, bigEndian);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

struct Bitmap {
    unsigned width = 0;
    unsigned height = 0;
    int channels = 3; // 1 for grey pictures
    std::vector<unsigned char> pixels;
    int orientation = 1;
};

// Decodes into `bitmap` (declared by the caller: nothing here may own memory that a jump out
// of the decoder would skip).
bool decode(std::string_view jpeg, Bitmap& bitmap, std::vector<unsigned char>& row) {
    jpeg_decompress_struct codec{};
    ErrorTrap trap{};
    jpeg_progress_mgr progress{};
    codec.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    trap.manager.emit_message = onMessage;
    progress.progress_monitor = onProgress;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    codec.progress = &progress;
    codec.mem->max_memory_to_use = decoderMemory;
    jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_save_markers(&codec, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&codec, TRUE) != JPEG_HEADER_OK || codec.image_width == 0 ||
        codec.image_height == 0 || codec.image_width > limits::avatarSide ||
        codec.image_height > limits::avatarSide) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    for (jpeg_saved_marker_ptr marker = codec.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1) {
            bitmap.orientation = exifOrientation(marker->data, marker->data_length);
            break;
        }

    const bool cmyk = codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK;
    const bool grey = codec.jpeg_color_space == JCS_GRAYSCALE;
    codec.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    const unsigned longer = std::max(codec.image_width, codec.image_height);
    codec.scale_num = longer <= longestSide ? 8 : std::max(1u, 8 * longestSide / longer);
    codec.scale_denom = 8;
    jpeg_start_decompress(&codec);

    bitmap.width = codec.output_width;
    bitmap.height = codec.output_height;
    bitmap.channels = grey ? 1 : 3;
    const int inChannels = codec.output_components;
    bitmap.pixels.resize(std::size_t(bitmap.width) * bitmap.height * bitmap.channels);
    row.resize(std::size_t(bitmap.width) * inChannels);
    // Adobe writes CMYK inverted (and says so in its marker); others store ink amounts.
    const bool inverted = codec.saw_Adobe_marker;
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW rows[] = {row.data()};
        const unsigned y = codec.output_scanline;
        jpeg_read_scanlines(&codec, rows, 1);
        unsigned char* out = bitmap.pixels.data() + std::size_t(y) * bitmap.width * bitmap.channels;
        if (!cmyk) {
            std::memcpy(out, row.data(), row.size());
            continue;
        }
        for (unsigned x = 0; x < bitmap.width; ++x) {
            const unsigned char* ink = row.data() + 4 * std::size_t(x);
            const unsigned k = inverted ? ink[3] : 255u - ink[3];
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] =
                    static_cast<unsigned char>((inverted ? ink[c] : 255u - ink[c]) * k / 255);
        }
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

// The picture turned as its orientation asks, so that it shows the right way up without one.
Bitmap upright(const Bitmap& source) {
    const int orientation = source.orientation;
    if (orientation == 1)
        return source;
    const bool swaps = orientation >= 5;
    Bitmap turned;
    turned.width = swaps ? source.height : source.width;
    turned.height = swaps ? source.width : source.height;
    turned.channels = source.channels;
    turned.pixels.resize(source.pixels.size());
    const unsigned w = source.width;
    const unsigned h = source.height;
    const std::size_t channels = std::size_t(source.channels);
    for (unsigned y = 0; y < turned.height; ++y)
        for (unsigned x = 0; x < turned.width; ++x) {
            unsigned sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            std::memcpy(&turned.pixels[(std::size_t(y) * turned.width + x) * channels],
                        &source.pixels[(std::size_t(sy) * w + sx) * channels], channels);
        }
    return turned;
}

bool encode(const Bitmap& bitmap, std::string& jpeg) {
    jpeg_compress_struct codec{};
    ErrorTrap trap{};
    codec.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&codec);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = bitmap.width;
    codec.image_height = bitmap.height;
    codec.input_components = bitmap.channels;
    codec.in_color_space = bitmap.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    codec.optimize_coding = TRUE;
    jpeg_start_compress(&codec, TRUE);
    const std::size_t stride = std::size_t(bitmap.width) * bitmap.channels;
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW rows[] = {
            const_cast<unsigned char*>(bitmap.pixels.data() + codec.next_scanline * stride)};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    jpeg.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return true;
}

} // namespace

std::optional<std::string> withoutMetadata(std::string_view jpeg) {
    Bitmap bitmap;
    std::vector<unsigned char> row;
    if (!decode(jpeg, bitmap, row))
        return std::nullopt;
    std::string clean;
    if (!encode(upright(bitmap), clean))
        return std::nullopt;
    return clean;
}

bool carriesMetadata(std::string_view jpeg) {
    // The segments before the first scan: everything but the JFIF header, the tables and the
    // frame is something a camera or an editor wrote about the picture.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            return false;
        const bool jfif = marker == 0xE0 && jpeg.substr(at + 4, 5) == std::string_view("JFIF\0", 5);
        if ((marker >= 0xE0 && marker <= 0xEF && !jfif) || marker == 0xFE)
            return true;
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 |
                   static_cast<unsigned char>(jpeg[at + 3]));
    }
    return false;
}

} // namespace rondevo::server
