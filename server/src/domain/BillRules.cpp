/*
 * Checks a bill against its squad and the input limits, throwing HttpError 400 at the first rule
 * broken and changing nothing. The fields of the bill itself come first, so the loop over the
 * shares can rely on a finite, positive total. That loop refuses strangers, repeated members and
 * bad amounts while it adds up the shares, and the sum is compared with the total last.
 */
#include "domain/BillRules.h"

#include "domain/InputLimits.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace rondevo::server {

namespace {

// Sets both the least total allowed and, halved, the slack for the sum of the shares.
double smallestUnit(std::string_view currency) {
    return currency == "VND" || currency == "JPY" ? 1.0 : 0.01;
}

bool isMember(const Squad& squad, const std::string& userId) {
    return std::find(squad.members.begin(), squad.members.end(), userId) != squad.members.end();
}

} // namespace

void requireValidBill(const Bill& bill, const Squad& squad) {
    requireText(bill.title, "Bill title", limits::billTitle);
    if (bill.meetingTitle)
        requireOptionalText(*bill.meetingTitle, "Meeting title", limits::meetingTitle);
    const bool isoCode =
        bill.currency.size() == 3 && std::all_of(bill.currency.begin(), bill.currency.end(),
                                                 [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!isoCode)
        throw HttpError(400, "Currency must be a three-letter ISO 4217 code such as \"VND\"");
    // At least one unit of the currency (0.001 USD cannot be paid), at most a trillion units:
    // every amount stays exact in a double to the smallest unit.
    if (!std::isfinite(bill.total) || bill.total < smallestUnit(bill.currency) ||
        bill.total > limits::maxBillTotal)
        throw HttpError(400, "The total must be a positive amount of at most 1,000,000,000,000 "
                             "and at least the currency's smallest unit");
    if (bill.splits.size() > limits::billShares)
        throw HttpError(400, "A bill can have at most 100 shares");
    if (!isMember(squad, bill.paidBy))
        throw HttpError(400, "The payer must be a member of the squad");
    if (bill.splits.empty())
        throw HttpError(400, "A bill needs at least one share");

    std::set<std::string> seen;
    double sum = 0;
    for (const BillSplit& split : bill.splits) {
        if (!isMember(squad, split.userId))
            throw HttpError(400, "Every share must belong to a member of the squad");
        // insert reports false for a user already in the set.
        if (!seen.insert(split.userId).second)
            throw HttpError(400, "Each member can have only one share");
        // NaN is neither below zero nor above the total, and a NaN sum would pass the last check
        // too, so isfinite has to stop it here.
        if (!std::isfinite(split.amount) || split.amount < 0)
            throw HttpError(400, "Shares cannot be negative");
        if (split.amount > bill.total)
            throw HttpError(400, "A share cannot exceed the total");
        sum += split.amount;
    }
    // Half a unit, plus a hair for the binary representation of decimal amounts.
    const double tolerance = smallestUnit(bill.currency) / 2 + 1e-9 * bill.total;
    // Three shares of 3.33 USD for a total of 10 miss it by 0.01, more than the 0.005 allowed, and
    // are refused: one share has to carry the odd cent (3.34).
    if (std::abs(sum - bill.total) > tolerance)
        throw HttpError(400, "The shares must add up to the total");
}

} // namespace rondevo::server
