#include "auth/AuthService.h"

#include "auth/ClientNetwork.h"
#include "auth/EmailAddress.h"
#include "auth/PasswordHash.h"
#include "auth/ProfileDefaults.h"
#include "base/Random.h"
#include "domain/InputLimits.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"

#include <cctype>
#include <iostream>

namespace rondevo::server {

namespace {

using namespace std::chrono_literals;

// Wrong passwords per address and client network.
constexpr std::size_t attemptsPerEmail = 10;
// Attempts per client network, whatever the addresses.
constexpr std::size_t attemptsPerAddress = 50;
constexpr std::chrono::seconds limitWindow = 15min;
// Attempts against one account never refuse others outright: past a free allowance they wait a
// delay that doubles with each counted attempt. Per client network: the codes requested (each
// mailed at most once a minute) and the wrong codes sent. Per account, from every network: the
// wrong codes, with the longest delay short enough that the owner, who holds the right code,
// gets through in a minute at worst, and long enough that a million codes stay out of reach.
constexpr std::size_t requestsPerAccountNetwork = 5;
constexpr std::size_t failuresPerAccountNetwork = 10;
constexpr std::size_t failuresPerAccount = 20;
constexpr std::chrono::milliseconds firstDelay = 1s;
constexpr std::chrono::milliseconds longestDelay = 15min;
constexpr std::chrono::milliseconds longestAccountDelay = 1min;

// Shared by the unknown account, the account without a password and the wrong password, so the
// reply does not tell them apart.
constexpr std::string_view invalidLogin = "Invalid email or password";
constexpr std::string_view tooManyAttempts = "Too many attempts. Wait a few minutes and try again.";

// Also used when a code was accepted but its account cannot be found.
constexpr std::string_view invalidCode = "The code is not valid. Check it or request a new one.";

// The size counts bytes, not characters: four two-byte UTF-8 letters already meet the minimum of
// 8.
void requirePasswordLength(std::string_view password) {
    if (password.size() < 8 || password.size() > 72)
        throw HttpError(400, "Password must contain 8 to 72 bytes");
}

// Callers must go on with the returned text, not their input, because accounts are stored and
// looked up under the normalised form.
std::string requireEmail(std::string_view email) {
    std::string normalized = normalizeEmail(email);
    if (!isPlausibleEmail(normalized))
        throw HttpError(400, "Enter a valid email address");
    return normalized;
}

// The casts matter: std::isspace is undefined for negative values, which bytes of UTF-8 letters
// can be where char is signed. Text of nothing but white space comes back empty.
std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// Returns only for an accepted code, so it must stand before any change to the account. Wrong also
// covers an address with no stored code and a code that a concurrent request used up first.
void requireAccepted(CodeCheck check) {
    switch (check) {
    case CodeCheck::Accepted:
        return;
    case CodeCheck::Wrong:
        throw HttpError(400, std::string(invalidCode));
    case CodeCheck::Expired:
        throw HttpError(400, "The code has expired. Request a new one.");
    case CodeCheck::Exhausted:
        throw HttpError(400, "Too many wrong attempts for this code. Request a new one.");
    }
}

// The bearer token of the request: 256 random bits in hexadecimal.
std::string bearerToken(const Request& request) {
    const auto header = request.header("authorization");
    if (!header || header->empty())
        throw HttpError(401, "Sign in required: the request carries no bearer token");
    // The trailing space belongs to the scheme, so the token starts at offset 7.
    constexpr std::string_view scheme = "bearer ";
    // The length test must come first: it keeps std::equal from reading past a short header. Only
    // the request's letters are lowered, so "BEARER " matches as well as "Bearer ".
    if (header->size() <= scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), header->begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        throw HttpError(401, "The Authorization header must read \"Bearer <token>\"");
    const std::string_view token = header->substr(scheme.size());
    // Tokens are the 64 lower-case digits that randomHex(32) yields. Upper-case digits are
    // refused, as they would hash to a different value anyway.
    if (token.size() != 64 || token.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        throw HttpError(401, "The bearer token is malformed");
    return std::string(token);
}

} // namespace

AuthService::AuthService(AccountStorage& accounts, Database& database, const AuthSettings& settings,
                         Clock now, MailOutbox::Log log)
    : accounts_(accounts)
    , settings_(settings)
    , now_(now)
    , codes_(accounts, now, settings.serverSecret)
    , outbox_(settings.outboxFile, settings.refuseMail, now, log)
    , limiter_(database, "sign-in", now, limitWindow)
    , decoyHash_(hashPassword(randomHex(16))) {
    if (!settings.smtp)
        return;
    // The relay is slow next to a request, and may be away: messages leave on a thread of
    // their own, and the reply never waits for them.
    const SmtpTransport transport(*settings.smtp);
    if (!log)
        log = [](std::string_view line) { std::cerr << line << '\n'; };
    sender_ = std::make_unique<MailSender>(
        [transport, now](const MailMessage& message) {
            transport.send(message, SmtpTransport::date(now()));
        },
        std::move(log));
    outbox_.relayTo(
        [sender = sender_.get()](const MailMessage& message) { sender->enqueue(message); });
}

// Looks the session up by the hash of the token, then tells unknown, signed-out and expired
// sessions apart in the message, all with status 401.
std::string AuthService::requireUser(const Request& request) {
    const auto session = accounts_.findSession(sha256Hex(bearerToken(request)));
    if (!session)
        throw HttpError(401, "The session is not valid. Sign in again.");
    if (session->revoked)
        throw HttpError(401, "The session has been signed out. Sign in again.");
    // The expiry second itself is already too late: a session expiring at 1000 works at 999 and is
    // refused at 1000.
    if (nowEpoch() >= session->expiresAtEpoch)
        throw HttpError(401, "The session has expired. Sign in again.");
    return session->userId;
}

// Tells whose token this is, not whether it still grants access; use requireUser to authorise a
// request. Only HttpError, which bearerToken throws for a missing or malformed header, turns into
// no owner; other exceptions pass through.
std::optional<std::string> AuthService::sessionOwner(const Request& request) {
    try {
        const auto session = accounts_.findSession(sha256Hex(bearerToken(request)));
        return session ? std::optional(session->userId) : std::nullopt;
    } catch (const HttpError&) {
        return std::nullopt;
    }
}

// A valid session may still name a user that is no longer found, which is answered like an unknown
// session.
AuthUser AuthService::currentUser(const Request& request) {
    const auto user = accounts_.findUserById(requireUser(request));
    if (!user)
        throw HttpError(401, "The session is not valid. Sign in again.");
    return user->authUser();
}

// requireUser comes first, so signing out with an expired or already revoked token gives 401
// instead of passing silently.
void AuthService::logOut(const Request& request) {
    requireUser(request);
    accounts_.revokeSession(sha256Hex(bearerToken(request)));
}

std::optional<UserCredentials> AuthService::findAccount(std::string_view typed,
                                                        const std::string& address) {
    if (auto user = accounts_.findUserByEmail(address))
        return user;
    // Accounts made before addresses were normalised keep the form they were stored in.
    const std::string legacy = legacyFoldedEmail(typed);
    if (legacy != address)
        return accounts_.findUserByEmail(legacy);
    return std::nullopt;
}

void AuthService::signUp(std::string_view fullName, std::string_view email,
                         std::string_view password, std::string_view clientAddress,
                         const MailOutbox::Log& failureLog) {
    const std::string name = trimmed(fullName);
    requireText(name, "Full name", limits::personName);
    const std::string address = requireEmail(email);
    requirePasswordLength(password);
    throttleRequest("signup", address, clientAddress);

    // Every branch does the same work, one password check and one hash (most of a sign-up's
    // time), so that the time does not tell whether the address has an account or is verified.
    const std::string network = clientNetwork(clientAddress);
    if (const auto existing = findAccount(email, address)) {
        if (existing->emailVerified) {
            // Answer as for a new account, so sign-up does not reveal who is registered; the
            // owner learns of the attempt by mail (once a window, however many attempts).
            verifyPassword(decoyHash_, password);
            hashPassword(password);
            if (limiter_.allow({{"notice\n" + existing->email, 1}}))
                outbox_.deliver({.to = existing->email,
                                 .subject = "Someone tried to sign up with your e-mail address",
                                 .text = "You already have a Rondevo account. Sign in, or reset "
                                         "your password if you forgot it.",
                                 .code = "",
                                 .purpose = "notice",
                                 .time = ""},
                                failureLog);
            return;
        }
        // Not verified yet: whoever proves the mailbox next owns the account. Two sign-ups
        // with different passwords cannot both be its owner's, and the code proves the mailbox,
        // not which of them typed the password: the account then gets a password nobody knows,
        // so that verifying signs its owner in while a stranger's password opens nothing; the
        // owner chooses one with forgot-password.
        const bool samePassword = existing->passwordHash
                                      ? verifyPassword(*existing->passwordHash, password)
                                      : (verifyPassword(decoyHash_, password), false);
        const std::string unknown = randomHex(32);
        const std::string_view kept =
            samePassword || !existing->passwordHash ? password : std::string_view(unknown);
        accounts_.setPasswordHash(existing->id, hashPassword(kept));
        if (codes_.mayReissue(existing->email, EmailCodePurpose::Verify, network, limiter_))
            mailCode(existing->email, EmailCodePurpose::Verify, failureLog);
        return;
    }
    verifyPassword(decoyHash_, password);
    NewUser user;
    user.id = newId();
    user.email = address;
    user.passwordHash = hashPassword(password);
    user.name = name;
    user.initials = initialsOf(name);
    user.color = colorFor(user.id);
    user.userMetadata = {{"full_name", name}};
    user.createdAt = formatTimestamp(now_());
    // A concurrent sign-up for the same address made it first: it mails the code.
    if (accounts_.createUser(user))
        mailCode(address, EmailCodePurpose::Verify, failureLog);
}

AuthSession AuthService::verifyEmail(std::string_view email, std::string_view code,
                                     std::string_view clientAddress) {
    const std::string address = normalizeEmail(email);
    const auto user = findAccount(email, address);
    const std::string key = user ? user->email : address;
    checkCode(key, EmailCodePurpose::Verify, code, clientAddress);
    if (!user)
        throw HttpError(400, std::string(invalidCode));
    accounts_.markEmailVerified(user->id);
    return issueSession(*user);
}

void AuthService::resendVerification(std::string_view email, std::string_view clientAddress,
                                     const MailOutbox::Log& failureLog) {
    const std::string address = normalizeEmail(email);
    throttleRequest("resend", address, clientAddress);
    const auto user = findAccount(email, address);
    // Whatever the account's state, and whether or not the mail goes out, the answer is the
    // same: existence stays private.
    if (user && !user->emailVerified &&
        codes_.mayReissue(user->email, EmailCodePurpose::Verify, clientNetwork(clientAddress),
                          limiter_))
        mailCode(user->email, EmailCodePurpose::Verify, failureLog);
}

AuthSession AuthService::logIn(std::string_view email, std::string_view password,
                               std::string_view clientAddress) {
    const std::string address = normalizeEmail(email);
    // Wrong passwords are counted per address *and client network*, so that guesses from
    // elsewhere cannot lock the owner out, and per client network; only failures count.
    const std::string byEmail = "login\nemail\n" + address + "\n" + clientNetwork(clientAddress);
    const std::string byClient = "login\nclient\n" + clientNetwork(clientAddress);
    if (!limiter_.permits({{byEmail, attemptsPerEmail}, {byClient, attemptsPerAddress}}))
        throw HttpError(429, std::string(tooManyAttempts));
    const auto refuse = [&] {
        limiter_.record({byEmail, byClient});
        return HttpError(401, std::string(invalidLogin));
    };
    const auto user = findAccount(email, address);
    if (!user || !user->passwordHash) {
        verifyPassword(decoyHash_, password);
        throw refuse();
    }
    if (!verifyPassword(*user->passwordHash, password))
        throw refuse();
    if (!user->emailVerified)
        throw HttpError(403, "Verify your email address before signing in: enter the code we "
                             "sent you, or request a new one.");
    return issueSession(*user);
}

void AuthService::forgotPassword(std::string_view email, std::string_view clientAddress,
                                 const MailOutbox::Log& failureLog) {
    const std::string address = normalizeEmail(email);
    throttleRequest("forgot", address, clientAddress);
    const auto user = findAccount(email, address);
    if (user && codes_.mayReissue(user->email, EmailCodePurpose::Reset,
                                  clientNetwork(clientAddress), limiter_))
        mailCode(user->email, EmailCodePurpose::Reset, failureLog);
}

void AuthService::resetPassword(std::string_view email, std::string_view code,
                                std::string_view password, std::string_view clientAddress) {
    const std::string address = normalizeEmail(email);
    requirePasswordLength(password);
    const auto user = findAccount(email, address);
    const std::string key = user ? user->email : address;
    checkCode(key, EmailCodePurpose::Reset, code, clientAddress);
    if (!user)
        throw HttpError(400, std::string(invalidCode));
    accounts_.setPasswordHash(user->id, hashPassword(password));
    // The code proved the mailbox; sessions opened with the old password end.
    accounts_.markEmailVerified(user->id);
    accounts_.revokeSessionsOf(user->id);
}

AuthSession AuthService::signInVerifiedIdentity(std::string_view email, std::string_view name,
                                                std::string_view provider) {
    const std::string address = requireEmail(email);
    if (const auto existing = findAccount(email, address)) {
        accounts_.markEmailVerified(existing->id);
        return issueSession(*existing);
    }
    std::string displayName = trimmed(name);
    // A name the provider (or the app) gives that the profile could not hold gives way to the
    // address's local part, as a missing one does.
    try {
        requireText(displayName, "Name", limits::personName);
    } catch (const HttpError&) {
        displayName = address.substr(0, address.find('@'));
    }
    NewUser user;
    user.id = newId();
    user.email = address;
    user.emailVerified = true;
    user.name = displayName;
    user.initials = initialsOf(displayName);
    user.color = colorFor(user.id);
    user.userMetadata = {{"full_name", displayName}, {"provider", std::string(provider)}};
    user.createdAt = formatTimestamp(now_());
    if (!accounts_.createUser(user)) // created meanwhile by a concurrent sign-in
        return signInVerifiedIdentity(address, displayName, provider);
    return issueSession(*accounts_.findUserById(user.id));
}

AuthSession AuthService::issueSession(const UserCredentials& user) {
    const std::string token = randomHex(32);
    const std::int64_t expires = nowEpoch() + settings_.sessionLifetime.count();
    accounts_.storeSession(sha256Hex(token), user.id, expires, formatTimestamp(now_()));
    return AuthSession{user.authUser(), token, expires, "bearer"};
}

void AuthService::throttleRequest(std::string_view action, const std::string& email,
                                  std::string_view clientAddress) {
    const std::string network = clientNetwork(clientAddress);
    const std::string prefix = std::string(action) + "\n";
    const std::string byClient = prefix + "client\n" + network;
    const std::string byAccountNetwork = prefix + "email\n" + email + "\n" + network;
    if (limiter_.wait({{byAccountNetwork, requestsPerAccountNetwork, firstDelay, longestDelay}})
            .count() > 0)
        throw HttpError(429, std::string(tooManyAttempts));
    if (!limiter_.allow({{byClient, attemptsPerAddress}}))
        throw HttpError(429, std::string(tooManyAttempts));
    limiter_.record({byAccountNetwork});
}

void AuthService::checkCode(const std::string& email, EmailCodePurpose purpose,
                            std::string_view code, std::string_view clientAddress) {
    const std::string network = clientNetwork(clientAddress);
    const std::string prefix = purpose == EmailCodePurpose::Verify ? "verify\n" : "reset\n";
    const std::string byClient = prefix + "client\n" + network;
    const std::string byAccountNetwork = prefix + "email\n" + email + "\n" + network;
    const std::string byAccount = prefix + "email\n" + email;
    if (limiter_
            .wait({{byAccountNetwork, failuresPerAccountNetwork, firstDelay, longestDelay},
                   {byAccount, failuresPerAccount, firstDelay, longestAccountDelay}})
            .count() > 0)
        throw HttpError(429, std::string(tooManyAttempts));
    if (!limiter_.allow({{byClient, attemptsPerAddress}}))
        throw HttpError(429, std::string(tooManyAttempts));
    const CodeCheck check = codes_.check(email, purpose, code, network, limiter_);
    if (check == CodeCheck::Wrong)
        limiter_.record({byAccountNetwork, byAccount});
    else if (check == CodeCheck::Exhausted)
        limiter_.record({byAccountNetwork});
    requireAccepted(check);
}

void AuthService::mailCode(const std::string& email, EmailCodePurpose purpose,
                           const MailOutbox::Log& failureLog) {
    const std::string code = codes_.issue(email, purpose);
    const bool verify = purpose == EmailCodePurpose::Verify;
    // A failed send is logged and retried by the outbox; the reply stays the same, so that it
    // tells nobody whether this address has an account.
    outbox_.deliver(
        {.to = email,
         .subject = verify ? "Your Rondevo verification code" : "Reset your Rondevo password",
         .text = (verify ? "Enter this code to verify your e-mail address: "
                         : "Enter this code to choose a new password: ") +
                 code + ". It is valid for 15 minutes.",
         .code = code,
         .purpose = verify ? "verify" : "reset",
         .time = ""},
        failureLog);
}

} // namespace rondevo::server
