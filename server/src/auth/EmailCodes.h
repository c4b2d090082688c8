#pragma once

#include "app/Clock.h"
#include "storage/AccountStorage.h"

#include <chrono>
#include <string>
#include <string_view>

namespace rondevo::server {

enum class CodeCheck { Accepted, Wrong, Expired, Exhausted };

// Six-digit codes sent by e-mail to prove a mailbox: valid for 15 minutes, 5 attempts, kept
// only as a hash, and a new code for the same address and purpose replaces the old one.
class EmailCodes {
public:
    static constexpr std::chrono::minutes lifetime{15};
    static constexpr int maxAttempts = 5;

    // `secret`: the server's key of the code hashes.
    EmailCodes(AccountStorage& accounts, Clock now, std::string secret)
        : accounts_(accounts)
        , now_(std::move(now))
        , secret_(std::move(secret)) {}

    // A fresh code for the address, to be mailed; only its hash is stored.
    std::string issue(const std::string& email, EmailCodePurpose purpose);
    // Checks and, when it matches, uses up the code: it works once.
    CodeCheck check(const std::string& email, EmailCodePurpose purpose, std::string_view code);

private:
    std::string codeHash(const std::string& email, EmailCodePurpose purpose,
                         std::string_view code) const;

    AccountStorage& accounts_;
    Clock now_;
    std::string secret_;
};

} // namespace rondevo::server
