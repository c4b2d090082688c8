/*
 * Writes JPEG files with libjpeg, splices an Exif segment into them, and reads them back as pixels
 * or as a list of markers. Encoding and decoding both replace libjpeg's fatal-error exit with a
 * jump back into the calling function, which releases the codec and returns an empty result. The
 * Exif and marker functions work on the bytes alone and take the two-byte start marker for
 * granted.
 */
#include "support/TestJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace rondevo::server::testing {

namespace {

// The manager must stay the first member: leave() gets a pointer to it and casts that to the whole
// Trap.
struct Trap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process.
void leave(j_common_ptr codec) {
    std::longjmp(reinterpret_cast<Trap*>(codec->err)->jump, 1);
}

// Low byte first, as the "II" header promises: 0x0112 becomes 12 01.
void putShort(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void putLong(std::string& out, unsigned value) {
    putShort(out, value & 0xFFFF);
    putShort(out, value >> 16);
}

// One little-endian IFD entry whose value fits in the entry or lies at `offset`.
void putEntry(std::string& out, unsigned tag, unsigned type, unsigned count, unsigned value) {
    // The fields take 2 + 2 + 4 + 4 = 12 bytes, the entry size withExif() counts with.
    putShort(out, tag);
    putShort(out, type);
    putLong(out, count);
    putLong(out, value);
}

} // namespace

std::string encodeJpeg(unsigned width, unsigned height,
                       const std::function<Colour(unsigned x, unsigned y)>& colour,
                       bool progressive) {
    jpeg_compress_struct codec{};
    Trap trap{};
    codec.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row(std::size_t(width) * 3);
    // Zero on the first pass, nonzero when leave() jumps back, for example because the width is 0.
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&codec);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = width;
    codec.image_height = height;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and would overwrite quality and
    // progression, so those follow.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&codec);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < height) {
        for (unsigned x = 0; x < width; ++x) {
            const Colour c = colour(x, codec.next_scanline);
            std::copy(c.begin(), c.end(), row.begin() + 3 * x);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    // libjpeg may move the buffer as the output grows; pointer and size are final only after
    // finishing, and the memory is the caller's to free.
    std::string jpeg(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return jpeg;
}

std::string withExif(const std::string& jpeg, int orientation) {
    // TIFF header, IFD0 (orientation, make, GPS pointer), the make, the GPS IFD (latitude
    // and longitude with their references) and its rationals.
    std::string tiff = "II";
    putShort(tiff, 42);
    putLong(tiff, 8);
    // Offsets count from the "II": the directory at 8 takes 42 bytes, so the make lies at 50, the
    // GPS directory at 60, the latitude at 114 and the longitude at 138. Adding an entry shifts
    // all that follows.
    const unsigned ifd0 = 8, ifd0Size = 2 + 3 * 12 + 4;
    const unsigned make = ifd0 + ifd0Size; // "PhoneCam\0", 9 bytes, padded to 10
    const unsigned gps = make + 10;
    const unsigned gpsSize = 2 + 4 * 12 + 4;
    const unsigned latitude = gps + gpsSize, longitude = latitude + 24;
    putShort(tiff, 3);
    putEntry(tiff, 0x0112, 3, 1, static_cast<unsigned>(orientation));
    putEntry(tiff, 0x010F, 2, 9, make);
    putEntry(tiff, 0x8825, 4, 1, gps);
    putLong(tiff, 0);
    tiff += std::string("PhoneCam\0\0", 10);
    putShort(tiff, 4);
    putEntry(tiff, 0x0001, 2, 2, 'N');
    putEntry(tiff, 0x0002, 5, 3, latitude);
    putEntry(tiff, 0x0003, 2, 2, 'E');
    putEntry(tiff, 0x0004, 5, 3, longitude);
    putLong(tiff, 0);
    // Degrees, minutes and seconds as fractions, the seconds in hundredths: 10, 46 and 3684/100
    // make 10 + 46/60 + 36.84/3600 = 10.7769.
    for (const unsigned value : {10u, 46u, 3684u, 106u, 42u, 324u}) {
        putLong(tiff, value);
        putLong(tiff, value == 3684u || value == 324u ? 100 : 1);
    }
    const std::string data = std::string("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 6 + 162 bytes of data give 170,
    // written high byte first, unlike the TIFF part.
    const std::size_t length = data.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return jpeg.substr(0, 2) + segment + data + jpeg.substr(2);
}

Colour DecodedJpeg::at(unsigned x, unsigned y) const {
    // For a width of 4, the pixel at x = 1, y = 2 starts at (2 * 4 + 1) * 3 = 27. The coordinates
    // must lie inside the picture.
    const std::size_t i = (std::size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

DecodedJpeg decodeJpeg(std::string_view jpeg) {
    DecodedJpeg decoded;
    jpeg_decompress_struct codec{};
    Trap trap{};
    codec.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    // Only fatal errors come here; libjpeg treats lesser damage as a warning and goes on decoding.
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&codec);
        decoded.width = decoded.height = 0;
        return decoded;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&codec, TRUE);
    // Set after the header is read, which chooses its own default. RGB output keeps three bytes a
    // pixel for a greyscale file too, as the buffer size assumes.
    codec.out_color_space = JCS_RGB;
    jpeg_start_decompress(&codec);
    decoded.width = codec.output_width;
    decoded.height = codec.output_height;
    decoded.rgb.resize(std::size_t(decoded.width) * decoded.height * 3);
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW rows[] = {decoded.rgb.data() +
                           std::size_t(codec.output_scanline) * decoded.width * 3};
        jpeg_read_scanlines(&codec, rows, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return decoded;
}

std::vector<unsigned> headerMarkers(std::string_view jpeg) {
    std::vector<unsigned> markers;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        // Compressed picture data follows the scan header, so stepping by segment length ends
        // here.
        if (marker == 0xDA)
            break;
        markers.push_back(marker);
        // The stored length includes its own two bytes, so only the marker's two are added: a
        // segment at 2 with length 16 leads to 20.
        at += 2 + (static_cast<unsigned>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                   static_cast<unsigned char>(jpeg[at + 3]));
    }
    return markers;
}

} // namespace rondevo::server::testing
