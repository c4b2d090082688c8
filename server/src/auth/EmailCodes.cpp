#include "auth/EmailCodes.h"

#include "auth/SecretCompare.h"
#include "base/Random.h"

namespace rondevo::server {

// A code is six digits: an unkeyed hash of it is undone by trying all million. Keyed with the
// server's secret, the stored hash says nothing without the key. The address and purpose go in
// too, so that a code can only ever answer the question it was sent for.
std::string EmailCodes::codeHash(const std::string& email, EmailCodePurpose purpose,
                                 std::string_view code) const {
    const std::string purposeName = purpose == EmailCodePurpose::Verify ? "verify" : "reset";
    return hmacSha256Hex(secret_, purposeName + "\n" + email + "\n" + std::string(code));
}

std::string EmailCodes::issue(const std::string& email, EmailCodePurpose purpose) {
    std::string code = randomDigits(6);
    const auto expires = epochSeconds(now_()) + std::chrono::seconds(lifetime).count();
    accounts_.storeEmailCode(email, purpose, codeHash(email, purpose, code), expires);
    return code;
}

// Keyed by the code's own hash, so that a new code starts with no wrong guesses.
std::string EmailCodes::guessKey(const StoredEmailCode& stored, std::string_view network) {
    return "code guess\n" + stored.codeHash + "\n" + std::string(network);
}

bool EmailCodes::mayReissue(const std::string& email, EmailCodePurpose purpose,
                            std::string_view network, RateLimiter& attempts) {
    const auto stored = accounts_.findEmailCode(email, purpose);
    if (!stored)
        return true;
    const std::int64_t now = epochSeconds(now_());
    const std::int64_t issuedAt = stored->expiresAtEpoch - std::chrono::seconds(lifetime).count();
    return now >= stored->expiresAtEpoch ||
           now >= issuedAt + std::chrono::seconds(reissueInterval).count() ||
           attempts.counted(guessKey(*stored, network)) >= static_cast<std::size_t>(maxAttempts);
}

CodeCheck EmailCodes::check(const std::string& email, EmailCodePurpose purpose,
                            std::string_view code, std::string_view network,
                            RateLimiter& attempts) {
    const auto stored = accounts_.findEmailCode(email, purpose);
    if (!stored)
        return CodeCheck::Wrong;
    if (epochSeconds(now_()) >= stored->expiresAtEpoch)
        return CodeCheck::Expired;
    const std::string guesses = guessKey(*stored, network);
    if (attempts.counted(guesses) >= static_cast<std::size_t>(maxAttempts))
        return CodeCheck::Exhausted;
    if (!secretsEqual(stored->codeHash, codeHash(email, purpose, code))) {
        attempts.record({guesses});
        return CodeCheck::Wrong;
    }
    return accounts_.deleteEmailCode(email, purpose) ? CodeCheck::Accepted : CodeCheck::Wrong;
}

} // namespace rondevo::server
