#pragma once

#include "records/Account.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// A user row as sign-up, social sign-in and the demo seed create it. The profile columns not
// named here (location, avatar, settings) start at their defaults.
struct NewUser {
    std::string id;
    std::string email;                       // already normalised: trimmed, lower case
    std::optional<std::string> passwordHash; // Argon2id string; none for social-only accounts
    bool emailVerified = false;
    std::string name;
    std::string initials;
    std::string color; // "#RRGGBB"
    TextMap userMetadata;
    std::string createdAt; // RFC 3339
};

// What signing in needs to know about a user.
struct UserCredentials {
    std::string id;
    std::string email;
    std::optional<std::string> passwordHash;
    bool emailVerified = false;
    TextMap userMetadata;

    AuthUser authUser() const { return {id, email, userMetadata}; }
};

struct StoredSession {
    std::string userId;
    std::int64_t expiresAtEpoch = 0;
    bool revoked = false;
};

// An e-mail code as stored: only its hash is kept.
struct StoredEmailCode {
    std::string codeHash;
    std::int64_t expiresAtEpoch = 0;
    int attempts = 0;
};

// One-time state of a social sign-in flow.
struct StoredAuthFlow {
    std::string data; // JSON owned by the flow
    std::int64_t expiresAtEpoch = 0;
};

enum class EmailCodePurpose { Verify, Reset };

// Credentials, sessions, e-mail codes and sign-in flows. Secrets arrive here already hashed:
// nothing this interface stores can be replayed as a token, a password or a code.
class AccountStorage {
public:
    virtual ~AccountStorage() = default;

    // False when the e-mail address is already taken (compared without regard to case).
    virtual bool createUser(const NewUser& user) = 0;
    virtual std::optional<UserCredentials> findUserByEmail(std::string_view email) = 0;
    virtual std::optional<UserCredentials> findUserById(std::string_view id) = 0;
    virtual void markEmailVerified(std::string_view userId) = 0;
    virtual void setPasswordHash(std::string_view userId, std::string_view passwordHash) = 0;

    virtual void storeSession(std::string_view tokenHash, std::string_view userId,
                              std::int64_t expiresAtEpoch, std::string_view createdAt) = 0;
    virtual std::optional<StoredSession> findSession(std::string_view tokenHash) = 0;
    virtual void revokeSession(std::string_view tokenHash) = 0;
    virtual void revokeSessionsOf(std::string_view userId) = 0;

    // Replaces any earlier code of the same address and purpose, resetting its attempts.
    virtual void storeEmailCode(std::string_view email, EmailCodePurpose purpose,
                                std::string_view codeHash, std::int64_t expiresAtEpoch) = 0;
    virtual std::optional<StoredEmailCode> findEmailCode(std::string_view email,
                                                         EmailCodePurpose purpose) = 0;
    // Counts one more attempt and answers the new count (0 when there is no such code).
    virtual int countEmailCodeAttempt(std::string_view email, EmailCodePurpose purpose) = 0;
    // True when this call removed the code: of two concurrent users of one code, only one wins.
    virtual bool deleteEmailCode(std::string_view email, EmailCodePurpose purpose) = 0;

    virtual void storeAuthFlow(std::string_view id, std::string_view kind, std::string_view data,
                               std::int64_t expiresAtEpoch) = 0;
    // Removes and answers the flow: each can be taken once.
    virtual std::optional<StoredAuthFlow> takeAuthFlow(std::string_view id,
                                                       std::string_view kind) = 0;
};

} // namespace rondevo::server
