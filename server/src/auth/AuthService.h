#pragma once

#include "auth/AuthSettings.h"
#include "auth/Authenticator.h"
#include "auth/EmailCodes.h"
#include "auth/MailOutbox.h"
#include "auth/MailSender.h"
#include "auth/RateLimiter.h"
#include "base/Clock.h"
#include "records/Account.h"
#include "storage/AccountStorage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

class Database;

// Accounts and sessions: sign-up with an e-mailed code, password sign-in, password reset,
// bearer tokens, and the account side of social sign-in. Every method that refuses throws
// HttpError with the status and a message a person can read.
class AuthService : public Authenticator {
public:
    // `log` hears of mail that could not be sent outside a request (standard error without it).
    AuthService(AccountStorage& accounts, Database& database, const AuthSettings& settings,
                Clock now, MailOutbox::Log log = {});

    std::string requireUser(const Request& request) override;
    // The user whose token the request carries, even when that session has been signed out or
    // has expired; none without a well-formed token the server issued.
    std::optional<std::string> sessionOwner(const Request& request);

    // Creates an unverified account (or renews the code of one not yet verified) and mails a
    // verification code.
    // `failureLog` (the request's) hears of a code that could not be sent: the reply does not
    // tell, so that it tells nobody whether an address has an account.
    void signUp(std::string_view fullName, std::string_view email, std::string_view password,
                std::string_view clientAddress, const MailOutbox::Log& failureLog = {});
    AuthSession verifyEmail(std::string_view email, std::string_view code,
                            std::string_view clientAddress);
    void resendVerification(std::string_view email, std::string_view clientAddress,
                            const MailOutbox::Log& failureLog = {});
    AuthSession logIn(std::string_view email, std::string_view password,
                      std::string_view clientAddress);
    // Revokes the request's bearer token.
    void logOut(const Request& request);
    void forgotPassword(std::string_view email, std::string_view clientAddress,
                        const MailOutbox::Log& failureLog = {});
    void resetPassword(std::string_view email, std::string_view code, std::string_view password,
                       std::string_view clientAddress);
    AuthUser currentUser(const Request& request);

    // An identity provider vouched for this e-mail address: the account with that address is
    // signed in (and counts as verified from now on), or a new verified one is created.
    AuthSession signInVerifiedIdentity(std::string_view email, std::string_view name,
                                       std::string_view provider);

    MailOutbox& outbox() { return outbox_; }

private:
    AuthSession issueSession(const UserCredentials& user);
    // The account with the address as typed, in its normal form or the form older accounts
    // were stored in.
    std::optional<UserCredentials> findAccount(std::string_view typed, const std::string& address);
    // Limits the requests that mail an address: per (address, client network) with a doubling
    // delay, and per client network. Throws HttpError 429.
    void throttleRequest(std::string_view action, const std::string& email,
                         std::string_view clientAddress);
    // Checks a mailed code, throttled per (account, client network) and per account; throws
    // HttpError unless it is accepted.
    void checkCode(const std::string& email, EmailCodePurpose purpose, std::string_view code,
                   std::string_view clientAddress);
    void mailCode(const std::string& email, EmailCodePurpose purpose,
                  const MailOutbox::Log& failureLog);
    std::int64_t nowEpoch() const { return epochSeconds(now_()); }

    AccountStorage& accounts_;
    const AuthSettings& settings_;
    Clock now_;
    EmailCodes codes_;
    MailOutbox outbox_;
    std::unique_ptr<MailSender> sender_; // with a relay configured
    RateLimiter limiter_;
    // Verified against when an e-mail is unknown, so that a refusal costs the same time
    // whether or not the account exists.
    std::string decoyHash_;
};

} // namespace rondevo::server
