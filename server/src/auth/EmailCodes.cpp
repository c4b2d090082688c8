#include "auth/EmailCodes.h"

#include "app/Random.h"
#include "auth/SecretCompare.h"

namespace rondevo::server {

namespace {

// The address and purpose go into the hash so that a code can only ever answer the question
// it was sent for.
std::string codeHash(const std::string& email, EmailCodePurpose purpose, std::string_view code) {
    const std::string purposeName = purpose == EmailCodePurpose::Verify ? "verify" : "reset";
    return sha256Hex(purposeName + "\n" + email + "\n" + std::string(code));
}

} // namespace

std::string EmailCodes::issue(const std::string& email, EmailCodePurpose purpose) {
    std::string code = randomDigits(6);
    const auto expires = epochSeconds(now_()) + std::chrono::seconds(lifetime).count();
    accounts_.storeEmailCode(email, purpose, codeHash(email, purpose, code), expires);
    return code;
}

CodeCheck EmailCodes::check(const std::string& email, EmailCodePurpose purpose,
                            std::string_view code) {
    const auto stored = accounts_.findEmailCode(email, purpose);
    if (!stored)
        return CodeCheck::Wrong;
    if (epochSeconds(now_()) >= stored->expiresAtEpoch)
        return CodeCheck::Expired;
    if (accounts_.countEmailCodeAttempt(email, purpose) > maxAttempts)
        return CodeCheck::Exhausted;
    if (!secretsEqual(stored->codeHash, codeHash(email, purpose, code)))
        return CodeCheck::Wrong;
    return accounts_.deleteEmailCode(email, purpose) ? CodeCheck::Accepted : CodeCheck::Wrong;
}

} // namespace rondevo::server
