#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// Reads an amount typed into a form: an optional sign, digits with a point as the decimal
// separator (digits on at least one side of it), and an optional exponent. The whole text must
// be the number: no blanks around it, no grouping, no comma as the decimal separator (a "10,5"
// typed in Vietnamese habit is refused rather than read as 10 or 105). Infinity, NaN and
// hexadecimal forms are not amounts.
std::optional<double> parseAmount(std::string_view text);

// An amount in an ISO 4217 currency as the given locale ("vi", "en_US", ...) writes it: the
// currency's symbol, grouping and standard number of fraction digits. 150000 VND reads
// "150.000 ₫" in Vietnamese and "₫150,000" in English. An unknown code is written with the
// code itself. Thread-compatible: the formatter is made per call.
std::string formatMoney(double amount, std::string_view currency, std::string_view locale);

} // namespace rondevo
