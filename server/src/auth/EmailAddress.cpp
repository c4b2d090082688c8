#include "auth/EmailAddress.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace rondevo::server {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string asciiLower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// NFC of well-formed UTF-8; none for ill-formed input.
std::optional<std::string> composed(std::string_view text) {
    if (isAscii(text))
        return std::string(text);
    UErrorCode error = U_ZERO_ERROR;
    std::int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<std::int32_t>(text.size()), &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    error = U_ZERO_ERROR;
    u_strFromUTF8(wide.data(), units, nullptr, text.data(), static_cast<std::int32_t>(text.size()),
                  &error);
    if (U_FAILURE(error))
        return std::nullopt;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error))
        return std::nullopt;
    std::u16string normal(wide.size() * 3 + 1, u'\0');
    const std::int32_t length = unorm2_normalize(nfc, wide.data(), units, normal.data(),
                                                 static_cast<std::int32_t>(normal.size()), &error);
    if (U_FAILURE(error))
        return std::nullopt;
    std::int32_t bytes = 0;
    u_strToUTF8(nullptr, 0, &bytes, normal.data(), length, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return std::nullopt;
    std::string out(static_cast<std::size_t>(bytes), '\0');
    error = U_ZERO_ERROR;
    u_strToUTF8(out.data(), bytes, nullptr, normal.data(), length, &error);
    if (U_FAILURE(error))
        return std::nullopt;
    return out;
}

// The domain as DNS carries it: UTS #46 mapping (which folds case), Unicode labels as
// A-labels ("xn--…"), and the bidirectional and joiner rules checked. None when IDNA refuses it.
std::optional<std::string> asciiDomain(std::string_view domain) {
    if (domain.empty())
        return std::nullopt;
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UIDNA, decltype(&uidna_close)> idna(
        uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                            UIDNA_CHECK_CONTEXTO | UIDNA_USE_STD3_RULES,
                        &error),
        &uidna_close);
    if (U_FAILURE(error))
        return std::nullopt;
    std::string out(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<std::int32_t>(domain.size()),
                               out.data(), static_cast<std::int32_t>(out.size()), &info, &error);
    if (U_FAILURE(error) || info.errors != 0)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Characters an address never needs and that make two addresses look alike or text run
// backwards: controls (C0, C1 such as U+0085), format characters (zero-width ones, bidirectional
// overrides and isolates, the BOM), line and paragraph separators, and any space.
bool isRefused(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
        return true;
    default:
        return u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
               u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

// A local part that mixes scripts the way look-alikes do ("mаi" with a Cyrillic "а" among Latin
// letters), mixes digits of several systems, or stacks invisible combining marks: a second
// account that reads as someone else's.
bool looksLikeAnother(std::string_view local) {
    if (isAscii(local))
        return false;
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker(uspoof_open(&error),
                                                                          &uspoof_close);
    uspoof_setChecks(checker.get(),
                     USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS, &error);
    uspoof_setRestrictionLevel(checker.get(), USPOOF_MODERATELY_RESTRICTIVE);
    const std::int32_t failed = uspoof_checkUTF8(
        checker.get(), local.data(), static_cast<std::int32_t>(local.size()), nullptr, &error);
    return U_FAILURE(error) || failed != 0;
}

} // namespace

std::string legacyFoldedEmail(std::string_view email) {
    while (!email.empty() && isSpace(email.front()))
        email.remove_prefix(1);
    while (!email.empty() && isSpace(email.back()))
        email.remove_suffix(1);
    return asciiLower(email);
}

std::string normalizeEmail(std::string_view email) {
    const std::string trimmed = legacyFoldedEmail(email);
    const auto normal = composed(trimmed);
    if (!normal)
        return trimmed;
    const auto at = normal->rfind('@');
    if (at == std::string::npos)
        return *normal;
    const auto domain = asciiDomain(std::string_view(*normal).substr(at + 1));
    if (!domain)
        return *normal;
    return normal->substr(0, at + 1) + *domain;
}

bool isPlausibleEmail(std::string_view normalized) {
    if (normalized.size() > 254)
        return false;
    const auto at = normalized.find('@');
    if (at == std::string_view::npos || at == 0 ||
        normalized.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = normalized.substr(at + 1);
    // A domain IDNA accepted is in its ASCII form by now and stays as it is.
    if (!isAscii(domain) || asciiDomain(domain) != domain ||
        std::any_of(domain.begin(), domain.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    const auto dot = domain.find('.');
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.')
        return false;
    const std::string_view local = normalized.substr(0, at);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(local.size());) {
        UChar32 c = 0;
        U8_NEXT(local.data(), i, static_cast<std::int32_t>(local.size()), c);
        if (c < 0 || isRefused(c))
            return false;
    }
    return composed(local) == std::string(local) && // stored forms are NFC
           !looksLikeAnother(local);
}

} // namespace rondevo::server
