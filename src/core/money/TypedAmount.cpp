/*
 * Reads a typed amount strictly in the form of the interface language and says why when it
 * refuses. readTypedAmount trims the text, splits it at the locale's decimal separator, checks
 * both halves and the currency's number of decimals, and rebuilds a plain number for parseAmount
 * to convert. The first check that fails decides the problem reported.
 */
#include "money/TypedAmount.h"

#include "money/Money.h"

#include <unicode/ucurr.h>
#include <unicode/ustring.h>

#include <vector>

namespace rondevo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole part with its grouping taken out, or none when the grouping is not the locale's:
// either no separator at all, or a first group of one to three digits and then groups of three.
std::optional<std::string> wholeDigits(std::string_view text, char grouping) {
    std::string digits;
    std::size_t group = 0;
    bool grouped = false;
    for (const char c : text) {
        if (c == grouping) {
            // group counts the digits since the last separator. "1.234.567" passes with a point as
            // grouping, while "1234.567" fails on its first group of four and "1..234" on an empty
            // one.
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else if (isDigit(c)) {
            digits += c;
            ++group;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no separator after it, so its length is checked here. A whole part
    // without digits is refused too, so ",5" in Vietnamese is malformed.
    if (digits.empty() || (grouped && group != 3))
        return std::nullopt;
    return digits;
}

} // namespace

// Only the first two letters count, so "vi_VN" is read as Vietnamese; any other locale gets the
// English form.
AmountSeparators amountSeparators(std::string_view locale) {
    // The two interface languages; ICU writes them so ("1.234,5" and "1,234.5").
    if (locale.substr(0, 2) == "vi")
        return {'.', ','};
    return {',', '.'};
}

int currencyDecimals(std::string_view currency) {
    // Exactly three characters are copied below, so other lengths must leave first.
    if (currency.size() != 3)
        return 2;
    UChar code[4] = {UChar(currency[0]), UChar(currency[1]), UChar(currency[2]), 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t digits = ucurr_getDefaultFractionDigits(code, &status);
    return U_FAILURE(status) ? 2 : int(digits);
}

TypedAmount readTypedAmount(std::string_view text, std::string_view locale,
                            std::string_view currency) {
    text = trimmed(text);
    if (text.empty())
        return {std::nullopt, AmountProblem::Empty};
    const AmountSeparators separators = amountSeparators(locale);
    std::string plain;
    if (text.front() == '-') {
        plain += '-';
        text.remove_prefix(1);
    }
    // Splits at the first decimal separator; a second one lands in the fraction and fails its
    // digit check. Without one, whole is the entire text.
    const std::size_t point = text.find(separators.decimal);
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const std::optional<std::string> digits = wholeDigits(whole, separators.grouping);
    if (!digits)
        return {std::nullopt, AmountProblem::Malformed};
    for (const char c : fraction)
        if (!isDigit(c))
            return {std::nullopt, AmountProblem::Malformed};
    if (point != std::string_view::npos && fraction.empty())
        return {std::nullopt, AmountProblem::Malformed};
    // Trailing zeros count as decimals too: "1.50" is refused for a currency without any.
    if (int(fraction.size()) > currencyDecimals(currency))
        return {std::nullopt, AmountProblem::TooManyDecimals};
    // In Vietnamese with USD, "-1.234,50" has become "-1234.50" once the fraction is added.
    plain += *digits;
    if (!fraction.empty())
        plain += '.' + std::string(fraction);
    // The form is already right by now, but a number too large for a double is still refused.
    const std::optional<double> value = parseAmount(plain);
    if (!value)
        return {std::nullopt, AmountProblem::Malformed};
    return {value, AmountProblem::None};
}

} // namespace rondevo
