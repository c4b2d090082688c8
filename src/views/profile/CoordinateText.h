#pragma once

#include <QString>

#include <optional>

namespace rondevo {

// Coordinates as the profile's fields show them and read them back.
namespace CoordinateText {

// The shortest decimal text that reads back as the same value; a whole number keeps one
// decimal ("106.0"), so the field always reads as a coordinate rather than a count.
QString format(double value);
// The number the whole text writes, or none: "10,5", "10.5 ", "abc" and an empty text are not
// numbers, and neither are "nan", "inf" nor a value beyond a double's range such as "1e400"
// (none of them is a place on Earth, and JSON could not carry them).
std::optional<double> parse(const QString& text);

} // namespace CoordinateText
} // namespace rondevo
