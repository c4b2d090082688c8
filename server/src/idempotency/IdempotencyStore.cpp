/*
 * Stores replies, claims on keys being applied and a row count per scope, each in its own table.
 * IdempotencyGuard calls claim(), find(), remember() and release() in that order: because the
 * reply is stored before the claim goes, a waiting repeat that then wins the claim finds the reply
 * instead of applying the write again. A hash of scope and key gives the row id, and a second hash
 * the key that seals the reply. Replies are serialised, sealed and base64-encoded on the way in,
 * and the same steps run backwards on the way out.
 */
#include "idempotency/IdempotencyStore.h"

#include "storage/Database.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sodium.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rondevo::server {

namespace {

// Hash of a context label and the parts, each length-prefixed so that no two different
// (scope, key) pairs produce the same input.
std::string keyedDigest(std::string_view label, std::string_view scope, std::string_view key,
                        std::size_t size) {
    // sodium_init() returns 1 when the library is already set up, so calling it for every digest
    // does no harm. Both remember() and find() derive a sealing key here before they seal or open,
    // so the library is ready by then.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
    crypto_generichash_state state;
    std::string digest(size, '\0');
    crypto_generichash_init(&state, nullptr, 0, size);
    // Without the lengths, scope "ab" with key "c" and scope "a" with key "bc" would feed the same
    // bytes. The label keeps the row id, which is stored, different from the sealing key made of
    // the same scope and key. Changing a label or this order makes the rows already stored
    // unreachable.
    for (const std::string_view part : {label, scope, key}) {
        const std::uint64_t length = part.size();
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&length),
                                  sizeof length);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                                  part.size());
    }
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(digest.data()), size);
    return digest;
}

std::string rowId(std::string_view scope, std::string_view key) {
    const std::string digest = keyedDigest("row", scope, key, 32);
    // The 32 digest bytes become 64 hex digits; the 65th character is room for the terminating NUL
    // that sodium_bin2hex writes, dropped again below.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(digest.data()),
                   digest.size());
    hex.pop_back();
    return hex;
}

std::string sealingKey(std::string_view scope, std::string_view key) {
    return keyedDigest("seal", scope, key, crypto_secretbox_KEYBYTES);
}

// Writes a four-byte length and then the bytes, so a field may hold any byte, NUL included: "200"
// takes 4 + 3 = 7 bytes.
void appendField(std::string& out, std::string_view field) {
    const std::uint32_t length = static_cast<std::uint32_t>(field.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(field);
}

// Cuts the next field off the front of `in`, throwing when the length or the bytes it promises are
// not all there. The result points into the caller's buffer, so it must be copied before that
// buffer goes.
std::string_view takeField(std::string_view& in) {
    std::uint32_t length = 0;
    if (in.size() < sizeof length)
        throw std::runtime_error("stored reply is truncated");
    std::memcpy(&length, in.data(), sizeof length);
    in.remove_prefix(sizeof length);
    if (in.size() < length)
        throw std::runtime_error("stored reply is truncated");
    const std::string_view field = in.substr(0, length);
    in.remove_prefix(length);
    return field;
}

// The fields carry no names, so deserialise() must read them in exactly this order. The header
// count goes ahead of the pairs to tell where the body starts. A change of layout also meets rows
// written before it, until they pass keepSeconds.
std::string serialise(const Response& reply) {
    std::string out;
    appendField(out, std::to_string(reply.status));
    appendField(out, reply.contentType);
    appendField(out, std::to_string(reply.headers.size()));
    for (const auto& [name, value] : reply.headers) {
        appendField(out, name);
        appendField(out, value);
    }
    appendField(out, reply.body);
    return out;
}

Response deserialise(std::string_view in) {
    Response reply;
    reply.status = std::stoi(std::string(takeField(in)));
    reply.contentType = takeField(in);
    const std::size_t headers = std::stoul(std::string(takeField(in)));
    for (std::size_t i = 0; i < headers; ++i) {
        // The name is taken in a statement of its own because C++ leaves the order in which
        // function arguments are evaluated open: with both calls inside emplace_back, name and
        // value could be swapped.
        std::string name(takeField(in));
        reply.headers.emplace_back(std::move(name), std::string(takeField(in)));
    }
    reply.body = takeField(in);
    return reply;
}

std::string toBase64(const std::string& bytes) {
    // The length libsodium reports includes the terminating NUL: 3 bytes need 4 characters and the
    // NUL, so 5, and pop_back() brings the text back to 4.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

std::optional<std::string> fromBase64(const std::string& text) {
    // Decoded bytes are fewer than the characters they come from, so the text's size is room
    // enough; `size` then receives the real length. With no end pointer passed, libsodium also
    // fails on text left over after the valid part.
    std::string bytes(text.size(), '\0');
    std::size_t size = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

// Nonce, then the reply encrypted and authenticated under `key`, as base64 text.
std::string seal(const std::string& plain, const std::string& key) {
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                       '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // The sealing key is the same each time for one scope and key, so every sealing needs a fresh
    // nonce: two replies under the same key and nonce would share a keystream. The nonce is no
    // secret and travels in front, where open() reads it. A reply of 100 bytes becomes 24 + 16 +
    // 100 = 140 bytes, or 188 characters of base64.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), out,
                          reinterpret_cast<const unsigned char*>(key.data()));
    return toBase64(sealed);
}

std::optional<std::string> open(std::string_view sealed, const std::string& key) {
    // Anything shorter than nonce and authentication tag cannot have come from seal(), and the
    // unsigned subtraction below would wrap around to a huge size.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string plain(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES,
                      '\0');
    // Checks the tag before decrypting: a changed byte or another key gives none instead of
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   in + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, in,
                                   reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return std::nullopt;
    return plain;
}

} // namespace

IdempotencyStore::IdempotencyStore(Database& database)
    : IdempotencyStore(database, Limits{}) {}

// Keeps a reference to the database, which must outlive the store; the limits are copied.
IdempotencyStore::IdempotencyStore(Database& database, Limits limits)
    : database_(database)
    , limits_(limits) {}

// Gives none for a key not seen, a row past its time, and a row that cannot be decoded or opened;
// the caller then treats the request as a first one. Text that opens but does not parse throws
// from deserialise().
std::optional<IdempotencyStore::Entry>
IdempotencyStore::find(std::string_view scope, std::string_view key, std::int64_t nowEpoch) {
    std::string fingerprint;
    std::string sealed;
    {
        // The lock covers just the query: both columns are copied out, and decoding and decrypting
        // happen after it is let go.
        auto held = database_.lock();
        Statement row = held.prepare("SELECT fingerprint, reply FROM idempotent_replies "
                                     "WHERE id = ?1 AND created_at_epoch > ?2");
        // A row exactly keepSeconds old is already expired, matching the `<=` in remember(). With
        // 86400 seconds kept and a time of 100000, a row from 13600 is passed over and one from
        // 13601 is found.
        row.bindAll(rowId(scope, key), nowEpoch - limits_.keepSeconds);
        if (!row.step())
            return std::nullopt;
        fingerprint = row.text(0);
        sealed = row.text(1);
    }
    const auto bytes = fromBase64(sealed);
    const auto plain = bytes ? open(*bytes, sealingKey(scope, key)) : std::nullopt;
    if (!plain)
        return std::nullopt;
    return Entry{std::move(fingerprint), deserialise(*plain)};
}

namespace {

// Expired rows dropped per write at most: each write adds one row, so a few more taken away
// per write clear any backlog, while no write ever pays for the size of the store.
constexpr std::int64_t expiryBatch = 8;
// A scope at its share loses its oldest rows in batches of up to this many, so that most
// writes to a full store delete nothing.
constexpr std::int64_t evictionBatch = 32;

// Must run in the same transaction as the insert or delete it accounts for, or the count drifts
// from the rows. A scope's first row creates its counter, and a counter that falls to zero is
// removed, so a missing counter means no rows.
void countRows(Database::Lock& held, std::string_view scope, std::int64_t change) {
    held.prepare("INSERT INTO idempotency_scope_rows (scope, row_count) VALUES (?1, ?2) "
                 "ON CONFLICT (scope) DO UPDATE SET "
                 "row_count = idempotency_scope_rows.row_count + excluded.row_count")
        .bindAll(scope, change)
        .run();
    if (change < 0)
        held.prepare("DELETE FROM idempotency_scope_rows WHERE scope = ?1 AND row_count <= 0")
            .bindAll(scope)
            .run();
}

// Deletes the rows the query names (id, scope), keeping the per-scope counts right.
void dropRows(Database::Lock& held, Statement& select) {
    // All rows are read before the first delete, so that the query is not still walking the table
    // while it changes. Expired rows can belong to several scopes, hence a tally for each.
    std::vector<std::pair<std::string, std::string>> rows;
    while (select.step())
        rows.emplace_back(select.text(0), select.text(1));
    std::map<std::string, std::int64_t> dropped;
    for (const auto& [id, scope] : rows) {
        held.prepare("DELETE FROM idempotent_replies WHERE id = ?1").bindAll(id).run();
        // Adds what the delete really removed, so a row that was already gone does not lower the
        // count.
        dropped[scope] += held.changes();
    }
    for (const auto& [scope, count] : dropped)
        if (count > 0)
            countRows(held, scope, -count);
}

} // namespace

void IdempotencyStore::remember(std::string_view scope, std::string_view key, const Entry& entry,
                                std::int64_t nowEpoch) {
    // Sealing is done before the transaction starts, to keep the time spent inside it short.
    const std::string sealed = seal(serialise(entry.reply), sealingKey(scope, key));
    const std::int64_t share =
        static_cast<std::int64_t>(scope.empty() ? limits_.anonymous : limits_.perUser);
    const std::string id = rowId(scope, key);
    database_.transaction([&](Database::Lock& held) {
        Statement existing = held.prepare("SELECT 1 FROM idempotent_replies WHERE id = ?1");
        // Asked before the upsert, which reports a change either way. A row can exist already when
        // it has expired or could not be opened; overwriting it must not raise the scope's count.
        const bool replacing = existing.bindAll(id).step();
        held.prepare("INSERT INTO idempotent_replies "
                     "(id, scope, fingerprint, reply, created_at_epoch) "
                     "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (id) DO UPDATE SET "
                     "scope = excluded.scope, fingerprint = excluded.fingerprint, "
                     "reply = excluded.reply, created_at_epoch = excluded.created_at_epoch")
            .bindAll(id, scope, entry.fingerprint, std::string_view(sealed), nowEpoch)
            .run();
        if (!replacing)
            countRows(held, scope, +1);

        // The oldest rows past their time, found through the index on their age.
        Statement expired = held.prepare("SELECT id, scope FROM idempotent_replies "
                                         "WHERE created_at_epoch <= ?1 "
                                         "ORDER BY created_at_epoch LIMIT ?2");
        expired.bindAll(nowEpoch - limits_.keepSeconds, expiryBatch);
        dropRows(held, expired);

        // The scope's oldest rows beyond its share, counted without reading them; a scope that
        // outgrows its share goes down to a batch below it.
        Statement counted =
            held.prepare("SELECT row_count FROM idempotency_scope_rows WHERE scope = ?1");
        const std::int64_t rows = counted.bindAll(scope).step() ? counted.integer(0) : 0;
        if (rows > share) {
            // Going below the share spares the next writes a delete. With a share of 10000 and
            // 10001 rows, 1 + 31 = 32 rows go, leaving 9969, and the next 31 new rows fit. An
            // eighth of the share caps the slack for small shares: 80 gives 10. A scope far over
            // its share loses at most 64 rows per write and shrinks over several.
            const std::int64_t slack = std::min(evictionBatch - 1, share / 8);
            held.prepare("DELETE FROM idempotent_replies WHERE id IN ("
                         "SELECT id FROM idempotent_replies WHERE scope = ?1 "
                         "ORDER BY created_at_epoch, rowid LIMIT ?2)")
                .bindAll(scope, std::min(rows - share + slack, 2 * evictionBatch))
                .run();
            // The change count is read before countRows() runs statements of its own, which would
            // replace it.
            countRows(held, scope, -held.changes());
        }
    });
}

// A single statement decides, so two servers cannot both win a key. No row: it is inserted. A
// lapsed claim: its time is overwritten. A current claim: the WHERE blocks the update and no row
// changes, which gives false. With claimSeconds at 120, a claim made at 1000 can be taken over
// from 1120 on.
bool IdempotencyStore::claim(std::string_view scope, std::string_view key, std::int64_t nowEpoch) {
    auto held = database_.lock();
    held.prepare("INSERT INTO idempotency_claims (id, claimed_at_epoch) VALUES (?1, ?2) "
                 "ON CONFLICT (id) DO UPDATE SET claimed_at_epoch = excluded.claimed_at_epoch "
                 "WHERE idempotency_claims.claimed_at_epoch <= ?3")
        .bindAll(rowId(scope, key), nowEpoch, nowEpoch - limits_.claimSeconds)
        .run();
    // Read under the same lock as the insert, before another statement can replace the count.
    return held.changes() == 1;
}

// Call it after remember(), or a waiting repeat could claim the key, find no reply and apply the
// write a second time. Without a claim on the key it does nothing.
void IdempotencyStore::release(std::string_view scope, std::string_view key) {
    auto held = database_.lock();
    held.prepare("DELETE FROM idempotency_claims WHERE id = ?1").bindAll(rowId(scope, key)).run();
}

} // namespace rondevo::server
