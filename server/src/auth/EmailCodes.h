#pragma once

#include "auth/RateLimiter.h"
#include "base/Clock.h"
#include "storage/AccountStorage.h"

#include <chrono>
#include <string>
#include <string_view>

namespace rondevo::server {

enum class CodeCheck { Accepted, Wrong, Expired, Exhausted };

// Six-digit codes sent by e-mail to prove a mailbox: valid for 15 minutes, kept only as a hash,
// and a new code for the same address and purpose replaces the old one. Wrong guesses use a
// code up only for the client network they came from (5 each): a stranger elsewhere cannot
// spoil the code in the owner's mailbox, while the account-wide delay AuthService adds bounds
// what many networks together may try.
class EmailCodes {
public:
    static constexpr std::chrono::minutes lifetime{15};
    static constexpr int maxAttempts = 5;
    // A new code is made (and mailed) at most this often per address and purpose; a request
    // in between leaves the code already in the mailbox valid.
    static constexpr std::chrono::minutes reissueInterval{1};

    // `secret`: the server's key of the code hashes.
    EmailCodes(AccountStorage& accounts, Clock now, std::string secret)
        : accounts_(accounts)
        , now_(std::move(now))
        , secret_(std::move(secret)) {}

    // A fresh code for the address, to be mailed; only its hash is stored.
    std::string issue(const std::string& email, EmailCodePurpose purpose);
    // Whether a request from `network` may replace the address's code now: there is none, it
    // has expired, it is older than reissueInterval, or that network has used it up.
    bool mayReissue(const std::string& email, EmailCodePurpose purpose, std::string_view network,
                    RateLimiter& attempts);
    // Checks and, when it matches, uses up the code: it works once. Wrong guesses are counted
    // in `attempts` under the code and `network`.
    CodeCheck check(const std::string& email, EmailCodePurpose purpose, std::string_view code,
                    std::string_view network, RateLimiter& attempts);

private:
    std::string codeHash(const std::string& email, EmailCodePurpose purpose,
                         std::string_view code) const;
    static std::string guessKey(const StoredEmailCode& stored, std::string_view network);

    AccountStorage& accounts_;
    Clock now_;
    std::string secret_;
};

} // namespace rondevo::server
