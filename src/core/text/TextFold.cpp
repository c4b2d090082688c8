#include "text/TextFold.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

namespace rondevo {

namespace {

constexpr UChar32 replacementCharacter = 0xFFFD;
constexpr UChar dWithStroke = 0x0111; // đ; Đ case-folds to it

bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (char c : text)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

std::string foldAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

[[noreturn]] void fail(UErrorCode status) {
    throw std::runtime_error(std::string("text folding failed: ") + u_errorName(status));
}

// Runs an ICU transform that may write more units than it reads: first with a generous
// guess, and once more with the exact size ICU reports if the guess was short.
template <typename Transform>
void transformInto(std::vector<UChar>& out, int32_t& outLength, std::size_t guess,
                   Transform&& transform) {
    if (out.size() < guess)
        out.resize(guess);
    UErrorCode status = U_ZERO_ERROR;
    outLength = transform(out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(outLength));
        status = U_ZERO_ERROR;
        outLength = transform(out.data(), static_cast<int32_t>(out.size()), &status);
    }
    if (U_FAILURE(status))
        fail(status);
}

std::string foldUnicode(std::string_view text) {
    // ICU counts in int32_t; a search field anywhere near that size is not text anyone typed.
    if (text.size() > static_cast<std::size_t>(INT32_MAX) / 4)
        throw std::length_error("text too long to fold");

    // Reused per thread: folding a whole catalogue calls this hundreds of thousands of times.
    thread_local std::vector<UChar> utf16;
    thread_local std::vector<UChar> decomposed;
    thread_local std::vector<UChar> folded;

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        fail(status);

    // Never more UTF-16 units than UTF-8 bytes; malformed bytes become U+FFFD.
    int32_t length = 0;
    transformInto(utf16, length, text.size() + 1, [&](UChar* dest, int32_t cap, UErrorCode* st) {
        int32_t written = 0;
        u_strFromUTF8WithSub(dest, cap, &written, text.data(), static_cast<int32_t>(text.size()),
                             replacementCharacter, nullptr, st);
        return written;
    });

    int32_t decomposedLength = 0;
    transformInto(decomposed, decomposedLength, static_cast<std::size_t>(length) * 3 + 8,
                  [&](UChar* dest, int32_t cap, UErrorCode* st) {
                      return unorm2_normalize(nfd, utf16.data(), length, dest, cap, st);
                  });

    // Drop the nonspacing marks the decomposition split off, in place.
    int32_t kept = 0;
    for (int32_t i = 0; i < decomposedLength;) {
        const int32_t start = i;
        UChar32 c;
        U16_NEXT(decomposed.data(), i, decomposedLength, c);
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        for (int32_t j = start; j < i; ++j)
            decomposed[static_cast<std::size_t>(kept++)] = decomposed[static_cast<std::size_t>(j)];
    }

    int32_t foldedLength = 0;
    transformInto(folded, foldedLength, static_cast<std::size_t>(kept) * 3 + 8,
                  [&](UChar* dest, int32_t cap, UErrorCode* st) {
                      return u_strFoldCase(dest, cap, decomposed.data(), kept, U_FOLD_CASE_DEFAULT,
                                           st);
                  });
    std::replace(folded.begin(), folded.begin() + foldedLength, dWithStroke, UChar(u'd'));

    std::string out(static_cast<std::size_t>(foldedLength) * 3, '\0');
    int32_t outLength = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &outLength, folded.data(),
                       foldedLength, replacementCharacter, nullptr, &status);
    if (U_FAILURE(status))
        fail(status);
    out.resize(static_cast<std::size_t>(outLength));
    return out;
}

// Latin letters with diacritics, Vietnamese included, fold the same alone as in any text:
// they decompose to a base letter and nonspacing marks only, so nothing can reorder across
// them and each folds independently. Their folds are computed once, and text made of ASCII
// and these code points is folded without a round trip through UTF-16.
class LatinFolds {
public:
    LatinFolds() {
        for (char32_t c = 0x80; c < latinEnd; ++c)
            latin_[c - 0x80] = entry(c);
        for (char32_t c = additionalBegin; c < additionalEnd; ++c)
            additional_[c - additionalBegin] = entry(c);
    }

    // Appends the fold of text to out; false, with out in any state, if text holds anything
    // else (or is not valid UTF-8).
    bool fold(std::string_view text, std::string& out) const {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* const end = p + text.size();
        while (p < end) {
            const unsigned char lead = *p;
            if (lead < 0x80) {
                out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead);
                ++p;
            } else if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isContinuation(p[1])) {
                const char32_t c = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
                if (c >= latinEnd)
                    return false;
                append(latin_[c - 0x80], out);
                p += 2;
            } else if (lead == 0xE1 && end - p >= 3 && p[1] >= 0xB8 && p[1] <= 0xBB &&
                       isContinuation(p[2])) {
                // E1 B8 80 to E1 BB BF: U+1E00 to U+1EFF.
                const char32_t c = 0x1000 | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
                append(additional_[c - additionalBegin], out);
                p += 3;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr char32_t latinEnd = 0x250; // through Latin Extended-B
    static constexpr char32_t additionalBegin = 0x1E00;
    static constexpr char32_t additionalEnd = 0x1F00; // Latin Extended Additional

    struct Entry {
        char bytes[7];
        unsigned char size;
    };

    static bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

    static Entry entry(char32_t c) {
        char utf8[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(utf8, length, 4, static_cast<UChar32>(c), error);
        const std::string folded = foldUnicode(std::string_view(utf8, std::size_t(length)));
        Entry e{};
        if (error || folded.size() > sizeof e.bytes)
            throw std::logic_error("unexpected fold of a Latin letter");
        folded.copy(e.bytes, folded.size());
        e.size = static_cast<unsigned char>(folded.size());
        return e;
    }

    static void append(const Entry& e, std::string& out) { out.append(e.bytes, e.size); }

    Entry latin_[latinEnd - 0x80];
    Entry additional_[additionalEnd - additionalBegin];
};

} // namespace

std::string foldForSearch(std::string_view text) {
    // Most names and nearly every typed query are plain ASCII, where folding is lower-casing.
    if (isAscii(text))
        return foldAscii(text);
    static const LatinFolds latin;
    std::string out;
    out.reserve(text.size());
    if (latin.fold(text, out))
        return out;
    return foldUnicode(text);
}

bool containsFolded(std::string_view foldedHaystack, std::string_view foldedNeedle) {
    return foldedHaystack.find(foldedNeedle) != std::string_view::npos;
}

} // namespace rondevo
