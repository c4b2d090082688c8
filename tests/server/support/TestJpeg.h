#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server::testing {

// Real JPEG files for the avatar tests, written and read back with libjpeg.

using Colour = std::array<unsigned char, 3>;

// A baseline (or progressive) JPEG of `width` × `height` pixels coloured by `colour(x, y)`,
// with a JFIF header and nothing else.
std::string encodeJpeg(unsigned width, unsigned height,
                       const std::function<Colour(unsigned x, unsigned y)>& colour,
                       bool progressive = false);

// The file with an Exif segment put right after its start marker, as a phone writes one: the
// orientation (1 to 8), the camera's make and a GPS position (10.7769 N, 106.7009 E).
std::string withExif(const std::string& jpeg, int orientation);

struct DecodedJpeg {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb; // rows top to bottom, three bytes a pixel

    Colour at(unsigned x, unsigned y) const;
};
// Empty (width 0) when the bytes do not decode.
DecodedJpeg decodeJpeg(std::string_view jpeg);

// The markers of the segments before the first scan (0xE0 for APP0, 0xE1 for APP1, …).
std::vector<unsigned> headerMarkers(std::string_view jpeg);

} // namespace rondevo::server::testing
