/*
 * Decides on the device whether a typed e-mail address or new password is acceptable. The address
 * check measures UTF-8 lengths and looks at the dots first, then runs a regular expression that is
 * compiled on first use and shared by later calls; the password check only counts bytes. Both
 * answer yes or no and give no reason for a refusal.
 */
#include "auth/EmailValidation.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace rondevo {

namespace {

// Matched with ICU, whose case-insensitive [A-Z] also takes the letters that fold to ASCII
// (the Kelvin sign, the long s); the server sees the same addresses the device lets through.
constexpr char16_t addressPattern[] =
    u"^[A-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Z0-9](?:[A-Z0-9-]*[A-Z0-9])?"
    u"(?:\\.[A-Z0-9](?:[A-Z0-9-]*[A-Z0-9])?)+$";

const icu::RegexPattern& compiledPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(addressPattern), UREGEX_CASE_INSENSITIVE, parseError, status));
        Q_ASSERT(U_SUCCESS(status));
        return compiled;
    }();
    return *pattern;
}

} // namespace

bool validEmail(const QString& email) {
    const QString address = email.trimmed();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString local = at < 0 ? address : address.left(at);
    if (address.toUtf8().size() > 254)
        return false;
    if (local.toUtf8().size() > 64 || local.startsWith(QLatin1Char('.')) ||
        local.endsWith(QLatin1Char('.')) || local.contains(QLatin1String("..")))
        return false;
    // The 254-byte check above keeps the length well within int32_t. The matcher refers to this
    // string instead of copying it, so text must outlive matcher.
    const icu::UnicodeString text(reinterpret_cast<const char16_t*>(address.utf16()),
                                  int32_t(address.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiledPattern().matcher(text, status));
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

bool validNewPassword(const QString& password) {
    // Bytes count, not characters: four precomposed "é" make 8 bytes and pass, while seven ASCII
    // letters fail.
    const qsizetype bytes = password.toUtf8().size();
    return bytes >= 8 && bytes <= 72;
}

} // namespace rondevo
