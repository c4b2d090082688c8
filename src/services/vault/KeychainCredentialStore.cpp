/*
 * Runs each operation as one QtKeychain job held in the caller's coroutine frame: set the key,
 * await run(), then turn the error into a result or a CredentialStoreFailure.
 */
#include "vault/KeychainCredentialStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace rondevo {

namespace {

// Starts the job and waits for it on the event loop.
QCoro::Task<QKeychain::Error> run(QKeychain::Job& job) {
    // The job is a local variable of the awaiting coroutine, so QtKeychain must not delete it by
    // itself when it finishes; error() and binaryData() are also read after that signal.
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

} // namespace

QCoro::Task<std::optional<QByteArray>> KeychainCredentialStore::read(QString service,
                                                                     QString account) {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = co_await run(job);
    // A missing item is an ordinary answer here, not a failure.
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        throw CredentialStoreFailure(error);
    co_return job.binaryData();
}

QCoro::Task<> KeychainCredentialStore::write(QString service, QString account, QByteArray secret) {
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(secret);
    const QKeychain::Error error = co_await run(job);
    if (error != QKeychain::NoError)
        throw CredentialStoreFailure(error);
}

QCoro::Task<> KeychainCredentialStore::remove(QString service, QString account) {
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = co_await run(job);
    // EntryNotFound passes as success, so a repeated remove() does not throw.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw CredentialStoreFailure(error);
}

} // namespace rondevo
