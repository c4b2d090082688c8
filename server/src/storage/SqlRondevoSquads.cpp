/*
 * Stores squads with their members, messages, bills, reactions, read markers and invitations, and
 * builds them back from their tables. The helpers at the top take the caller's lock, so one squad
 * or message is put together from several queries under a single hold of the database. Changes
 * that span several dependent statements run in a transaction; the others take a plain lock. Most
 * changes end in an announcement to the squad, whose id is looked up from the message when the
 * caller gives only that.
 */
#include "storage/Database.h"
#include "storage/SqlRondevoStorage.h"

#include <algorithm>

namespace rondevo::server {

namespace {

// Members come back in `position` order, the order createSquad and addSquadMember gave them. An
// unknown id gives nullopt, while a squad without members gives an empty list.
std::optional<Squad> readSquad(Database::Lock& lock, std::string_view squadId) {
    auto row = lock.prepare("SELECT id, name, emoji, description, color, created_by, created_at "
                            "FROM squads WHERE id = ?1");
    if (!row.bindAll(squadId).step())
        return std::nullopt;
    // The empty braces hold the place of the members, which sit between the colour and the creator
    // in Squad and are filled in below.
    Squad squad{row.text(0), row.text(1), row.text(2), row.text(3),
                row.text(4), {},          row.text(5), row.text(6)};
    auto members =
        lock.prepare("SELECT user_id FROM squad_members WHERE squad_id = ?1 ORDER BY position");
    members.bindAll(squad.id);
    while (members.step())
        squad.members.push_back(members.text(0));
    return squad;
}

// A bill has no id of its own: it is keyed by the message that carries it, and so are its splits.
// Nullopt means that the message has no bill row.
std::optional<Bill> readBill(Database::Lock& lock, const std::string& messageId) {
    auto row = lock.prepare(
        "SELECT title, total, currency, paid_by, meeting_title FROM bills WHERE message_id = ?1");
    if (!row.bindAll(messageId).step())
        return std::nullopt;
    Bill bill{row.text(0), row.real(1), row.text(2), row.text(3), {}, row.optionalText(4)};
    auto splits = lock.prepare("SELECT user_id, amount, paid FROM bill_splits "
                               "WHERE message_id = ?1 ORDER BY position");
    splits.bindAll(messageId);
    while (splits.step())
        bill.splits.push_back({splits.text(0), splits.real(1), splits.integer(2) != 0});
    return bill;
}

// Reactions grouped by emoji, in the order each emoji was first used.
std::optional<std::vector<Reaction>> readReactions(Database::Lock& lock,
                                                   const std::string& messageId) {
    // Rows with the same created_at fall back on rowid, so the grouping below comes out the same
    // on each read.
    auto rows = lock.prepare("SELECT emoji, user_id FROM reactions WHERE message_id = ?1 "
                             "ORDER BY created_at, rowid");
    rows.bindAll(messageId);
    std::vector<Reaction> reactions;
    // Rows from u1 with emoji A, u2 with B and u3 with A give two groups: A with u1 and u3, then B
    // with u2. The search is linear in the number of distinct emoji.
    while (rows.step()) {
        const std::string emoji = rows.text(0);
        auto group =
            std::find_if(reactions.begin(), reactions.end(),
                         [&](const Reaction& reaction) { return reaction.emoji == emoji; });
        // Inserting may move the vector's elements, so `group` takes the iterator that insert
        // returns instead of keeping the old one.
        if (group == reactions.end())
            group = reactions.insert(reactions.end(), Reaction{emoji, {}});
        group->userIds.push_back(rows.text(1));
    }
    // No reactions is reported as nullopt and not as an empty list.
    if (reactions.empty())
        return std::nullopt;
    return reactions;
}

// readMessage finds these cells by index, from 0 for the id to 8 for deleted_at, so the order here
// and there must change together.
constexpr std::string_view messageColumns =
    "id, squad_id, user_id, type, content, timestamp, reply_to, edited_at, deleted_at";

// A reply carries only the id of what it answers; the snapshot fills in the quote.
SquadMessage readMessage(Database::Lock& lock, const Statement& row) {
    // Filled by position: the first nullopt is the quote of a reply, set below when there is one,
    // and timestamp is cell 5 although it comes seventh in the struct.
    SquadMessage message{row.text(0),  row.text(1),  row.text(2), row.text(3),
                         row.text(4),  std::nullopt, row.text(5), std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt};
    if (const std::optional<std::string> replyTo = row.optionalText(6))
        message.replyTo = MessageQuote{*replyTo, {}, {}, {}, false};
    message.editedAt = row.optionalText(7);
    message.deletedAt = row.optionalText(8);
    // Only the type decides whether a bill is looked for, whereas addMessage stores one whenever
    // message.bill is set. A message with a bill must therefore have the type "bill", or its bill
    // is not read back.
    if (message.type == "bill")
        message.bill = readBill(lock, message.id);
    message.reactions = readReactions(lock, message.id);
    return message;
}

// The squad a message belongs to hears that `what` of it changed.
void announceSquadOf(Database::Lock& lock, std::string_view messageId, std::string_view what) {
    // A message that does not exist has no squad to tell, so nothing is announced.
    auto squad = lock.prepare("SELECT squad_id FROM squad_messages WHERE id = ?1");
    if (squad.bindAll(messageId).step())
        lock.announce(Change::squad(squad.text(0), what));
}

} // namespace

// The squad and its members are written in one transaction, so a failing member insert does not
// leave a squad with half its people. Positions count from 0 in the order of squad.members: three
// members get 0, 1 and 2.
void SqlRondevoStorage::createSquad(const Squad& squad) {
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("INSERT INTO squads (id, name, emoji, description, color, created_by, "
                     "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            .bindAll(squad.id, squad.name, squad.emoji, squad.description, squad.color,
                     squad.createdBy, squad.createdAt)
            .run();
        std::int64_t position = 0;
        for (const std::string& member : squad.members)
            lock.prepare("INSERT INTO squad_members (squad_id, user_id, position) "
                         "VALUES (?1, ?2, ?3)")
                .bindAll(squad.id, member, position++)
                .run();
        lock.announce(Change::squad(squad.id, "members"));
    });
}

std::optional<Squad> SqlRondevoStorage::squad(std::string_view squadId) {
    auto lock = database_.lock();
    return readSquad(lock, squadId);
}

// Gathers what one user sees of their squads: the squads with their members, the messages of all
// of them in one list, and the user's own read markers. The lock is held throughout, so the three
// parts fit together.
SquadData SqlRondevoStorage::squadsOf(std::string_view userId) {
    auto lock = database_.lock();
    SquadData data;
    auto ids = lock.prepare("SELECT id FROM squads WHERE id IN (SELECT squad_id FROM "
                            "squad_members WHERE user_id = ?1) ORDER BY created_at, id");
    ids.bindAll(userId);
    // The ids are collected first, so this query is finished before readSquad runs its own for
    // each squad.
    std::vector<std::string> squadIds;
    while (ids.step())
        squadIds.push_back(ids.text(0));
    // Dereferenced without a check because the id was read from `squads` under this same lock.
    for (const std::string& id : squadIds)
        data.squads.push_back(*readSquad(lock, id));

    // Ordered by sequence, the order in which messages were stored, and not by their timestamp.
    auto rows = lock.prepare("SELECT " + std::string(messageColumns) +
                             " FROM squad_messages WHERE squad_id IN (SELECT squad_id FROM "
                             "squad_members WHERE user_id = ?1) ORDER BY sequence");
    rows.bindAll(userId);
    while (rows.step())
        data.messages.push_back(readMessage(lock, rows));

    auto markers = lock.prepare("SELECT squad_id, message_id FROM squad_read_markers "
                                "WHERE user_id = ?1 ORDER BY squad_id");
    markers.bindAll(userId);
    std::vector<ReadMarker> read;
    while (markers.step())
        read.push_back({markers.text(0), markers.text(1)});
    data.readMarkers = std::move(read);
    return data;
}

void SqlRondevoStorage::addMessage(const SquadMessage& message) {
    database_.transaction([&](Database::Lock& lock) {
        // Only the id of the quoted message is stored; the rest of the quote is dropped here.
        const std::optional<std::string> replyTo =
            message.replyTo ? std::optional(message.replyTo->id) : std::nullopt;
        // The sequence is one more than the highest in the whole table, across squads: the first
        // message gets 1, and after a highest of 41 the next gets 42. markRead compares these
        // numbers to tell which of two messages is later.
        lock.prepare("INSERT INTO squad_messages (id, squad_id, user_id, type, content, "
                     "timestamp, reply_to, sequence) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                     "(SELECT COALESCE(MAX(sequence), 0) + 1 FROM squad_messages))")
            .bindAll(message.id, message.squadId, message.userId, message.type, message.content,
                     message.timestamp, replyTo)
            .run();
        lock.announce(Change::squad(message.squadId, message.bill ? "bill" : "message"));
        if (!message.bill)
            return;
        const Bill& bill = *message.bill;
        lock.prepare("INSERT INTO bills (message_id, title, total, currency, paid_by, "
                     "meeting_title) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
            .bindAll(message.id, bill.title, bill.total, bill.currency, bill.paidBy,
                     bill.meetingTitle)
            .run();
        // Splits are numbered from 0 as they come, and readBill sorts by that number to return
        // them in the same order.
        std::int64_t position = 0;
        for (const BillSplit& split : bill.splits)
            lock.prepare("INSERT INTO bill_splits (message_id, position, user_id, amount, paid) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)")
                .bindAll(message.id, position++, split.userId, split.amount, split.paid)
                .run();
    });
}

std::optional<SquadMessage> SqlRondevoStorage::message(std::string_view messageId) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT " + std::string(messageColumns) +
                            " FROM squad_messages WHERE id = ?1");
    if (!row.bindAll(messageId).step())
        return std::nullopt;
    return readMessage(lock, row);
}

// Returns true when the reaction was added and false when it was taken back. The delete is tried
// first and its row count tells which case applies: the first call finds nothing to delete and
// inserts, the same call again deletes one row and stops.
bool SqlRondevoStorage::toggleReaction(std::string_view messageId, std::string_view emoji,
                                       std::string_view userId, std::string_view at) {
    return database_.transaction([&](Database::Lock& lock) {
        lock.prepare("DELETE FROM reactions WHERE message_id = ?1 AND emoji = ?2 AND user_id = ?3")
            .bindAll(messageId, emoji, userId)
            .run();
        // Read before announceSquadOf runs its own query, so that the count is surely that of the
        // DELETE.
        const bool takenBack = lock.changes() > 0;
        // Placed ahead of the early return so that both outcomes are announced; the transaction
        // holds the insert that may follow.
        announceSquadOf(lock, messageId, "reaction");
        if (takenBack)
            return false;
        lock.prepare("INSERT INTO reactions (message_id, emoji, user_id, created_at) "
                     "VALUES (?1, ?2, ?3, ?4)")
            .bindAll(messageId, emoji, userId, at)
            .run();
        return true;
    });
}

// False means that the user has no share in this bill, or that there is no such bill. A share
// already paid gives true again and is announced again.
bool SqlRondevoStorage::markSharePaid(std::string_view messageId, std::string_view userId) {
    auto lock = database_.lock();
    auto share = lock.prepare("SELECT 1 FROM bill_splits WHERE message_id = ?1 AND user_id = ?2");
    if (!share.bindAll(messageId, userId).step())
        return false;
    lock.prepare("UPDATE bill_splits SET paid = 1 WHERE message_id = ?1 AND user_id = ?2")
        .bindAll(messageId, userId)
        .run();
    announceSquadOf(lock, messageId, "bill");
    return true;
}

// A deleted message matches no row, so an edit that arrives after the deletion returns false and
// cannot bring text back.
bool SqlRondevoStorage::editMessage(std::string_view messageId, std::string_view content,
                                    std::string_view at) {
    auto lock = database_.lock();
    lock.prepare("UPDATE squad_messages SET content = ?2, edited_at = ?3 "
                 "WHERE id = ?1 AND deleted_at IS NULL")
        .bindAll(messageId, content, at)
        .run();
    if (lock.changes() == 0)
        return false;
    announceSquadOf(lock, messageId, "message");
    return true;
}

// The row stays, marked by deleted_at, so that it keeps its sequence and replies can still refer
// to its id. A second deletion matches nothing, returns false and leaves the first time in place.
bool SqlRondevoStorage::deleteMessage(std::string_view messageId, std::string_view at) {
    return database_.transaction([&](Database::Lock& lock) {
        // The text itself goes, not just its display: nothing of it stays to be read back.
        lock.prepare("UPDATE squad_messages SET content = '', edited_at = NULL, deleted_at = ?2 "
                     "WHERE id = ?1 AND deleted_at IS NULL")
            .bindAll(messageId, at)
            .run();
        if (lock.changes() == 0)
            return false;
        // Goes in the same transaction as the update, so a deleted message is not left with its
        // reactions if this step fails.
        lock.prepare("DELETE FROM reactions WHERE message_id = ?1").bindAll(messageId).run();
        announceSquadOf(lock, messageId, "message");
        return true;
    });
}

// The first marker of a user in a squad is inserted without comparison; later ones must have a
// higher sequence. With a marker at sequence 7, a report of 5 or of 7 again changes nothing and
// returns false, while 9 moves it and returns true. An unknown message has no sequence, so it
// cannot replace a marker.
bool SqlRondevoStorage::markRead(std::string_view squadId, std::string_view userId,
                                 std::string_view messageId) {
    auto lock = database_.lock();
    // Devices of one user may report out of order: a marker never moves back.
    lock.prepare("INSERT INTO squad_read_markers (squad_id, user_id, message_id) "
                 "VALUES (?1, ?2, ?3) ON CONFLICT (squad_id, user_id) DO UPDATE "
                 "SET message_id = excluded.message_id "
                 "WHERE (SELECT sequence FROM squad_messages WHERE id = excluded.message_id) > "
                 "(SELECT sequence FROM squad_messages "
                 "WHERE id = squad_read_markers.message_id)")
        .bindAll(squadId, userId, messageId)
        .run();
    if (lock.changes() == 0)
        return false;
    lock.announce(Change::squad(squadId, "read"));
    return true;
}

// The new member goes last: after positions 0, 1 and 2 comes 3, and in a squad without members the
// -1 makes it 0. Gaps left by people who went are not filled. Adding someone twice leaves the
// first row as it is. The `WHERE true` is the form SQLite asks for when ON CONFLICT follows a
// SELECT.
void SqlRondevoStorage::addSquadMember(std::string_view squadId, std::string_view userId) {
    auto lock = database_.lock();
    lock.prepare("INSERT INTO squad_members (squad_id, user_id, position) "
                 "SELECT ?1, ?2, (SELECT COALESCE(MAX(position), -1) + 1 FROM squad_members "
                 "WHERE squad_id = ?1) WHERE true ON CONFLICT DO NOTHING")
        .bindAll(squadId, userId)
        .run();
    lock.announce(Change::squad(squadId, "members"));
}

// `creator` is the user who takes over as the squad's creator; nullopt leaves created_by alone.
// The caller chooses the successor, as nothing here checks that they are a member.
void SqlRondevoStorage::removeSquadMember(std::string_view squadId, std::string_view userId,
                                          const std::optional<std::string>& creator) {
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("DELETE FROM squad_members WHERE squad_id = ?1 AND user_id = ?2")
            .bindAll(squadId, userId)
            .run();
        if (creator)
            lock.prepare("UPDATE squads SET created_by = ?2 WHERE id = ?1")
                .bindAll(squadId, *creator)
                .run();
        // Looked up after the removal, so it sees who remains. A squad that lost its last member
        // is deleted.
        auto left = lock.prepare("SELECT 1 FROM squad_members WHERE squad_id = ?1 LIMIT 1");
        if (!left.bindAll(squadId).step())
            lock.prepare("DELETE FROM squads WHERE id = ?1").bindAll(squadId).run();
        lock.announce(Change::squad(squadId, "members"));
    });
}

void SqlRondevoStorage::addSquadInvitation(const SquadInvitation& invitation) {
    auto lock = database_.lock();
    lock.prepare("INSERT INTO squad_invitations (id, squad_id, created_by, created_at, "
                 "expires_at) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bindAll(invitation.id, invitation.squadId, invitation.createdBy, invitation.createdAt,
                 invitation.expiresAt)
        .run();
}

std::optional<SquadInvitation> SqlRondevoStorage::squadInvitation(std::string_view id) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT id, squad_id, created_by, created_at, expires_at, used_by, "
                            "used_at FROM squad_invitations WHERE id = ?1");
    if (!row.bindAll(id).step())
        return std::nullopt;
    return SquadInvitation{row.text(0), row.text(1),         row.text(2),        row.text(3),
                           row.text(4), row.optionalText(5), row.optionalText(6)};
}

// The test for an unused invitation is part of the UPDATE, so of two people taking the same one at
// once only one changes a row and gets true. False covers both an invitation already used and an
// unknown id.
bool SqlRondevoStorage::takeSquadInvitation(std::string_view id, std::string_view userId,
                                            std::string_view at) {
    auto lock = database_.lock();
    lock.prepare("UPDATE squad_invitations SET used_by = ?2, used_at = ?3 "
                 "WHERE id = ?1 AND used_at IS NULL")
        .bindAll(id, userId, at)
        .run();
    return lock.changes() == 1;
}

} // namespace rondevo::server
