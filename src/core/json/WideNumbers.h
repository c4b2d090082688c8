#pragma once

// Internal to rondevo_core, like Codec.h.
//
// simdjson's DOM parser refuses a whole document when one number literal does not fit its tape:
// an integer beyond the 64-bit range, or any number beyond the double range. A number field
// holds a double, so the first kind is an ordinary value (18446744073709551616 is 2^64), and a
// key the record does not read must never fail the document at all. A document the parser
// refused for a number is therefore read a second time with those literals rewritten: wide
// integers to the nearest double in exponent form, and numbers beyond the double range to a
// placeholder that is then marked on the tape, so that only a field that reads one fails, with
// its path.

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::json {

struct WideNumbers {
    std::string text; // the document with every wide literal rewritten
    // Positions, counted among all number literals in document order, of those beyond the
    // double range.
    std::vector<std::size_t> beyondRange;
};

// None when the document has no literal that needs rewriting (it was refused for another
// reason, which a second parse would only repeat).
std::optional<WideNumbers> rewriteWideNumbers(std::string_view json);

// Marks the numbers at the given positions of a freshly parsed document as beyond range.
void markBeyondRange(simdjson::dom::document& document, const std::vector<std::size_t>& positions);

// True for a number marked by markBeyondRange. Valid JSON can never yield NaN itself.
bool isBeyondRange(double value);

} // namespace rondevo::json
