/*
 * Builds a bill whose shares are equal to within one minor unit. The arithmetic runs on whole
 * units, so the shares add up to the total before they are converted back to major units.
 */
#include "money/Balances.h"
#include "records/Squad.h"

#include <cmath>
#include <cstdint>

namespace rondevo {

std::optional<Bill> Bill::equalSplit(std::string_view title, double total,
                                     std::string_view currency, std::string_view payer,
                                     const std::vector<std::string>& members) {
    if (!std::isfinite(total) || total <= 0 || members.empty() || payer.empty())
        return std::nullopt;

    const auto factor = static_cast<double>(minorUnitsPerMajor(currency));
    const double roundedUnits = std::round(total * factor); // halves away from zero
    if (roundedUnits > 4611686018427387904.0)               // 2^62: beyond exact integers
        return std::nullopt;

    const auto units = static_cast<std::int64_t>(roundedUnits);
    const auto count = static_cast<std::int64_t>(members.size());
    const std::int64_t base = units / count;
    const std::int64_t remainder = units % count;

    Bill bill;
    bill.title = std::string(title);
    // The total is rebuilt from the rounded units, so it agrees with the shares rather than with
    // the raw input.
    bill.total = static_cast<double>(units) / factor;
    bill.currency = std::string(currency);
    bill.paidBy = std::string(payer);
    bill.splits.reserve(members.size());
    for (std::int64_t i = 0; i < count; ++i) {
        // The first members carry the remainder: 100.00 among three is 10000 units, giving 33.34,
        // 33.33 and 33.33 at a factor of 100.
        const std::int64_t share = base + (i < remainder ? 1 : 0);
        const auto& member = members[static_cast<std::size_t>(i)];
        bill.splits.push_back({member, static_cast<double>(share) / factor, member == payer});
    }
    return bill;
}

} // namespace rondevo
