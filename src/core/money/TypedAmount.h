#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// The separators a locale writes amounts with: "." between thousands and "," before the
// decimals in Vietnamese, the other way round in English.
struct AmountSeparators {
    char grouping = ',';
    char decimal = '.';
};

AmountSeparators amountSeparators(std::string_view locale);

// Why a typed amount was refused. Each is shown to the person typing it: an amount is never
// read another way than the one the interface language writes it in.
enum class AmountProblem {
    None,
    Empty,
    // Not a number in the locale's form: letters, a separator in the wrong place ("10.5" in
    // Vietnamese, where the point groups thousands), groups that are not of three digits.
    Malformed,
    // More decimals than the currency has: "185.000" in English is 185 dong with three decimal
    // places, so most likely a Vietnamese-style 185000, and neither guess is taken.
    TooManyDecimals,
};

struct TypedAmount {
    std::optional<double> value;
    AmountProblem problem = AmountProblem::None;
};

// Reads an amount typed in the locale's form ("vi", "en_US"): an optional minus, digits with
// the locale's grouping in groups of three or none, then the locale's decimal separator and at
// most as many decimals as the ISO 4217 currency has. Blanks around it are ignored.
TypedAmount readTypedAmount(std::string_view text, std::string_view locale,
                            std::string_view currency);

// The number of decimals an ISO 4217 currency is written with (0 for VND and JPY, 2 for USD);
// 2 for a code ICU does not know.
int currencyDecimals(std::string_view currency);

} // namespace rondevo
