#pragma once

#include "records/Account.h"
#include "vault/CredentialStore.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace rondevo {

// The signed-in session, kept in the platform's secure store: one item per server (the account
// is the server's base URL), holding the session's JSON. Every store failure becomes an
// APIError "Unable to access secure session storage (<code>)." with the store's own code.
class SessionVault {
public:
    static inline const QString service = QStringLiteral("com.tessiva.rondevo.native.session");

    explicit SessionVault(CredentialStore& store)
        : store_(store) {}

    // None when nothing is stored; a stored item that does not decode fails with DecodeError.
    QCoro::Task<std::optional<AuthSession>> read(QString server);
    QCoro::Task<> write(AuthSession session, QString server);
    QCoro::Task<> remove(QString server);

private:
    CredentialStore& store_;
};

} // namespace rondevo
