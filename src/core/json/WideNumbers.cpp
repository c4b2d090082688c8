#include "json/WideNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace rondevo::json {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLiteralByte(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A number literal split along the JSON grammar:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
struct Literal {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    bool exponentNegative = false;
    std::string_view exponent;

    bool isInteger() const { return fraction.empty() && exponent.empty(); }
};

std::optional<Literal> split(std::string_view text) {
    Literal literal;
    std::size_t pos = 0;
    const auto digits = [&]() {
        const std::size_t start = pos;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        return text.substr(start, pos - start);
    };
    if (pos < text.size() && text[pos] == '-') {
        literal.negative = true;
        ++pos;
    }
    literal.whole = digits();
    if (literal.whole.empty() || (literal.whole.size() > 1 && literal.whole.front() == '0'))
        return std::nullopt;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        literal.fraction = digits();
        if (literal.fraction.empty())
            return std::nullopt;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            literal.exponentNegative = text[pos++] == '-';
        literal.exponent = digits();
        if (literal.exponent.empty())
            return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    return literal;
}

// Whether the parser holds this integer literal as int64 or uint64: leading zeros are not
// allowed, so comparing digit strings of equal length compares the values.
bool fitsSixtyFourBits(const Literal& literal) {
    const std::string_view limit =
        literal.negative ? std::string_view("9223372036854775808") : "18446744073709551615";
    if (literal.whole.size() != limit.size())
        return literal.whole.size() < limit.size();
    return literal.whole <= limit;
}

// The decimal exponent of the first significant digit, saturated far beyond any double; only
// its sign is used, to tell an overflow from an underflow.
std::int64_t leadingExponent(const Literal& literal) {
    constexpr std::int64_t cap = 1'000'000'000;
    std::int64_t exponent = 0;
    for (char c : literal.exponent)
        exponent = std::min(cap, exponent * 10 + (c - '0'));
    if (literal.exponentNegative)
        exponent = -exponent;
    const std::size_t first = literal.whole.find_first_not_of('0');
    if (first != std::string_view::npos)
        return exponent + static_cast<std::int64_t>(literal.whole.size() - 1 - first);
    const std::size_t firstFraction = literal.fraction.find_first_not_of('0');
    if (firstFraction == std::string_view::npos)
        return std::numeric_limits<std::int64_t>::min(); // zero: never out of range
    return exponent - static_cast<std::int64_t>(firstFraction + 1);
}

enum class Rewrite { none, nearestDouble, beyondRange };

Rewrite rewriteFor(std::string_view text, double& value) {
    const std::optional<Literal> literal = split(text);
    if (!literal)
        return Rewrite::none; // not a number the parser could accept in any form
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool overflow =
        (error == std::errc::result_out_of_range && leadingExponent(*literal) > 0) ||
        (error == std::errc() && std::isinf(value));
    if (overflow)
        return Rewrite::beyondRange;
    if (error != std::errc() || end != text.data() + text.size())
        return Rewrite::none; // an underflow the parser reads as zero itself
    if (literal->isInteger() && !fitsSixtyFourBits(*literal))
        return Rewrite::nearestDouble;
    return Rewrite::none;
}

} // namespace

std::optional<WideNumbers> rewriteWideNumbers(std::string_view json) {
    WideNumbers result;
    std::size_t copied = 0; // json[0, copied) is already in result.text
    std::size_t ordinal = 0;
    bool inString = false;
    for (std::size_t pos = 0; pos < json.size();) {
        const char c = json[pos];
        if (inString) {
            if (c == '\\')
                pos += 2;
            else {
                inString = c != '"';
                ++pos;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            ++pos;
            continue;
        }
        if (!(isDigit(c) || c == '-')) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < json.size() && isLiteralByte(json[pos]))
            ++pos;
        const std::string_view text = json.substr(start, pos - start);
        double value = 0;
        const Rewrite rewrite = rewriteFor(text, value);
        if (rewrite != Rewrite::none) {
            result.text.append(json.substr(copied, start - copied));
            if (rewrite == Rewrite::beyondRange) {
                result.text.append("0.0"); // a double on the tape, to be marked after parsing
                result.beyondRange.push_back(ordinal);
            } else {
                // Exponent form: the parser reads it as a double, and shortest digits read
                // back to exactly this value.
                char buffer[32];
                const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                   std::chars_format::scientific);
                result.text.append(buffer, written.ptr);
            }
            copied = pos;
        }
        ++ordinal;
    }
    if (copied == 0)
        return std::nullopt;
    result.text.append(json.substr(copied));
    return result;
}

void markBeyondRange(simdjson::dom::document& document, const std::vector<std::size_t>& positions) {
    if (positions.empty())
        return;
    // The tape lists every value in document order; a number is a type word followed by a
    // word holding its bits, everything else a single word.
    std::uint64_t* tape = document.tape.get();
    const std::size_t end = tape[0] & simdjson::internal::JSON_VALUE_MASK;
    const double marker = std::numeric_limits<double>::quiet_NaN();
    auto next = positions.begin();
    std::size_t ordinal = 0;
    for (std::size_t index = 1; index + 1 < end && next != positions.end(); ++index) {
        const auto type = static_cast<char>(tape[index] >> 56);
        if (type != 'l' && type != 'u' && type != 'd')
            continue;
        if (ordinal == *next) {
            tape[index] = std::uint64_t{'d'} << 56;
            std::memcpy(&tape[index + 1], &marker, sizeof marker);
            ++next;
        }
        ++ordinal;
        ++index; // past the number's bits
    }
}

bool isBeyondRange(double value) {
    return std::isnan(value);
}

} // namespace rondevo::json
