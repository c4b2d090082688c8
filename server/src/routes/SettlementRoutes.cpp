#include "base/Random.h"
#include "domain/InputLimits.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "money/Balances.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

#include <algorithm>
#include <cmath>

namespace rondevo::server {

namespace {

bool isMember(const Squad& squad, std::string_view userId) {
    return std::find(squad.members.begin(), squad.members.end(), userId) != squad.members.end();
}

Squad memberSquad(ServerContext& context, const Caller& caller, std::string_view squadId) {
    std::optional<Squad> squad = context.storage.rondevo.squad(squadId);
    if (!squad || !isMember(*squad, caller.userId))
        notFound();
    return std::move(*squad);
}

// Derived on every call from what is stored, exactly as the app derives them from its
// snapshot: the server keeps no balance that could drift from the bills.
std::vector<CurrencyLedger> ledgersOf(ServerContext& context, const Squad& squad,
                                      std::string_view viewerId) {
    RondevoStorage& storage = context.storage.rondevo;
    return squadLedgers(squad, storage.squadsOf(viewerId).messages,
                        storage.settlementsOfSquad(squad.id));
}

Response balances(ServerContext& context, const Request& request, const std::string& squadId) {
    const Caller caller = authenticate(context, request);
    const Squad squad = memberSquad(context, caller, squadId);
    return Response::json(
        200, toSquadBalances(squad.id, ledgersOf(context, squad, caller.userId)).toJson());
}

// The caller pays a squad-mate what the plan asks of them, or part of it. Whatever the plan
// does not ask of the caller (another member's debt, a currency they owe nothing in, more
// than they owe) is refused, so a payment can only ever bring balances towards zero.
Response record(ServerContext& context, const Request& request, const std::string& squadId) {
    const Caller caller = authenticate(context, request);
    const Squad squad = memberSquad(context, caller, squadId);
    const JsonBody body(request.body);
    Settlement settlement{newId(),
                          squad.id,
                          caller.userId,
                          body.text("to"),
                          body.text("currency"),
                          body.number("amount"),
                          SettlementState::Recorded,
                          caller.timestamp};
    if (settlement.to == caller.userId || !isMember(squad, settlement.to))
        throw HttpError(400, "A payment must go to another member of the squad");
    const bool isoCode = settlement.currency.size() == 3 &&
                         std::all_of(settlement.currency.begin(), settlement.currency.end(),
                                     [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!isoCode)
        throw HttpError(400, "Currency must be a three-letter ISO 4217 code such as \"VND\"");
    const double units =
        settlement.amount * static_cast<double>(minorUnitsPerMajor(settlement.currency));
    if (!std::isfinite(settlement.amount) || settlement.amount <= 0 ||
        settlement.amount > limits::maxBillTotal || units < 1 ||
        std::abs(units - std::round(units)) > 1e-6)
        throw HttpError(400, "A payment must be a positive amount of at most "
                             "1,000,000,000,000 in whole smallest units of its currency");

    RondevoStorage& storage = context.storage.rondevo;
    storage.atomically([&] {
        // Two payments racing could each fit what is owed and together pay it twice.
        storage.holdSquad(squad.id);
        const std::int64_t owed = plannedAmount(ledgersOf(context, squad, caller.userId),
                                                settlement.currency, caller.userId, settlement.to);
        if (toMinorUnits(settlement.amount, settlement.currency) > owed)
            throw HttpError(409, "You do not owe this member that much in this currency");
        storage.addSettlement(settlement);
        // Paying someone is taking part in the squad, like writing to it.
        storage.openUpTo(caller.userId, settlement.to);
    });
    return Response::ok();
}

// Only the payee answers a payment: they are the one who can see whether it arrived.
Response answer(ServerContext& context, const Request& request, const std::string& settlementId,
                SettlementState to) {
    const Caller caller = authenticate(context, request);
    RondevoStorage& storage = context.storage.rondevo;
    const std::optional<Settlement> settlement = storage.settlement(settlementId);
    if (!settlement)
        notFound();
    memberSquad(context, caller, settlement->squadId);
    if (settlement->to != caller.userId)
        throw HttpError(403, "Only the member who was paid can confirm or undo a payment");
    const bool moved =
        to == SettlementState::Confirmed
            ? storage.moveSettlement(settlement->id, SettlementState::Recorded, to)
            : storage.moveSettlement(settlement->id, SettlementState::Recorded, to) ||
                  storage.moveSettlement(settlement->id, SettlementState::Confirmed, to);
    if (!moved)
        throw HttpError(409, to == SettlementState::Confirmed
                                 ? "Only a payment waiting for an answer can be confirmed"
                                 : "This payment has already been undone");
    return Response::ok();
}

} // namespace

void registerSettlementRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::squadBalances,
               [&context](const Request& request, const RouteParams& params) {
                   return balances(context, request, params["squadId"]);
               });
    router.add(api::Route::recordSettlement,
               [&context](const Request& request, const RouteParams& params) {
                   return record(context, request, params["squadId"]);
               });
    router.add(api::Route::confirmSettlement, [&context](const Request& request,
                                                         const RouteParams& params) {
        return answer(context, request, params["settlementId"], SettlementState::Confirmed);
    });
    router.add(api::Route::undoSettlement,
               [&context](const Request& request, const RouteParams& params) {
                   return answer(context, request, params["settlementId"], SettlementState::Undone);
               });
}

} // namespace rondevo::server
