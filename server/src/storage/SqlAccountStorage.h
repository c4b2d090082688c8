/*
 * Declares the account storage that works on a Database through SQL, with a SessionCache in front
 * of session lookups. Email codes and auth flows are used up by a call that deletes them, while
 * sessions are only marked as revoked.
 */
#pragma once

#include "storage/AccountStorage.h"
#include "storage/SessionCache.h"

namespace rondevo::server {

class Database;

class SqlAccountStorage : public AccountStorage {
public:
    explicit SqlAccountStorage(Database& database)
        : database_(database) {}

    bool createUser(const NewUser& user) override;
    std::optional<UserCredentials> findUserByEmail(std::string_view email) override;
    std::optional<UserCredentials> findUserById(std::string_view id) override;
    void markEmailVerified(std::string_view userId) override;
    void setPasswordHash(std::string_view userId, std::string_view passwordHash) override;

    void storeSession(std::string_view tokenHash, std::string_view userId,
                      std::int64_t expiresAtEpoch, std::string_view createdAt) override;
    std::optional<StoredSession> findSession(std::string_view tokenHash) override;
    void revokeSession(std::string_view tokenHash) override;
    void revokeSessionsOf(std::string_view userId) override;

    void storeEmailCode(std::string_view email, EmailCodePurpose purpose, std::string_view codeHash,
                        std::int64_t expiresAtEpoch) override;
    // Returns the code whatever its age or number of attempts; judging those is left to the
    // caller.
    std::optional<StoredEmailCode> findEmailCode(std::string_view email,
                                                 EmailCodePurpose purpose) override;
    int countEmailCodeAttempt(std::string_view email, EmailCodePurpose purpose) override;
    // True if this call removed the code, so of two callers using up the same code only one is
    // told so.
    bool deleteEmailCode(std::string_view email, EmailCodePurpose purpose) override;

    void storeAuthFlow(std::string_view id, std::string_view kind, std::string_view data,
                       std::int64_t expiresAtEpoch) override;
    std::optional<StoredAuthFlow> takeAuthFlow(std::string_view id, std::string_view kind) override;

private:
    // Held by reference: the database has to outlive this object.
    Database& database_;
    SessionCache sessions_; // used where the database counts every write
};

} // namespace rondevo::server
