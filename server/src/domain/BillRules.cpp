#include "domain/BillRules.h"

#include "domain/TextRules.h"
#include "http/HttpError.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace rondevo::server {

namespace {

double smallestUnit(std::string_view currency) {
    return currency == "VND" || currency == "JPY" ? 1.0 : 0.01;
}

bool isMember(const Squad& squad, const std::string& userId) {
    return std::find(squad.members.begin(), squad.members.end(), userId) != squad.members.end();
}

} // namespace

void requireValidBill(const Bill& bill, const Squad& squad) {
    requireText(bill.title, "Bill title", 200);
    requireText(bill.currency, "Currency", 8);
    if (!std::isfinite(bill.total) || bill.total <= 0)
        throw HttpError(400, "The total must be a positive amount");
    if (!isMember(squad, bill.paidBy))
        throw HttpError(400, "The payer must be a member of the squad");
    if (bill.splits.empty())
        throw HttpError(400, "A bill needs at least one share");

    std::set<std::string> seen;
    double sum = 0;
    for (const BillSplit& split : bill.splits) {
        if (!isMember(squad, split.userId))
            throw HttpError(400, "Every share must belong to a member of the squad");
        if (!seen.insert(split.userId).second)
            throw HttpError(400, "Each member can have only one share");
        if (!std::isfinite(split.amount) || split.amount < 0)
            throw HttpError(400, "Shares cannot be negative");
        sum += split.amount;
    }
    // Half a unit, plus a hair for the binary representation of decimal amounts.
    const double tolerance = smallestUnit(bill.currency) / 2 + 1e-9 * bill.total;
    if (std::abs(sum - bill.total) > tolerance)
        throw HttpError(400, "The shares must add up to the total");
}

} // namespace rondevo::server
