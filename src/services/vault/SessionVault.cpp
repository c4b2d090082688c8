/*
 * Stores a session as JSON bytes under the fixed service name and the server's address, and reads
 * it back. Each operation wraps its credential store call, so that callers see an APIError instead
 * of a CredentialStoreFailure.
 */
#include "vault/SessionVault.h"

#include "api/APIError.h"

#include <QCoreApplication>

namespace rondevo {

namespace {

// Puts the store's code into the text: code 5 ends the message with "(5)."
APIError storageError(const CredentialStoreFailure& failure) {
    return APIError(
        0, QCoreApplication::translate("Messages", "Unable to access secure session storage (%1).")
               .arg(failure.code()));
}

} // namespace

QCoro::Task<std::optional<AuthSession>> SessionVault::read(QString server) {
    std::optional<QByteArray> secret;
    try {
        secret = co_await store_.read(service, server);
    } catch (const CredentialStoreFailure& failure) {
        throw storageError(failure);
    }
    if (!secret)
        co_return std::nullopt;
    // Decoded outside the try block, so a damaged item is not reported as a storage failure.
    co_return AuthSession::fromJson(std::string_view(secret->constData(), secret->size()));
}

QCoro::Task<> SessionVault::write(AuthSession session, QString server) {
    try {
        co_await store_.write(service, server, QByteArray::fromStdString(session.toJson()));
    } catch (const CredentialStoreFailure& failure) {
        throw storageError(failure);
    }
}

QCoro::Task<> SessionVault::remove(QString server) {
    try {
        co_await store_.remove(service, server);
    } catch (const CredentialStoreFailure& failure) {
        throw storageError(failure);
    }
}

} // namespace rondevo
