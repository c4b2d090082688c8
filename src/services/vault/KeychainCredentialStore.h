#pragma once

#include "vault/CredentialStore.h"

namespace rondevo {

// The desktop's secure store through QtKeychain: the Secret Service on Linux, the Keychain on
// Apple systems, the Credential Manager on Windows. Failure codes are QtKeychain's.
class KeychainCredentialStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) override;
    QCoro::Task<> write(QString service, QString account, QByteArray secret) override;
    QCoro::Task<> remove(QString service, QString account) override;
};

} // namespace rondevo
