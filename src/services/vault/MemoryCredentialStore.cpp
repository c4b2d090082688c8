/*
 * Serves items from a map keyed by the (service, account) pair, after checking failures_ for a
 * scripted error. Only the coroutine methods make that check; item() and setItem() go straight to
 * the map, so a test can prepare and inspect the contents while failures are set.
 */
#include "vault/MemoryCredentialStore.h"

namespace rondevo {

// Throws inside the calling coroutine, so the error surfaces when the task is awaited and not from
// the call itself.
void MemoryCredentialStore::failIfAsked(Operation operation) const {
    if (failures_.contains(operation))
        throw CredentialStoreFailure(failures_.value(operation));
}

QCoro::Task<std::optional<QByteArray>> MemoryCredentialStore::read(QString service,
                                                                   QString account) {
    failIfAsked(Operation::Read);
    co_return item(service, account);
}

QCoro::Task<> MemoryCredentialStore::write(QString service, QString account, QByteArray secret) {
    // Checked before the insert, so a failed write leaves the earlier secret in place.
    failIfAsked(Operation::Write);
    items_.insert({service, account}, secret);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString service, QString account) {
    failIfAsked(Operation::Remove);
    items_.remove({service, account});
    co_return;
}

void MemoryCredentialStore::setFailure(Operation operation, std::optional<int> code) {
    if (code)
        failures_.insert(operation, *code);
    else
        failures_.remove(operation);
}

std::optional<QByteArray> MemoryCredentialStore::item(const QString& service,
                                                      const QString& account) const {
    const auto found = items_.constFind({service, account});
    return found == items_.constEnd() ? std::nullopt : std::optional(*found);
}

void MemoryCredentialStore::setItem(const QString& service, const QString& account,
                                    const QByteArray& secret) {
    items_.insert({service, account}, secret);
}

} // namespace rondevo
