/*
 * Carries out the account storage calls as SQL on the users, sessions, email_codes and auth_flows
 * tables. Each method takes the database lock first and holds it until it returns, so a statement
 * and the row or change count read after it belong together. Email addresses go through
 * foldedEmail both when stored and when looked up, or the two sides would not match. Session
 * lookups may be answered from the cache, which is told of no write: it notices them by the change
 * count alone.
 */
#include "storage/SqlAccountStorage.h"

#include "json/Codec.h"
#include "storage/Database.h"
#include "storage/EmailKey.h"

namespace rondevo::server {

namespace {

// These names are stored and looked up in email_codes.purpose, so changing one would leave the
// codes already stored under the old name unfound.
std::string_view purposeName(EmailCodePurpose purpose) {
    return purpose == EmailCodePurpose::Verify ? "verify" : "reset";
}

// A revoked or expired session is returned like any other; nullopt only means that no row has this
// hash. The caller has to look at both fields.
std::optional<StoredSession> readSession(Database::Lock& held, std::string_view tokenHash) {
    auto select = held.prepare(
        "SELECT user_id, expires_at_epoch, revoked FROM sessions WHERE token_hash = ?1");
    select.bindAll(tokenHash);
    if (!select.step())
        return std::nullopt;
    return StoredSession{select.text(0), select.integer(1), select.integer(2) != 0};
}

// Reads by position: id, email, password_hash, email_verified, user_metadata. Both finders select
// in that order, so a change to the columns has to be made in all three places. A null password
// hash stays an empty optional.
std::optional<UserCredentials> readCredentials(Statement& select) {
    if (!select.step())
        return std::nullopt;
    UserCredentials user;
    user.id = select.text(0);
    user.email = select.text(1);
    user.passwordHash = select.optionalText(2);
    user.emailVerified = select.integer(3) != 0;
    user.userMetadata = json::decode<TextMap>(select.text(4));
    return user;
}

} // namespace

bool SqlAccountStorage::createUser(const NewUser& user) {
    auto held = database_.lock();
    // Addresses are stored folded, so the conflict catches "A@x" against "a@x".
    auto insert = held.prepare(
        "INSERT INTO users (id, email, password_hash, email_verified, name, initials, color,"
        " user_metadata, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
        " ON CONFLICT (email) DO NOTHING");
    insert
        .bindAll(user.id, foldedEmail(user.email), user.passwordHash, user.emailVerified, user.name,
                 user.initials, user.color, json::encode(user.userMetadata), user.createdAt)
        .run();
    // A taken address inserts nothing, so the count is 0 and the caller gets false.
    return held.changes() == 1;
}

std::optional<UserCredentials> SqlAccountStorage::findUserByEmail(std::string_view email) {
    auto held = database_.lock();
    auto select = held.prepare("SELECT id, email, password_hash, email_verified, user_metadata"
                               " FROM users WHERE email = ?1");
    select.bindAll(foldedEmail(email));
    return readCredentials(select);
}

std::optional<UserCredentials> SqlAccountStorage::findUserById(std::string_view id) {
    auto held = database_.lock();
    auto select = held.prepare("SELECT id, email, password_hash, email_verified, user_metadata"
                               " FROM users WHERE id = ?1");
    select.bindAll(id);
    return readCredentials(select);
}

void SqlAccountStorage::markEmailVerified(std::string_view userId) {
    auto held = database_.lock();
    held.prepare("UPDATE users SET email_verified = 1 WHERE id = ?1").bindAll(userId).run();
}

void SqlAccountStorage::setPasswordHash(std::string_view userId, std::string_view passwordHash) {
    auto held = database_.lock();
    held.prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1")
        .bindAll(userId, passwordHash)
        .run();
}

void SqlAccountStorage::storeSession(std::string_view tokenHash, std::string_view userId,
                                     std::int64_t expiresAtEpoch, std::string_view createdAt) {
    auto held = database_.lock();
    held.prepare("INSERT INTO sessions (token_hash, user_id, expires_at_epoch, created_at)"
                 " VALUES (?1, ?2, ?3, ?4)")
        .bindAll(tokenHash, userId, expiresAtEpoch, createdAt)
        .run();
}

std::optional<StoredSession> SqlAccountStorage::findSession(std::string_view tokenHash) {
    auto held = database_.lock();
    // Inside a transaction the count may stand for writes that are then rolled back.
    if (!database_.countsEveryWrite() || held.connection().transactionDepth > 0)
        return readSession(held, tokenHash);
    // The version first: the session read after it holds at least what it stands for.
    const std::uint64_t version = database_.changeCount();
    // A hit returns without a query. Any counted write since the session was kept, to whatever
    // table, has moved the version and makes this a miss.
    if (auto kept = sessions_.find(tokenHash, version))
        return kept;
    auto session = readSession(held, tokenHash);
    // Only sessions that exist are kept, so an unknown token is queried again each time.
    if (session)
        sessions_.keep(tokenHash, *session, version);
    return session;
}

// The row is marked and stays, so findSession still returns it, now with revoked set.
void SqlAccountStorage::revokeSession(std::string_view tokenHash) {
    auto held = database_.lock();
    held.prepare("UPDATE sessions SET revoked = 1 WHERE token_hash = ?1").bindAll(tokenHash).run();
    held.announce(Change::sessionEnded(tokenHash));
}

void SqlAccountStorage::revokeSessionsOf(std::string_view userId) {
    auto held = database_.lock();
    held.prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ?1").bindAll(userId).run();
    held.announce(Change::sessionsEnded(userId));
}

// An address has one code for each purpose. A new code overwrites the hash and expiry of the old
// one, which then no longer matches, and the attempts start again from 0.
void SqlAccountStorage::storeEmailCode(std::string_view email, EmailCodePurpose purpose,
                                       std::string_view codeHash, std::int64_t expiresAtEpoch) {
    auto held = database_.lock();
    held.prepare("INSERT INTO email_codes (email, purpose, code_hash, expires_at_epoch, attempts)"
                 " VALUES (?1, ?2, ?3, ?4, 0) ON CONFLICT (email, purpose) DO UPDATE SET"
                 " code_hash = excluded.code_hash, expires_at_epoch = excluded.expires_at_epoch,"
                 " attempts = 0")
        .bindAll(foldedEmail(email), purposeName(purpose), codeHash, expiresAtEpoch)
        .run();
}

std::optional<StoredEmailCode> SqlAccountStorage::findEmailCode(std::string_view email,
                                                                EmailCodePurpose purpose) {
    auto held = database_.lock();
    auto select = held.prepare("SELECT code_hash, expires_at_epoch, attempts FROM email_codes"
                               " WHERE email = ?1 AND purpose = ?2");
    select.bindAll(foldedEmail(email), purposeName(purpose));
    if (!select.step())
        return std::nullopt;
    return StoredEmailCode{select.text(0), select.integer(1), static_cast<int>(select.integer(2))};
}

// Adds one and reads the result in a single statement, so two attempts at once cannot both get the
// same number. A fresh code gives 1, then 2; a result of 0 means there was no code to count
// against.
int SqlAccountStorage::countEmailCodeAttempt(std::string_view email, EmailCodePurpose purpose) {
    auto held = database_.lock();
    auto update = held.prepare("UPDATE email_codes SET attempts = attempts + 1"
                               " WHERE email = ?1 AND purpose = ?2 RETURNING attempts");
    update.bindAll(foldedEmail(email), purposeName(purpose));
    const int attempts = update.step() ? static_cast<int>(update.integer(0)) : 0;
    update.run();
    return attempts;
}

bool SqlAccountStorage::deleteEmailCode(std::string_view email, EmailCodePurpose purpose) {
    auto held = database_.lock();
    held.prepare("DELETE FROM email_codes WHERE email = ?1 AND purpose = ?2")
        .bindAll(foldedEmail(email), purposeName(purpose))
        .run();
    return held.changes() == 1;
}

// The cutoff is taken from the new flow's expiry, not from the clock. With expiresAtEpoch
// 1,000,000 it is 1,000,000 - 86,400 = 913,600, and rows that expired before that are deleted.
void SqlAccountStorage::storeAuthFlow(std::string_view id, std::string_view kind,
                                      std::string_view data, std::int64_t expiresAtEpoch) {
    auto held = database_.lock();
    // Flows nobody finished are swept a day after they ran out, so the table stays small.
    held.prepare("DELETE FROM auth_flows WHERE expires_at_epoch < ?1")
        .bindAll(expiresAtEpoch - 24 * 3600)
        .run();
    held.prepare(
            "INSERT INTO auth_flows (id, kind, data, expires_at_epoch) VALUES (?1, ?2, ?3, ?4)")
        .bindAll(id, kind, data, expiresAtEpoch)
        .run();
}

// Finding and deleting are one statement, so a flow is handed out once. A wrong kind finds nothing
// and leaves the row in place. The expiry is returned unchecked, for the caller to compare.
std::optional<StoredAuthFlow> SqlAccountStorage::takeAuthFlow(std::string_view id,
                                                              std::string_view kind) {
    auto held = database_.lock();
    auto take = held.prepare("DELETE FROM auth_flows WHERE id = ?1 AND kind = ?2"
                             " RETURNING data, expires_at_epoch");
    take.bindAll(id, kind);
    if (!take.step())
        return std::nullopt;
    StoredAuthFlow flow{take.text(0), take.integer(1)};
    // The row's values are read before this call, while the statement still stands on it.
    take.run();
    return flow;
}

} // namespace rondevo::server
