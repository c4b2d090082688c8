/*
 * Drives the desktop sign-in sheets with a recording browser and a scripted HTTPS server, from
 * opening a page to the outcome handed to the completion. A web sheet goes straight to the browser
 * and then waits for deliverCallback(); an Apple sheet first asks the server whether its page is
 * available and opens it after a good answer. Callbacks are fed in as text, so no real browser
 * takes part. Browser and Recorder lend their `this` to the sheets, so they must live for as long
 * as a sheet may still call them.
 */
#include "api/APIClient.h"
#include "social/DesktopSignInSheets.h"
#include "social/SignInSheetError.h"
#include "support/ScriptedHttpsServer.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using rondevo::test::ScriptedHttpsServer;
using rondevo::test::ScriptedReply;

// The test tables carry these types through QMetaType, which has to know them before addColumn and
// QFETCH use them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The browser as the sheets see it: it remembers what it was asked to open.
struct Browser {
    QList<QUrl> opened;
    // What the opener reports back; false plays a desktop where no browser could be started.
    bool works = true;

    DesktopSignInSheets::BrowserOpener opener() {
        // Captures this Browser by pointer, so each test declares the Browser before the sheets
        // and it is destroyed after them.
        return [this](const QUrl& url) {
            opened.append(url);
            return works;
        };
    }
};

// Turns an outcome's error into one comparable line, such as "web 1: The sign-in was cancelled.",
// so that domain, code and message are checked together.
QString describe(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("no error");
    // An exception_ptr can be read only by rethrowing it. Handlers are tried in order, so the
    // general std::exception one has to stay last.
    try {
        std::rethrow_exception(error);
    } catch (const SignInSheetError& e) {
        const bool web = e.domain() == SignInSheetError::Domain::WebAuthentication;
        return QStringLiteral("%1 %2: %3")
            .arg(QString(web ? "web" : "apple"))
            .arg(e.code())
            .arg(e.message());
    } catch (const APIError& e) {
        return QStringLiteral("APIError %1: %2").arg(e.status()).arg(e.message());
    } catch (const std::exception& e) {
        return QStringLiteral("other: %1").arg(e.what());
    }
}

// Keeps every outcome instead of the last one, so a completion called twice shows up as a size of
// 2.
template <class Outcome>
struct Recorder {
    QList<Outcome> outcomes;
    std::function<void(Outcome)> completion() {
        return [this](Outcome outcome) { outcomes.append(std::move(outcome)); };
    }
};

// The state holds + / = and &, which have a meaning of their own in a query; it reaches the page
// whole only if they are escaped.
const AppleIDRequest appleRequest{
    {AppleIDScope::FullName, AppleIDScope::Email}, "challenge+/=&1", QString(64, 'a')};

} // namespace

class TestDesktopSignInSheets : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

private slots:
    // Qt Test runs this once before the first test, ahead of the HTTPS requests the Apple tests
    // make.
    void initTestCase() { ScriptedHttpsServer::trustTestCa(); }

    void webSheetEndsAtACallbackOfItsScheme() {
        Browser browser;
        DesktopSignInSheets sheets(browser.opener());
        QSignalSpy waiting(&sheets, &DesktopSignInSheets::waitingChanged);
        Recorder<WebSheetOutcome> web;
        const QUrl start("https://127.0.0.1:8443/api/auth/google?platform=ios&app_challenge=x");

        QVERIFY(sheets.openWebSheet(start, "com.tessiva.rondevo", web.completion()));
        QCOMPARE(browser.opened, QList<QUrl>{start});
        QVERIFY(sheets.waiting());
        // A URL of another scheme is turned down and leaves the sheet waiting, so the right
        // callback can still end it.
        QVERIFY(!sheets.deliverCallback("https://example.com/#code=x"));
        QVERIFY(web.outcomes.isEmpty());

        const QString callback("com.tessiva.rondevo://auth/callback#code=abc");
        QVERIFY(sheets.deliverCallback(callback));
        QCOMPARE(web.outcomes.size(), 1);
        QCOMPARE(web.outcomes.first().callbackURL, std::optional(callback));
        QVERIFY(!web.outcomes.first().error);
        QVERIFY(!sheets.waiting());
        // One change when the sheet opened and one when the callback ended it; the refused URL in
        // between caused none.
        QCOMPARE(waiting.size(), 2);
        QVERIFY(!sheets.deliverCallback(callback)); // nobody waits any more
        QCOMPARE(web.outcomes.size(), 1);
    }

    // Rows: a URL of the app's scheme in any case; the web sheet ends with the very text, for
    // the sign-in to judge as written, and it never reads as the Apple sheet's callback.
    void webSheetIsHandedTheCallbackAsWritten_data() {
        // %61 is an escaped "a", so %61uth equals "auth" once decoded. A callback passed through
        // URL normalisation would come out changed in such rows and fail the comparison.
        QTest::addColumn<QString>("callback");
        QTest::newRow("host in capitals") << "com.tessiva.rondevo://AUTH/callback#code=x";
        QTest::newRow("scheme in capitals") << "COM.TESSIVA.RONDEVO://auth/callback#code=x";
        QTest::newRow("escaped host") << "com.tessiva.rondevo://%61uth/callback#code=x";
        QTest::newRow("Apple path in capitals") << "com.tessiva.rondevo://auth/APPLE#state=s";
        QTest::newRow("Apple host escaped") << "com.tessiva.rondevo://%61uth/apple#state=s";
    }
    void webSheetIsHandedTheCallbackAsWritten() {
        QFETCH(QString, callback);
        ScriptedHttpsServer server;
        server.enqueue({200, R"({"ok":true})"});
        Browser browser;
        Recorder<WebSheetOutcome> web;
        Recorder<AppleSheetOutcome> apple; // hears the cancel of the Apple sheet at the end
        // Declared after the recorders and so destroyed before them: the Apple sheet is still
        // waiting at the end, and its cancel calls into `apple`.
        DesktopSignInSheets sheets(browser.opener());
        sheets.performAppleRequest(appleRequest, APIClient(server.baseUrl(), &network),
                                   apple.completion());
        // The page opens only after the server has answered, which needs the event loop; until
        // then the Apple sheet would take no callback and the rows would prove nothing.
        QTRY_COMPARE(browser.opened.size(), 1); // the Apple page is open and waits too
        QVERIFY(sheets.openWebSheet(QUrl("https://a/"), "com.tessiva.rondevo", web.completion()));

        QVERIFY(sheets.deliverCallback(callback));
        QCOMPARE(web.outcomes.size(), 1);
        QCOMPARE(web.outcomes.first().callbackURL, std::optional(callback));
        QVERIFY(apple.outcomes.isEmpty());
    }

    void replacedOrCancelledSheetsEndAsTheCancel() {
        Browser browser;
        DesktopSignInSheets sheets(browser.opener());
        Recorder<WebSheetOutcome> first;
        Recorder<WebSheetOutcome> second;
        Recorder<AppleSheetOutcome> apple;
        ScriptedHttpsServer server;
        server.enqueue(ScriptedReply::hanging());

        QVERIFY(sheets.openWebSheet(QUrl("https://a/"), "com.tessiva.rondevo", first.completion()));
        // Opening a second web sheet ends the first inside the call: its outcome is there with no
        // event loop run in between.
        QVERIFY(
            sheets.openWebSheet(QUrl("https://b/"), "com.tessiva.rondevo", second.completion()));
        QCOMPARE(first.outcomes.size(), 1);
        QCOMPARE(describe(first.outcomes.first().error),
                 QString("web 1: The sign-in was cancelled."));
        QVERIFY(second.outcomes.isEmpty());
        sheets.performAppleRequest(appleRequest, APIClient(server.baseUrl(), &network),
                                   apple.completion());

        // Comes before the test returns to the event loop, so the Apple sheet is cancelled while
        // its question to the server is still unanswered.
        sheets.cancel();
        QCOMPARE(second.outcomes.size(), 1);
        QCOMPARE(describe(second.outcomes.first().error),
                 QString("web 1: The sign-in was cancelled."));
        QCOMPARE(apple.outcomes.size(), 1);
        QCOMPARE(describe(apple.outcomes.first().error),
                 QString("apple 1001: The sign-in was cancelled."));
        QVERIFY(!sheets.waiting());
    }

    // When the opener reports failure, the false return is the whole answer: the completion is not
    // called, not even by a later cancel().
    void webSheetWithoutABrowserDoesNotStart() {
        Browser browser;
        browser.works = false;
        DesktopSignInSheets sheets(browser.opener());
        Recorder<WebSheetOutcome> web;
        QVERIFY(!sheets.openWebSheet(QUrl("https://a/"), "com.tessiva.rondevo", web.completion()));
        QVERIFY(!sheets.waiting());
        sheets.cancel();
        QVERIFY(web.outcomes.isEmpty());
    }

    // Rows: what the server says when asked whether it serves the Apple stand-in.
    void appleNeedsTheServersStandIn_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("ending");
        // Shared by the 404 and 503 rows: both mean that the server does not offer the page. A 500
        // says nothing about that, so it comes through as the API's own error with the server's
        // text.
        const QString unavailable =
            "apple 1003: Sign in with Apple is not available on this computer.";
        QTest::newRow("no such route")
            << 404 << QByteArray(R"({"error":"Not found"})") << unavailable;
        QTest::newRow("not configured")
            << 503 << QByteArray(R"({"error":"Apple sign-in is not configured"})") << unavailable;
        QTest::newRow("server failure") << 500 << QByteArray(R"({"error":"Internal server error"})")
                                        << "APIError 500: Internal server error";
    }
    void appleNeedsTheServersStandIn() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, ending);
        ScriptedHttpsServer server;
        server.enqueue({status, reply});
        Browser browser;
        DesktopSignInSheets sheets(browser.opener());
        Recorder<AppleSheetOutcome> apple;

        sheets.performAppleRequest(appleRequest, APIClient(server.baseUrl(), &network),
                                   apple.completion());
        QTRY_COMPARE(apple.outcomes.size(), 1);
        QCOMPARE(describe(apple.outcomes.first().error), ending);
        // The availability question is the single request made, and after a failed answer neither
        // the browser nor the waiting state is touched.
        QCOMPARE(server.log(), QStringList{"GET /api/auth/apple/sheet/available"});
        QVERIFY(browser.opened.isEmpty());
        QVERIFY(!sheets.waiting());
    }

    // Rows: the fragment of the URL the stand-in page sends the browser to, and the credential
    // read from it, value by value.
    void appleCallbackBecomesACredential_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<std::optional<QByteArray>>("token");
        QTest::addColumn<std::optional<QString>>("fullName");
        using Text = std::optional<QString>;
        using Bytes = std::optional<QByteArray>;
        // The fragment has to be split at & before it is unescaped. Done the other way round,
        // c%2B%2F%3D%261 would become c+/=&1 first and the state would end at "c+/=".
        QTest::newRow("all three")
            << "state=c%2B%2F%3D%261&identityToken=%7B%22email%22%3A%22a%40b.c%22%7D"
               "&name=Mai%20Tr%E1%BA%A7n%20%26%20Co%20%2B1"
            << Text("c+/=&1") << Bytes(R"({"email":"a@b.c"})") << Text("Mai Trần & Co +1");
        // A name that is present but blank reads as no name at all, the same as one left out.
        QTest::newRow("empty name")
            << "state=s&identityToken=t&name=" << Text("s") << Bytes("t") << Text();
        QTest::newRow("first of each wins")
            << "state=s&state=x&identityToken=t&identityToken=u&name=n&name=m" << Text("s")
            << Bytes("t") << Text("n");
        // FF FE is not valid UTF-8, so a token that went through a QString on its way would not
        // come back as the same two bytes.
        QTest::newRow("token bytes kept as sent")
            << "state=s&identityToken=%FF%FE" << Text("s") << Bytes("\xff\xfe") << Text();
        // An empty fragment still ends the sheet with a credential and no error; its three values
        // are simply absent.
        QTest::newRow("nothing") << "" << Text() << Bytes() << Text();
    }
    void appleCallbackBecomesACredential() {
        QFETCH(QString, fragment);
        QFETCH(std::optional<QString>, state);
        QFETCH(std::optional<QByteArray>, token);
        QFETCH(std::optional<QString>, fullName);
        ScriptedHttpsServer server;
        server.enqueue({200, R"({"ok":true})"});
        Browser browser;
        DesktopSignInSheets sheets(browser.opener());
        Recorder<AppleSheetOutcome> apple;
        const QString callback("com.tessiva.rondevo://auth/apple#" + fragment);

        // The base URL carries a path of its own, yet the page opened below sits at /api/... on
        // the server's root: the leading slash replaces /base/.
        sheets.performAppleRequest(appleRequest, APIClient(server.baseUrl("/base/"), &network),
                                   apple.completion());
        QVERIFY(!sheets.deliverCallback(callback)); // not before the page is open
        QTRY_COMPARE(browser.opened.size(), 1);
        // Compared fully encoded, since a decoded form would hide whether + / = and & were escaped
        // inside the state.
        QCOMPARE(browser.opened.first().toString(QUrl::FullyEncoded),
                 server.baseUrl("/api/auth/apple/sheet").toString() +
                     "?state=challenge%2B%2F%3D%261&nonce=" + appleRequest.nonce);
        QVERIFY(apple.outcomes.isEmpty());

        // /auth/callback is the web sheet's address. No web sheet is open, so nobody takes it and
        // the Apple sheet goes on waiting.
        QVERIFY(!sheets.deliverCallback("com.tessiva.rondevo://auth/callback#" + fragment));
        QVERIFY(sheets.deliverCallback(callback));
        QCOMPARE(apple.outcomes.size(), 1);
        const AppleSheetOutcome outcome = apple.outcomes.first();
        QVERIFY(!outcome.error);
        QVERIFY(outcome.credential && outcome.credential->isAppleID);
        // The rows' states differ from the one in appleRequest and still come through: the sheet
        // reports the state it read.
        QCOMPARE(outcome.credential->state, state);
        QCOMPARE(outcome.credential->identityToken, token);
        QCOMPARE(outcome.credential->fullName, fullName);
    }

    void cancelWhileAskingTheServerOpensNothing() {
        ScriptedHttpsServer server;
        // Holds the answer back so that the cancel is sure to fall between request and reply.
        server.pause();
        server.enqueue({200, R"({"ok":true})"});
        Browser browser;
        DesktopSignInSheets sheets(browser.opener());
        Recorder<AppleSheetOutcome> apple;

        sheets.performAppleRequest(appleRequest, APIClient(server.baseUrl(), &network),
                                   apple.completion());
        // The request must have reached the server before the cancel; otherwise there would be no
        // late answer to ignore.
        QTRY_COMPARE(server.requests().size(), 1);
        sheets.cancel();
        QCOMPARE(apple.outcomes.size(), 1);
        QCOMPARE(describe(apple.outcomes.first().error),
                 QString("apple 1001: The sign-in was cancelled."));

        // Set up before resume() so that the end of the request cannot slip past it.
        QSignalSpy answered(&network, &QNetworkAccessManager::finished);
        server.resume();
        QVERIFY(answered.wait(5000));
        // Lets work queued by the finished reply run before checking that the late answer opened
        // no page and gave no second outcome.
        QCoreApplication::processEvents();
        QVERIFY(browser.opened.isEmpty());
        QCOMPARE(apple.outcomes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDesktopSignInSheets)
#include "tst_desktopsigninsheets.moc"
