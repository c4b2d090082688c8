/*
 * Signs in through the Google and Apple routes against a real server, with test code playing the
 * browser. SocialSignIn asks the sheets to open a page, the opener submits that page with an
 * identity, and the address the server redirects to is handed back to the sheets, which lets the
 * sign-in finish with a session or an error. Each test starts its own server because the options
 * that decide which sign-ins are offered are given at launch.
 */
#include "api/APIClient.h"
#include "config/ApiConfiguration.h"
#include "records/Replies.h"
#include "social/DesktopSignInSheets.h"
#include "social/SignInSheetError.h"
#include "social/SocialSignIn.h"
#include "support/Await.h"
#include "support/RunningServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

using namespace rondevo;

namespace {

// The person at the browser: fills the development provider's page with an identity (its form
// adds exactly these two items) and follows the redirect to the app, as the desktop would.
class Person {
public:
    // The network manager is kept by reference and must outlive this object.
    Person(QNetworkAccessManager& network, QString email, QString name)
        : network_(network)
        , email_(std::move(email))
        , name_(std::move(name)) {}

    // Filled in after construction, because the sheets are themselves built with this object's
    // browser(). While it is null, a redirect is dropped.
    DesktopSignInSheets* sheets = nullptr;
    QList<QUrl> pages;

    // The returned function captures this object, so the person must outlive the sheets that hold
    // it; the tests declare the person first.
    DesktopSignInSheets::BrowserOpener browser() {
        return [this](const QUrl& page) {
            pages.append(page);
            QUrl submitted = page;
            QUrlQuery query(page);
            // The page's own query items are kept and these are added. Encoding the values first
            // makes the "&" in "Mai Trần & Co" travel as %26 instead of splitting the query.
            query.addQueryItem("email", QUrl::toPercentEncoding(email_));
            query.addQueryItem("name", QUrl::toPercentEncoding(name_));
            submitted.setQuery(query);
            QNetworkRequest request(submitted);
            // The redirect leads to the app, not to another web page, so it is left unfollowed and
            // its target read from the Location header.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = network_.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                reply->deleteLater();
                // A reply without a Location header delivers an empty string.
                const QString app = QString::fromUtf8(reply->rawHeader("Location"));
                if (sheets)
                    sheets->deliverCallback(app);
            });
            // Reports the page as opened at once; the callback arrives later, from the event loop.
            return true;
        };
    }

private:
    QNetworkAccessManager& network_;
    QString email_;
    QString name_;
};

QString describe(const std::exception_ptr& error) {
    // Rethrowing a null exception pointer is undefined, so this case is answered first.
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const SignInSheetError& e) {
        return QStringLiteral("sheet %1: %2").arg(e.code()).arg(e.message());
    } catch (const APIError& e) {
        return QStringLiteral("APIError %1: %2").arg(e.status()).arg(e.message());
    } catch (const std::exception& e) {
        return QStringLiteral("other: %1").arg(e.what());
    }
}

// Turns a sign-in that may throw into a pair with exactly one half set, so a test can examine a
// failure as a value.
QCoro::Task<std::pair<std::optional<AuthSession>, std::exception_ptr>>
settled(QCoro::Task<AuthSession> task) {
    std::pair<std::optional<AuthSession>, std::exception_ptr> result;
    try {
        result.first = co_await std::move(task);
    } catch (...) {
        result.second = std::current_exception();
    }
    co_return result;
}

} // namespace

class TestSocialAgainstServer : public QObject {
    Q_OBJECT

private slots:
    // Google through the browser route and Apple through the server's stand-in sheet, each
    // with the real proof and nonce checks, end at the same account.
    void googleAndAppleSignInTheSamePerson() {
        test::RunningServer server({"--dev-identity-provider"});
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);
        QNetworkAccessManager network;
        const APIClient api(QUrl(server.baseUrl), &network);
        Person person(network, " Mai@Example.com", "Mai Trần & Co");
        DesktopSignInSheets sheets(person.browser());
        person.sheets = &sheets;
        SocialSignIn signIn(sheets);

        // waitFor runs an event loop, which the browser's reply and the callback need in order to
        // arrive.
        const auto google = QCoro::waitFor(settled(signIn.google(api)));
        QVERIFY2(google.first, qPrintable(describe(google.second)));
        QCOMPARE(google.first->user.email, std::string("mai@example.com"));
        QCOMPARE(QString::fromStdString(google.first->user.user_metadata.at("full_name")),
                 QString("Mai Trần & Co"));

        const auto apple = QCoro::waitFor(settled(signIn.apple(api)));
        QVERIFY2(apple.first, qPrintable(describe(apple.second)));
        // Both routes gave the same email address and must lead to one account, not two.
        QCOMPARE(apple.first->user.id, google.first->user.id);
        QCOMPARE(person.pages.size(), 2);
        QCOMPARE(person.pages.last().path(), QString("/api/auth/apple/sheet"));

        const auto current = test::await(api.request<CurrentResponse>(
            "/api/auth/session", "GET", {}, QString::fromStdString(apple.first->access_token)));
        QVERIFY(current.value);
        QCOMPARE(current.value->user.id, google.first->user.id);
        QVERIFY(!sheets.waiting());
    }

    // A server that signs in with Apple's own tokens has no stand-in sheet to offer.
    void appleIsUnavailableWithoutTheDevelopmentProvider() {
        test::RunningServer server({"--apple-client-id", "com.tessiva.rondevo"});
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);
        QNetworkAccessManager network;
        Person person(network, "mai@example.com", "");
        DesktopSignInSheets sheets(person.browser());
        person.sheets = &sheets;
        SocialSignIn signIn(sheets);

        // The temporary APIClient lives until the end of the whole expression, waitFor included,
        // so the task can use it throughout.
        const auto apple =
            QCoro::waitFor(settled(signIn.apple(APIClient(QUrl(server.baseUrl), &network))));
        QVERIFY(!apple.first);
        QCOMPARE(describe(apple.second),
                 QString("sheet 1003: Sign in with Apple is not available on this computer."));
        // The refusal comes before any browser page is opened.
        QVERIFY(person.pages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSocialAgainstServer)
#include "tst_social_against_server.moc"
