/*
 * Stores the settlements between two users of a squad, lists them, and moves them from one state
 * to another. One column list serves the insert and the three reads, and readSettlement relies on
 * its order. Adding a settlement or changing its state announces a change of the squad, while the
 * reads announce nothing.
 */
#include "storage/Database.h"
#include "storage/SqlRondevoStorage.h"

namespace rondevo::server {

namespace {

// The order matters twice: addSettlement binds its eight values in it and readSettlement picks
// cells by index. A new column has to be added in all three places.
constexpr std::string_view settlementColumns =
    "id, squad_id, from_user, to_user, currency, amount, state, created_at";

Settlement readSettlement(const Statement& row) {
    return {row.text(0),
            row.text(1),
            row.text(2),
            row.text(3),
            row.text(4),
            row.real(5),
            Wire<SettlementState>::fromWire(row.text(6)),
            row.text(7)};
}

// Expects a statement already bound but not yet stepped, since a row stepped over before the call
// would be missing from the list.
std::vector<Settlement> readAll(Statement& rows) {
    std::vector<Settlement> settlements;
    while (rows.step())
        settlements.push_back(readSettlement(rows));
    return settlements;
}

} // namespace

void SqlRondevoStorage::addSettlement(const Settlement& settlement) {
    auto lock = database_.lock();
    lock.prepare("INSERT INTO settlements (" + std::string(settlementColumns) +
                 ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bindAll(settlement.id, settlement.squadId, settlement.from, settlement.to,
                 settlement.currency, settlement.amount, settlement.state.wire(),
                 settlement.createdAt)
        .run();
    lock.announce(Change::squad(settlement.squadId, "settlement"));
}

// Setting the name to itself alters no data. The row lock lasts until the surrounding transaction
// ends, so call this inside one, as the work given to atomically is.
void SqlRondevoStorage::holdSquad(std::string_view squadId) {
    auto lock = database_.lock();
    // A write takes the row lock on PostgreSQL (SQLite has but one writer at a time anyway).
    lock.prepare("UPDATE squads SET name = name WHERE id = ?1").bindAll(squadId).run();
}

std::optional<Settlement> SqlRondevoStorage::settlement(std::string_view settlementId) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT " + std::string(settlementColumns) +
                            " FROM settlements WHERE id = ?1");
    if (!row.bindAll(settlementId).step())
        return std::nullopt;
    return readSettlement(row);
}

std::vector<Settlement> SqlRondevoStorage::settlementsOfSquad(std::string_view squadId) {
    auto lock = database_.lock();
    auto rows = lock.prepare("SELECT " + std::string(settlementColumns) +
                             " FROM settlements WHERE squad_id = ?1 ORDER BY created_at, id");
    rows.bindAll(squadId);
    return readAll(rows);
}

// Membership is looked up at the time of the call, so someone who has left a squad no longer gets
// its settlements.
std::vector<Settlement> SqlRondevoStorage::settlementsVisibleTo(std::string_view userId) {
    auto lock = database_.lock();
    auto rows = lock.prepare("SELECT " + std::string(settlementColumns) +
                             " FROM settlements WHERE squad_id IN (SELECT squad_id FROM "
                             "squad_members WHERE user_id = ?1) ORDER BY created_at, id");
    rows.bindAll(userId);
    return readAll(rows);
}

// The expected state is part of the UPDATE, so check and change are one step. If two callers both
// try to move a settlement from the same state to another, the first changes one row and gets
// true; the second matches none and gets false. An unknown id gives false as well.
bool SqlRondevoStorage::moveSettlement(std::string_view settlementId, SettlementState from,
                                       SettlementState to) {
    auto lock = database_.lock();
    lock.prepare("UPDATE settlements SET state = ?3 WHERE id = ?1 AND state = ?2")
        .bindAll(settlementId, wireName(from), wireName(to))
        .run();
    if (lock.changes() == 0)
        return false;
    // The caller names only the settlement, so the squad to tell is read from its row.
    auto squad = lock.prepare("SELECT squad_id FROM settlements WHERE id = ?1");
    if (squad.bindAll(settlementId).step())
        lock.announce(Change::squad(squad.text(0), "settlement"));
    return true;
}

} // namespace rondevo::server
