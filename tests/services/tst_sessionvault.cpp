/*
 * Checks that SessionVault keeps one session per server address in a credential store and how it
 * reports trouble. An in-memory store stands behind the vault, so tests can look at the raw item,
 * plant a broken one, or make one kind of operation fail with a chosen code. Vault calls are
 * coroutines, which the helpers run to their end. A failing store gives an API error, while an
 * item that cannot be read back gives a DecodeError.
 */
#include "json/DecodeError.h"
#include "support/Await.h"
#include "vault/MemoryCredentialStore.h"
#include "vault/SessionVault.h"

#include <QtTest>

using namespace rondevo;
using Operation = MemoryCredentialStore::Operation;

// Needed for carrying the enum through the test data table as a QVariant.
Q_DECLARE_METATYPE(Operation)

namespace {

const QString server = QStringLiteral("https://api.rondevo.test");

// Sessions differ only in their token, so comparing two of them tells which write was the last.
AuthSession session(const std::string& token) {
    return {{"u1", "linh@example.com", {{"provider", "email"}}}, token, 1'900'000'000, "bearer"};
}

// Runs a vault call to its end; the message of the APIError it failed with, if any.
template <class T>
std::optional<QString> failure(QCoro::Task<T> task) {
    const auto outcome = rondevo::test::await(std::move(task));
    return outcome.apiError ? std::optional(outcome.apiError->message()) : std::nullopt;
}

// Gives a task without a result the value true, so that the outcome has something to show for
// success. Exceptions pass through co_await unchanged. The task is taken by value, so the
// coroutine owns it while it waits.
QCoro::Task<bool> done(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

} // namespace

class TestSessionVault : public QObject {
    Q_OBJECT

private slots:
    void keepsOneSessionPerServer() {
        MemoryCredentialStore store;
        SessionVault vault(store);
        // Two layers: the outer value says the read succeeded, the inner optional says that
        // nothing is stored. A missing session is not an error.
        QVERIFY(!rondevo::test::await(vault.read(server)).value->has_value());

        QVERIFY(rondevo::test::await(done(vault.write(session("first"), server))).value);
        QVERIFY(rondevo::test::await(done(vault.write(session("second"), server))).value);
        // The address with "/x" is a key of its own. Keys are matched whole, so neither writing
        // nor removing one touches the other.
        QVERIFY(rondevo::test::await(done(vault.write(session("other"), server + "/x"))).value);

        QCOMPARE(rondevo::test::await(vault.read(server)).value->value(), session("second"));
        // Reads past the vault to show that the item is the session's JSON, filed under the
        // vault's service name and the server address.
        const auto stored = store.item(SessionVault::service, server);
        QCOMPARE(AuthSession::fromJson(stored->toStdString()), session("second"));

        QVERIFY(rondevo::test::await(done(vault.remove(server))).value);
        QVERIFY(!store.item(SessionVault::service, server));
        QVERIFY(store.item(SessionVault::service, server + "/x"));
        QVERIFY(rondevo::test::await(done(vault.remove(server))).value); // already gone: fine
    }

    void storeFailuresCarryTheStoreCode_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("read, no backend")
            << Operation::Read << 5 << "Unable to access secure session storage (5).";
        QTest::newRow("write, denied")
            << Operation::Write << 4 << "Unable to access secure session storage (4).";
        // The code goes into the message as it stands, with its minus sign.
        QTest::newRow("remove, negative code")
            << Operation::Remove << -25300 << "Unable to access secure session storage (-25300).";
    }

    void storeFailuresCarryTheStoreCode() {
        QFETCH(Operation, operation);
        QFETCH(int, code);
        QFETCH(QString, message);
        MemoryCredentialStore store;
        // Only the chosen operation is made to fail, so the switch below has to call the vault
        // method that uses it.
        store.setFailure(operation, code);
        SessionVault vault(store);

        std::optional<QString> error;
        switch (operation) {
        case Operation::Read:
            error = failure(vault.read(server));
            break;
        case Operation::Write:
            error = failure(done(vault.write(session("t"), server)));
            break;
        case Operation::Remove:
            error = failure(done(vault.remove(server)));
            break;
        }
        QCOMPARE(error, std::optional(message));
        // The message may reach the user, so it must hold nothing of the session: neither the
        // token type "bearer" nor the word "token", joined here from two pieces.
        QVERIFY(!error->contains("bearer") && !error->contains('t' + QString("oken")));
    }

    void unreadableItemIsADecodeFailure() {
        MemoryCredentialStore store;
        // Valid JSON, but without a token or the other session fields, so parsing succeeds and
        // decoding has to fail.
        store.setItem(SessionVault::service, server, R"({"user":{"id":"u1"}})");
        SessionVault vault(store);
        bool decodeFailed = false;
        // The exception is caught inside the coroutine, so the test can check for its exact type.
        // The lambda lives until waitFor() returns, which keeps its references valid.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await vault.read(server);
            } catch (const DecodeError&) {
                decodeFailed = true;
            }
        }());
        QVERIFY(decodeFailed);
    }
};

QTEST_GUILESS_MAIN(TestSessionVault)
#include "tst_sessionvault.moc"
