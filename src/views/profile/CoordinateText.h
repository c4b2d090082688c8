#pragma once

#include <QString>

#include <optional>

namespace rondevo {

// Coordinates as the profile's fields show them and read them back.
namespace CoordinateText {

// Degrees to six decimals (about 10 cm on the ground, finer than any position a phone gives),
// trailing zeros dropped but one decimal kept ("106.0"), so the field reads as a coordinate
// rather than a count, and without the binary noise of a sum ("10.777200000000002").
QString format(double value);
// The number the whole text writes, blanks around it ignored, or none. The decimal separator
// is a point or, as Vietnamese writes it, a comma ("10,5"): a coordinate has no grouping, so
// either reads one way only. "1,234.5", "abc", an empty text, "nan", "inf" and a value beyond
// a double's range such as "1e400" are not numbers (none of them is a place on Earth, and JSON
// could not carry them).
std::optional<double> parse(const QString& text);

} // namespace CoordinateText
} // namespace rondevo
