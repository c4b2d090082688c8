// The vault against the real Secret Service (run through with-keyring.sh).

#include "support/Await.h"
#include "vault/KeychainCredentialStore.h"
#include "vault/SessionVault.h"

#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

namespace {

// A task without a result gives the tests nothing to check, so this returns true once the task has
// finished. If the task throws, the exception leaves through the co_await and true is never
// returned.
QCoro::Task<bool> done(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

} // namespace

class TestSessionVaultKeyring : public QObject {
    Q_OBJECT

private slots:
    void storesReadsAndDeletesInTheSecretService() {
        KeychainCredentialStore store;
        SessionVault vault(store);
        const QString server = QStringLiteral("https://127.0.0.1:8443");
        const AuthSession session{{"u1", "linh@example.com", {{"name", "Linh Nguyễn"}}},
                                  "token-value",
                                  1'900'000'000,
                                  "bearer"};

        const auto missing = await(vault.read(server));
        // There are two layers here: the outer value says the read finished, the inner optional
        // says whether an entry was found. An absent entry is thus a successful read of nothing.
        QVERIFY2(missing.value, missing.apiError ? qPrintable(missing.apiError->message()) : "");
        QVERIFY(!missing.value->has_value());

        QVERIFY(await(done(vault.write(session, server))).value);
        QCOMPARE(await(vault.read(server)).value->value(), session);
        // A longer address that starts with the stored one finds nothing, so entries are not
        // matched by prefix.
        QVERIFY(!await(vault.read(server + "/other")).value->has_value());

        QVERIFY(await(done(vault.remove(server))).value);
        QVERIFY(!await(vault.read(server)).value->has_value());
        QVERIFY(await(done(vault.remove(server))).value); // deleting nothing succeeds
    }
};

QTEST_GUILESS_MAIN(TestSessionVaultKeyring)
#include "tst_sessionvault_keyring.moc"
