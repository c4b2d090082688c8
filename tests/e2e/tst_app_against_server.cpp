#include "shell/AppAssembly.h"
#include "support/RunningServer.h"
#include "tour/ScreenDriver.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;

namespace {

// The app's window against a fresh server of its own. Members go in reverse order: the
// window before the server its store talks to.
struct AppOnServer {
    test::RunningServer server;
    std::unique_ptr<AppAssembly> app;
    std::unique_ptr<ScreenDriver> screen;

    AppOnServer() {
        if (server.baseUrl.isEmpty())
            return;
        qputenv("RONDEVO_API_URL", server.baseUrl.toUtf8());
        qputenv("RONDEVO_CA_FILE", server.caFile.toUtf8());
        app = std::make_unique<AppAssembly>();
        if (app->load())
            screen = std::make_unique<ScreenDriver>(
                qobject_cast<QQuickWindow*>(app->engine().rootObjects().value(0)));
    }
    bool started() const { return screen && screen->window(); }
};

} // namespace

// The whole app, as a new user meets it, against the real server: the window, its screens and
// their controls, the real store and the real keyring (the test runs in a scratch one).
class TestAppAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void signUpVerifySignOutResetSignIn() {
        AppOnServer on;
        QVERIFY(on.started());
        AppAssembly& app = *on.app;
        ScreenDriver& screen = *on.screen;
        const test::RunningServer& server = on.server;
        const QString email =
            "lan-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";
        QNetworkAccessManager network;
        const auto modeIs = [&](const char* identifier) {
            return [&screen, identifier] { return screen.find(identifier) != nullptr; };
        };

        // A new account, verified with the mailed code, lands on the tabs.
        QVERIFY(screen.waitFor("auth.submit"));
        QVERIFY(screen.click("auth.signup"));
        QVERIFY(screen.waitUntil(modeIs("auth.name")));
        QVERIFY(screen.type("auth.name", "Lan Pham"));
        QVERIFY(screen.type("auth.email", email));
        QVERIFY(screen.type("auth.password", "first-password"));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitUntil(modeIs("auth.code")));
        QVERIFY(!screen.find("auth.name"));
        const QString signupCode = test::mailedCode(network, server.baseUrl, email);
        QVERIFY(!signupCode.isEmpty());
        QVERIFY(screen.type("auth.code", signupCode));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitFor("tabs.bar"));
        QVERIFY(app.store().signedIn());

        // Signing out asks first, then shows the sign-in screen.
        QVERIFY(screen.click("tabs.profile"));
        QVERIFY(screen.click("profile.logout"));
        QVERIFY(screen.click("root.signout.confirm"));
        QVERIFY(screen.waitFor("auth.submit"));
        QVERIFY(screen.waitUntil([&] { return !screen.find("root.signout.confirm"); }));
        QVERIFY(!app.store().signedIn());

        // A reset code by mail, a new password, and signing in with it.
        QVERIFY(screen.click("auth.forgot"));
        QVERIFY(screen.waitUntil([&] { return !screen.find("auth.password"); }));
        QVERIFY(screen.type("auth.email", email));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitUntil(modeIs("auth.code")));
        QVERIFY(screen.waitUntil(modeIs("auth.password")));
        const QString resetCode = test::mailedCode(network, server.baseUrl, email);
        QVERIFY(!resetCode.isEmpty() && resetCode != signupCode);
        QVERIFY(screen.type("auth.code", resetCode));
        QVERIFY(screen.type("auth.password", "second-password"));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitFor("auth.notice"));
        QVERIFY(screen.find("auth.forgot"));
        QVERIFY(screen.type("auth.password", "second-password"));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitFor("tabs.bar"));
        QVERIFY(app.store().error().isEmpty());
    }

    // A refused sign-in shows the server's message in an alert, which Enter and Escape close
    // as the OK button does, also once Tab has moved the keyboard to that button.
    void theAlertAnswersTheKeyboard() {
        AppOnServer on;
        QVERIFY(on.started());
        AppAssembly& app = *on.app;
        ScreenDriver& screen = *on.screen;
        QVERIFY(screen.waitFor("auth.submit"));
        QVERIFY(screen.type("auth.email", "nobody@rondevo.test"));
        QVERIFY(screen.type("auth.password", "not-a-password"));
        for (const bool onOk : {false, true}) {
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QVERIFY(screen.click("auth.submit"));
                QVERIFY(screen.waitFor("root.alert.message"));
                if (onOk) {
                    screen.key(Qt::Key_Tab);
                    QVERIFY(screen.waitUntil([&] {
                        QQuickItem* ok = screen.find("root.alert.ok");
                        return ok && ok->hasActiveFocus();
                    }));
                }
                screen.key(key);
                QVERIFY2(screen.waitUntil([&] { return !screen.find("root.alert.message"); }),
                         qPrintable(QString("key %1 left the alert open").arg(key)));
                QVERIFY(app.store().error().isEmpty());
            }
        }
    }
};

QTEST_MAIN(TestAppAgainstServer)
#include "tst_app_against_server.moc"
