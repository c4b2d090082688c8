/*
 * Derives a profile's initials from its name and a colour from a seed, with nothing stored, so
 * equal input gives equal output. Names are read as UTF-8 code points, so letters beyond ASCII
 * work too.
 */
#include "auth/ProfileDefaults.h"

#include "base/Random.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <vector>

namespace rondevo::server {

namespace {

// The first code point of every word, where words are separated by white space.
std::vector<UChar32> wordStarts(std::string_view name) {
    std::vector<UChar32> starts;
    bool inWord = false;
    int offset = 0;
    const int length = static_cast<int>(name.size());
    while (offset < length) {
        UChar32 c;
        U8_NEXT(name.data(), offset, length, c);
        // Malformed UTF-8 comes back negative and separates words just as white space does.
        if (c < 0 || u_isUWhiteSpace(c)) {
            inWord = false;
            continue;
        }
        // A word that does not begin with a letter adds nothing: "3D Mai" yields only M.
        if (!inWord && u_isalpha(c))
            starts.push_back(c);
        inWord = true;
    }
    return starts;
}

void appendUtf8(std::string& out, UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    int length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, c, error);
    if (!error)
        out.append(bytes, static_cast<std::size_t>(length));
}

} // namespace

std::string initialsOf(std::string_view name) {
    const auto starts = wordStarts(name);
    if (starts.empty())
        return "?";
    std::string initials;
    appendUtf8(initials, u_toupper(starts.front()));
    if (starts.size() > 1)
        appendUtf8(initials, u_toupper(starts.back()));
    return initials;
}

std::string colorFor(std::string_view seed) {
    static constexpr std::array palette{"#E4572E", "#17BEBB", "#FFC914", "#2E282A", "#76B041",
                                        "#7B5EA7", "#F25F5C", "#247BA0", "#FF8C42", "#3D5A80"};
    const std::string digest = sha256Hex(seed);
    // Eight hex digits fit in 32 bits. A digest starting "0000000c" gives 12 % 10 = 2, "#FFC914";
    // resizing or reordering the palette changes the colours of existing seeds.
    const auto index = std::stoul(digest.substr(0, 8), nullptr, 16) % palette.size();
    return palette[index];
}

} // namespace rondevo::server
