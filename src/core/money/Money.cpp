#include "money/Money.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace rondevo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips a run of digits; true when there was at least one.
bool digits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at > start;
}

// The grammar of parseAmount, checked before from_chars so that nothing it would also take
// (a leading "+" it refuses, "inf", hexadecimal) slips through either way.
bool wellFormed(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    const bool whole = digits(text, at);
    bool fraction = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits(text, at);
    }
    if (!whole && !fraction)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits(text, at))
            return false;
    }
    return at == text.size();
}

struct FormatCloser {
    void operator()(UNumberFormat* format) const { unum_close(format); }
};

std::string toUtf8(const std::vector<UChar>& text, int32_t length) {
    std::string out(std::size_t(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), int32_t(out.size()), &written, text.data(), length, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(std::size_t(written));
    return out;
}

} // namespace

std::optional<double> parseAmount(std::string_view text) {
    if (!wellFormed(text))
        return std::nullopt;
    // from_chars takes no "+"; the sign was checked above.
    const std::string_view number = text.front() == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size())
        return std::nullopt;
    // An exponent past the range of doubles is no amount anyone typed on purpose.
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        return std::nullopt;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::string formatMoney(double amount, std::string_view currency, std::string_view locale) {
    const std::string localeId(locale);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UNumberFormat, FormatCloser> format(
        unum_open(UNUM_CURRENCY, nullptr, 0, localeId.c_str(), nullptr, &status));
    if (U_FAILURE(status))
        return std::to_string(amount) + ' ' + std::string(currency);

    std::vector<UChar> code(currency.size() + 1, 0);
    int32_t codeLength = 0;
    u_strFromUTF8(code.data(), int32_t(code.size()), &codeLength, currency.data(),
                  int32_t(currency.size()), &status);
    // ICU takes three-letter codes only; anything else keeps the locale's own currency, which
    // would be a lie, so it is written as a plain number followed by the text given.
    const bool isoCode = U_SUCCESS(status) && codeLength == 3;
    if (isoCode)
        unum_setTextAttribute(format.get(), UNUM_CURRENCY_CODE, code.data(), codeLength, &status);
    if (!isoCode || U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        format.reset(unum_open(UNUM_DECIMAL, nullptr, 0, localeId.c_str(), nullptr, &status));
        if (U_FAILURE(status))
            return std::to_string(amount) + ' ' + std::string(currency);
        unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, 2);
    }

    std::vector<UChar> out(64, 0);
    int32_t length =
        unum_formatDouble(format.get(), amount, out.data(), int32_t(out.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(std::size_t(length) + 1, 0);
        length = unum_formatDouble(format.get(), amount, out.data(), int32_t(out.size()), nullptr,
                                   &status);
    }
    if (U_FAILURE(status))
        return std::to_string(amount) + ' ' + std::string(currency);
    std::string text = toUtf8(out, length);
    if (!isoCode)
        text += ' ' + std::string(currency);
    return text;
}

} // namespace rondevo
