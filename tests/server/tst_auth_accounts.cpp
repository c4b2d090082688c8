/*
 * Tests sign-up, mailed codes, sign-in, sessions, attempt limits and mail delivery of the account
 * service. QTest runs init() before and cleanup() after each data row, so every row starts on a
 * fresh server with no accounts; tests that need other options replace that server with their own.
 * Many tests post over HTTPS and read codes back from the development outbox, while those that
 * need a chosen client address call AuthService directly and turn HttpError into a status. The
 * server's clock moves only through advance(), so expiry and limits are tested without waiting.
 */
#include "auth/AuthService.h"
#include "auth/PasswordHash.h"
#include "http/HttpError.h"
#include "records/Account.h"
#include "storage/Database.h"
#include "storage/SqlAccountStorage.h"
#include "support/SmtpSink.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// QJsonDocument does the escaping, so quotes or non-ASCII letters in a value cannot break the
// body. Each value becomes a JSON string; bodies with numbers, arrays or cut-off text have to be
// written by hand.
std::string jsonBody(std::initializer_list<std::pair<QString, QString>> fields) {
    QJsonObject object;
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// A body that is not a JSON object, or one without the key, gives an empty string and no failure.
// Tests that only need some message to be there therefore check isEmpty().
QString errorOf(const Reply& reply) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))
        .object()
        .value("error")
        .toString();
}

} // namespace

// The account routes over HTTPS, against the server as the executable wires it.
class AuthAccountsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server_;

    // The body comes before the token here, the reverse of json(), so that routes used without a
    // session can leave the token out. An empty token sends no Authorization header.
    Reply post(const std::string& path, const std::string& body, const std::string& token = {}) {
        return server_->json("POST", path, token, body);
    }

    // Returns the reply unjudged, since some tests expect a refusal. Requests made this way come
    // from the loopback address, so the server sees them as one client when it counts attempts.
    Reply signUp(const QString& email, const QString& password, const QString& name = "Mai Tran") {
        return post("/api/auth/signup",
                    jsonBody({{"fullName", name}, {"email", email}, {"password", password}}));
    }

    // The messages the development mail sink holds for the address.
    QJsonArray mailTo(const QString& email) {
        // Percent-encoding keeps characters such as "+" and "&" in an address from being read as
        // query syntax.
        const Reply reply = server_->request(
            "GET", "/api/dev/outbox?email=" + QUrl::toPercentEncoding(email).toStdString());
        // An error body would parse into an empty array and pass for a mailbox without mail, so
        // the whole run is aborted here.
        if (reply.status != 200)
            qFatal("outbox answered %d", reply.status);
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))
            .object()
            .value("messages")
            .toArray();
    }

    // Searches from the newest message back, because a later code replaces an earlier one and mail
    // of other purposes, such as notices, may lie in between. Gives an empty string when no
    // message has the purpose, which some tests rely on.
    QString lastCode(const QString& email, const QString& purpose) {
        const QJsonArray messages = mailTo(email);
        for (auto it = messages.end(); it != messages.begin();) {
            // end() points past the last message, so the iterator steps back before it is read;
            // this also makes an empty mailbox skip the loop.
            const QJsonObject message = (--it)->toObject();
            if (message.value("purpose").toString() == purpose)
                return message.value("code").toString();
        }
        return {};
    }

    // Throws where a test would use QCOMPARE: that macro leaves with a plain return, which does
    // not fit a function with a result and would let the calling test go on.
    AuthSession verify(const QString& email, const QString& code) {
        const Reply reply = post("/api/auth/verify", jsonBody({{"email", email}, {"token", code}}));
        if (reply.status != 200)
            throw std::runtime_error("verify answered " + std::to_string(reply.status) + " " +
                                     reply.body);
        return AuthSession::fromJson(reply.body);
    }

    // The session returned is the one that verifying opens, so no sign-in has been made or counted
    // yet. The code is read from the development outbox, so this needs a server that has it
    // switched on and mail that is not failing.
    AuthSession newVerifiedAccount(const QString& email, const QString& password) {
        if (signUp(email, password).status != 200)
            throw std::runtime_error("sign-up refused");
        return verify(email, lastCode(email, "verify"));
    }

    // The whole reply is returned because some tests compare the refusal's exact body and not only
    // its status.
    Reply logIn(const QString& email, const QString& password) {
        return post("/api/auth/login", jsonBody({{"email", email}, {"password", password}}));
    }

    // Gives 200 while the token opens a session, and 401 once that session has been signed out,
    // ended by a reset or has expired.
    int sessionStatus(const std::string& token) {
        return server_->json("GET", "/api/auth/session", token).status;
    }

private slots:
    void init() {
        server_ = std::make_unique<TestServer>();
        server_->start();
    }
    // Runs after a failed test too, so neither the server nor its scratch directory is left over
    // for the next row.
    void cleanup() { server_.reset(); }

    void signUpVerifyAndSignOut() {
        // The blanks and capitals are deliberate: the checks below expect the trimmed lower-case
        // form everywhere.
        const Reply created = signUp("  Mai.Tran@Example.com ", "correct horse");
        QCOMPARE(created.status, 200);
        QCOMPARE(created.body, std::string("{\"ok\":true}"));

        // The address is stored trimmed and in lower case; so the mail goes there.
        const QJsonArray mail = mailTo("mai.tran@example.com");
        QCOMPARE(mail.size(), 1);
        const QString code = mail[0].toObject().value("code").toString();
        QCOMPARE(code.size(), 6);

        // A different spelling from the one used at sign-up. Verifying has to normalise the
        // address in the same way, or it would not find the code.
        const AuthSession session = verify("MAI.TRAN@example.com", code);
        QCOMPARE(session.user.email, std::string("mai.tran@example.com"));
        QCOMPARE(session.user.user_metadata, (TextMap{{"full_name", "Mai Tran"}}));
        QCOMPARE(session.token_type, std::string("bearer"));
        QCOMPARE(session.access_token.size(), std::size_t(64)); // 256 bits in hex
        // The server's clock stands still during the request, so the expiry can be compared
        // exactly instead of within a margin.
        QCOMPARE(session.expires_at,
                 epochSeconds(server_->now()) + server_->options().sessionLifetime.count());

        const Reply current = server_->json("GET", "/api/auth/session", session.access_token);
        QCOMPARE(current.status, 200);
        const auto user = QJsonDocument::fromJson(QByteArray::fromStdString(current.body))
                              .object()
                              .value("user")
                              .toObject();
        // The route wraps the user in an outer object. The inner one is serialised again so that
        // AuthUser can parse it and be compared as a whole with the user that verifying returned.
        QCOMPARE(AuthUser::fromJson(QJsonDocument(user).toJson().toStdString()), session.user);

        // Signing in by password now works too, with a token of its own.
        const Reply login = logIn("mai.tran@example.com", "correct horse");
        QCOMPARE(login.status, 200);
        const AuthSession second = AuthSession::fromJson(login.body);
        QCOMPARE(second.user, session.user);
        QVERIFY(second.access_token != session.access_token);

        // Signing out ends only the session of the token sent with it. The same token is refused
        // from then on, for a second logout as well, while the session opened by password stays
        // usable.
        QCOMPARE(post("/api/auth/logout", "", session.access_token).status, 200);
        const Reply after = server_->json("GET", "/api/auth/session", session.access_token);
        QCOMPARE(after.status, 401);
        QVERIFY(!errorOf(after).isEmpty());
        QCOMPARE(post("/api/auth/logout", "", session.access_token).status, 401);
        QCOMPARE(sessionStatus(second.access_token), 200); // other sessions stay
    }

    // Only the last row may answer differently: whoever knows the right password of an unverified
    // account is told to verify the address. The four other rows must be impossible to tell apart.
    void refusedSignInsTellNothingAboutTheAccount_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown e-mail") << "nobody@example.com"
                                        << "correct horse" << 401;
        QTest::newRow("wrong password") << "lan@example.com"
                                        << "wrong horse!" << 401;
        QTest::newRow("password of another account") << "lan@example.com"
                                                     << "battery staple" << 401;
        QTest::newRow("unverified, wrong password") << "new@example.com"
                                                    << "wrong horse!" << 401;
        QTest::newRow("unverified, right password") << "new@example.com"
                                                    << "new password" << 403;
    }
    void refusedSignInsTellNothingAboutTheAccount() {
        // All three accounts exist in each row, so the rows differ only in the attempt made. The
        // second account is there to make "battery staple" a password that is valid, but for
        // somebody else.
        newVerifiedAccount("lan@example.com", "correct horse");
        newVerifiedAccount("other@example.com", "battery staple");
        QCOMPARE(signUp("new@example.com", "new password").status, 200);

        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        const Reply reply = logIn(email, password);
        QCOMPARE(reply.status, status);
        // Comparing the whole body also catches an extra field that would set one kind of refusal
        // apart from another.
        if (status == 401)
            QCOMPARE(reply.body, std::string("{\"error\":\"Invalid email or password\"}"));
        else
            QVERIFY(errorOf(reply).contains("Verify your email"));
    }

    void passwordsMustHold8To72Bytes_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        // Both routes that set a password run through the same table, so a limit changed in one of
        // them alone makes rows fail.
        for (const QString route : {"signup", "reset"}) {
            // Fills in the first column and returns the row, so each line below adds only the
            // password and the expected outcome.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(route + ": " + name)) << route;
            };
            row("7 bytes") << QString(7, 'p') << false;
            row("8 bytes") << QString(8, 'p') << true;
            row("72 bytes") << QString(72, 'p') << true;
            row("73 bytes") << QString(73, 'p') << false;
            // Length is counted in UTF-8 bytes, not letters. U+00E9 takes two bytes, so 4 letters
            // give 8 and just pass, while 37 give 74 and are refused; U+1EC7 takes three, so 24
            // letters give exactly 72.
            row("four 2-byte letters, 8 bytes") << QString(4, QChar(0xE9)) << true;
            row("seven 2-byte letters, 14 bytes, fewer than 8 letters")
                << QString(7, QChar(0xE9)) << true;
            row("37 2-byte letters, 74 bytes, fewer than 72 letters")
                << QString(37, QChar(0xE9)) << false;
            row("24 3-byte letters, 72 bytes") << QString(24, QChar(0x1EC7)) << true;
        }
    }
    void passwordsMustHold8To72Bytes() {
        QFETCH(QString, route);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const QString email = "mai@example.com";
        Reply reply;
        if (route == "signup") {
            reply = signUp(email, password);
        } else {
            // The account starts with a password of accepted length, so a refusal further down can
            // only be about the new one.
            newVerifiedAccount(email, "old password");
            QCOMPARE(post("/api/auth/forgot-password", jsonBody({{"email", email}})).status, 200);
            reply = post("/api/auth/reset-password", jsonBody({{"email", email},
                                                               {"token", lastCode(email, "reset")},
                                                               {"password", password}}));
        }
        // A refused password leaves nothing to sign in with, so the row ends after checking that
        // both routes word the refusal alike.
        if (!accepted) {
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.body,
                     std::string("{\"error\":\"Password must contain 8 to 72 bytes\"}"));
            return;
        }
        QCOMPARE(reply.status, 200);
        // Without this step the sign-in below would answer 403, as a new account is unverified.
        // The reset branch verified its account at the start.
        if (route == "signup")
            verify(email, lastCode(email, "verify"));
        QCOMPARE(logIn(email, password).status, 200);
    }

    void codesExpireRunOutAndAreReplaced() {
        QCOMPARE(signUp("mai@example.com", "correct horse").status, 200);
        const QString first = lastCode("mai@example.com", "verify");
        // The code has to be refused at exactly 15 minutes, so the last moment it works lies
        // before that.
        server_->advance(15min);
        Reply reply =
            post("/api/auth/verify", jsonBody({{"email", "mai@example.com"}, {"token", first}}));
        QCOMPARE(reply.status, 400);
        QVERIFY(errorOf(reply).contains("expired"));

        QCOMPARE(post("/api/auth/resend", jsonBody({{"email", "mai@example.com"}})).status, 200);
        const QString second = lastCode("mai@example.com", "verify");
        // Picks a code that is certain to differ from the real one, even when the real one happens
        // to be all zeros.
        const QString wrong = second == "000000" ? "111111" : "000000";
        // Five wrong tries use the code up. The right code is then sent as the sixth try and must
        // fail with its own message, which shows that the count decides and not a mismatch.
        for (int attempt = 0; attempt < 5; ++attempt)
            QCOMPARE(
                post("/api/auth/verify", jsonBody({{"email", "mai@example.com"}, {"token", wrong}}))
                    .status,
                400);
        reply =
            post("/api/auth/verify", jsonBody({{"email", "mai@example.com"}, {"token", second}}));
        QCOMPARE(reply.status, 400);
        QVERIFY(errorOf(reply).contains("Too many wrong attempts"));

        // The clock has not moved since the previous resend, yet a used-up code must be
        // replaceable at once: the verify() below succeeds only if a new code was issued.
        QCOMPARE(post("/api/auth/resend", jsonBody({{"email", "mai@example.com"}})).status, 200);
        const QString third = lastCode("mai@example.com", "verify");
        if (third != second) // a repeated code by chance would make this check meaningless
            QCOMPARE(post("/api/auth/verify",
                          jsonBody({{"email", "mai@example.com"}, {"token", second}}))
                         .status,
                     400);
        // The wrong tries belonged to the second code, so the third starts with none against it.
        // The sign-in afterwards shows that the password from sign-up survived the replaced codes.
        QCOMPARE(verify("mai@example.com", third).user.email, std::string("mai@example.com"));
        QCOMPARE(logIn("mai@example.com", "correct horse").status, 200);
    }

    void resetReplacesThePasswordAndEndsOldSessions() {
        const AuthSession before = newVerifiedAccount("mai@example.com", "old password");
        QCOMPARE(sessionStatus(before.access_token), 200); // in use when the reset comes
        QCOMPARE(
            post("/api/auth/forgot-password", jsonBody({{"email", " MAI@example.com"}})).status,
            200);
        const QString code = lastCode("mai@example.com", "reset");
        QCOMPARE(code.size(), 6);
        // Built once so that both posts are identical: since the first succeeds, the second can be
        // refused only for what the first one changed.
        const std::string reset =
            jsonBody({{"email", "mai@example.com"}, {"token", code}, {"password", "new password"}});
        QCOMPARE(post("/api/auth/reset-password", reset).status, 200);
        QCOMPARE(post("/api/auth/reset-password", reset).status, 400); // the code worked once

        // The new password must take the place of the old one, not stand beside it. The token
        // checked at the start must stop working too, so that whoever held a session under the old
        // password loses it.
        QCOMPARE(logIn("mai@example.com", "old password").status, 401);
        QCOMPARE(logIn("mai@example.com", "new password").status, 200);
        QCOMPARE(sessionStatus(before.access_token), 401);
    }

    // Nothing in the answers of resend, forgot or sign-up tells whether an address has an
    // account; only the mailbox learns it.
    void mailRoutesDoNotRevealAccounts() {
        newVerifiedAccount("lan@example.com", "correct horse");
        // Includes the mail from sign-up itself, so the later comparison shows whether the resend
        // added anything.
        const std::string before = std::to_string(mailTo("lan@example.com").size());

        for (const char* path : {"/api/auth/resend", "/api/auth/forgot-password"}) {
            const Reply unknown = post(path, jsonBody({{"email", "nobody@example.com"}}));
            QCOMPARE(unknown.status, 200);
            QCOMPARE(unknown.body, std::string("{\"ok\":true}"));
        }
        // Equal answers are only half of the rule. No mail may go out either, or anyone could have
        // messages sent to addresses that never signed up.
        QVERIFY(mailTo("nobody@example.com").isEmpty());
        // Already verified: no new verification code.
        QCOMPARE(post("/api/auth/resend", jsonBody({{"email", "lan@example.com"}})).status, 200);
        QCOMPARE(std::to_string(mailTo("lan@example.com").size()), before);

        // Signing up again with a taken address answers as usual and mails the owner a notice
        // without a code; the account keeps its password.
        const Reply again = signUp("lan@example.com", "attacker password");
        QCOMPARE(again.status, 200);
        // The newest message is the notice. A missing code and an empty one both read as an empty
        // string here, so either form passes.
        const QJsonObject notice = mailTo("lan@example.com").last().toObject();
        QCOMPARE(notice.value("purpose").toString(), QString("notice"));
        QCOMPARE(notice.value("code").toString(), QString());
        QCOMPARE(logIn("lan@example.com", "attacker password").status, 401);
        QCOMPARE(logIn("lan@example.com", "correct horse").status, 200);
    }

    // Sign-up, forgot-password and resend answer alike for an address without an account, with
    // an unverified one and with a verified one, whether mail goes out or fails: a failed send
    // is the operator's to see (logged, kept and retried), not the caller's.
    void mailRoutesAnswerAlikeWhateverTheAddress_data() {
        // Three routes and two mail states make six rows. Each row tries all three kinds of
        // address on a server of its own.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("mailFails");
        for (const QString route : {"signup", "forgot-password", "resend"})
            for (const bool fails : {false, true})
                QTest::newRow(qPrintable(route + (fails ? ", mail failing" : ", mail working")))
                    << route << fails;
    }
    void mailRoutesAnswerAlikeWhateverTheAddress() {
        QFETCH(QString, route);
        QFETCH(bool, mailFails);
        newVerifiedAccount("verified@example.com", "correct horse");
        QCOMPARE(signUp("unverified@example.com", "correct horse").status, 200);
        // Switched only after both accounts exist, because verifying the first of them needs its
        // code to arrive in the outbox.
        server_->application().auth().outbox().setFailing(mailFails);

        for (const QString email :
             {"none@example.com", "unverified@example.com", "verified@example.com"}) {
            // On the signup route the first address gets a real, unverified account here, which
            // the last part of the test relies on.
            const Reply reply = route == "signup" ? signUp(email, "another password")
                                                  : post(("/api/auth/" + route).toStdString(),
                                                         jsonBody({{"email", email}}));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, std::string("{\"ok\":true}"));
        }
        // Only a sign-up made while mail fails leaves a new account whose code has not arrived, so
        // the other five rows end here.
        if (!mailFails || route != "signup")
            return;
        // The account exists; its code reaches the mailbox once mail works again.
        QCOMPARE(logIn("none@example.com", "another password").status, 403);
        // The 403 above shows that the account was stored with this password and waits for
        // verification; the empty result shows that its mail has not been delivered.
        QVERIFY(lastCode("none@example.com", "verify").isEmpty());
        server_->application().auth().outbox().setFailing(false);
        server_->advance(2min);
        // This asks for a code for another address. The first address therefore gets the code that
        // was kept when sending failed, without anyone asking for it again.
        QCOMPARE(post("/api/auth/resend", jsonBody({{"email", "unverified@example.com"}})).status,
                 200);
        verify("none@example.com", lastCode("none@example.com", "verify"));
    }

    // Whoever else tries, from elsewhere or from the owner's own network, the owner gets
    // through: at once from another network, after a short wait from the same one. The
    // owner's mailbox gets a code at most once a minute.
    void othersCannotLockTheOwnerOut_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("stranger");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("wait");   // seconds the owner waits before acting
        QTest::addColumn<bool>("fresh"); // whether the owner asks for a new code first
        // Four kinds of interference and four pairs of networks make sixteen rows. In three of the
        // pairs the owner acts at once and, where a code was mailed before the stranger began,
        // uses that code.
        for (const QString what : {"forgot", "wrong reset code", "wrong verify code", "signup"}) {
            const auto row = [&](const char* who) -> QTestData& {
                return QTest::newRow(qPrintable(what + ", " + who)) << what;
            };
            row("stranger elsewhere") << "198.51.100.7"
                                      << "203.0.113.5" << 0 << false;
            row("stranger at the next IPv4 address") << "203.0.113.6"
                                                     << "203.0.113.5" << 0 << false;
            row("stranger elsewhere, IPv6") << "2001:db8:9::1"
                                            << "2001:db8:1:2::5" << 0 << false;
            // Both addresses share their first 64 bits and so count as one network, unlike the
            // neighbouring IPv4 addresses above. The owner therefore waits 61 seconds, one more
            // than the one-minute spacing of mailed codes, and asks for a fresh code.
            row("stranger in the owner's /64") << "2001:db8:1:2::99"
                                               << "2001:db8:1:2::5" << 61 << true;
        }
    }
    void othersCannotLockTheOwnerOut() {
        QFETCH(QString, what);
        QFETCH(QString, stranger);
        QFETCH(QString, owner);
        QFETCH(int, wait);
        QFETCH(bool, fresh);
        // The service takes the client address as an argument, so a call can come from any
        // network. Over HTTPS the test could only connect from loopback addresses.
        AuthService& auth = server_->application().auth();
        const std::string mai = "mai@example.com";
        const std::string from = stranger.toStdString();
        const std::string at = owner.toStdString();
        // Reads the outbox anew on each call, oldest code first, so back() is the latest one.
        // Calling back() needs at least one code of that purpose; the setup or the owner's own
        // request provides it.
        const auto codes = [&](const std::string& purpose) {
            std::vector<std::string> found;
            for (const MailMessage& message : auth.outbox().messages(mai))
                if (message.purpose == purpose)
                    found.push_back(message.code);
            return found;
        };
        const auto wrongFor = [](const std::string& code) {
            return code == "000000" ? std::string("111111") : std::string("000000");
        };
        // The stranger is expected to be refused at some point, so HttpError is dropped. Other
        // exceptions pass through and fail the test.
        const auto tryIt = [](const auto& attempt) {
            try {
                attempt();
            } catch (const HttpError&) {
            }
        };

        // The reset cases need a verified account, and the wrong verify code needs an unverified
        // one with a code already mailed. The signup case starts with no account, so the stranger
        // is the first to register the address.
        if (what == "forgot" || what == "wrong reset code")
            newVerifiedAccount("mai@example.com", "old password");
        if (what == "wrong reset code")
            auth.forgotPassword(mai, at);
        if (what == "wrong verify code")
            auth.signUp("Mai Tran", mai, "correct horse", at);
        const std::string purpose =
            what == "forgot" || what == "wrong reset code" ? "reset" : "verify";
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (what == "forgot")
                tryIt([&] { auth.forgotPassword(mai, from); });
            else if (what == "wrong reset code")
                tryIt([&] {
                    // The wrong code is derived from the latest mailed one, so a try can never
                    // succeed by chance.
                    auth.resetPassword(mai, wrongFor(codes("reset").back()), "stranger pass", from);
                });
            else if (what == "wrong verify code")
                tryIt([&] { auth.verifyEmail(mai, wrongFor(codes("verify").back()), from); });
            else
                tryIt([&] { auth.signUp("Eve", mai, "stranger pass", from); });
        }
        // The clock has not moved since the setup, so ten tries must not turn into ten mails. The
        // text argument makes a failure show the actual count.
        QVERIFY2(codes(purpose).size() <= 2, std::to_string(codes(purpose).size()).c_str());

        server_->advance(std::chrono::seconds(wait));
        std::string password = "correct horse";
        // In the "wrong reset code" rows without a fresh code, the owner types the code mailed
        // during the setup. It must still work after ten wrong guesses from another network.
        if (purpose == "reset") {
            if (what == "forgot" || fresh)
                auth.forgotPassword(mai, at);
            password = "new password";
            auth.resetPassword(mai, codes("reset").back(), password, at);
        } else {
            // In the signup rows the owner registers after the stranger did and chooses another
            // password. In the wrong verify code rows a new code is requested only when the row
            // says so; otherwise the one from the setup has to do.
            if (what == "signup")
                auth.signUp("Mai Tran", mai, password, at);
            else if (fresh)
                auth.resendVerification(mai, at);
            QCOMPARE(auth.verifyEmail(mai, codes("verify").back(), at).user.email, mai);
        }
        if (what == "signup") {
            // Two passwords were given for the address; verifying signed the owner in, and a
            // reset gives the account the owner's password.
            server_->advance(2min);
            auth.forgotPassword(mai, at);
            auth.resetPassword(mai, codes("reset").back(), password, at);
        }
        // By now `password` is the owner's choice in each case: the one from sign-up, or the one
        // set by the reset.
        QCOMPARE(auth.logIn(mai, password, at).user.email, mai);
        // One more than the bound checked before the owner acted, because the owner's own request
        // may add a code.
        QVERIFY(codes(purpose).size() <= 3);
        // This goes over HTTPS and so from a loopback address that has made no sign-in attempt
        // yet. A 401 is thus about the password and not about a limit.
        QCOMPARE(logIn("mai@example.com", "stranger pass").status, 401);
    }

    // A stranger who signs up for an address the owner has not verified yet must not get in
    // with their own password once the owner verifies it.
    void aSecondSignUpWithAnotherPasswordOpensNothing() {
        QCOMPARE(signUp("mai@example.com", "correct horse").status, 200);
        AuthService& auth = server_->application().auth();
        // Called directly so that the second sign-up comes from another network than the first,
        // which went over HTTPS.
        auth.signUp("Eve", "mai@example.com", "stranger pass", "198.51.100.7");
        const AuthSession session =
            verify("mai@example.com", lastCode("mai@example.com", "verify"));
        QCOMPARE(sessionStatus(session.access_token), 200); // the owner is signed in
        QCOMPARE(logIn("mai@example.com", "stranger pass").status, 401);
        // The first password fails as well. Two sign-ups gave different passwords and the server
        // cannot tell whose is the owner's, so neither opens the account until a reset through the
        // mailbox sets one.
        QCOMPARE(logIn("mai@example.com", "correct horse").status, 401);
        QCOMPARE(post("/api/auth/forgot-password", jsonBody({{"email", "mai@example.com"}})).status,
                 200);
        QCOMPARE(post("/api/auth/reset-password",
                      jsonBody({{"email", "mai@example.com"},
                                {"token", lastCode("mai@example.com", "reset")},
                                {"password", "correct horse"}}))
                     .status,
                 200);
        QCOMPARE(logIn("mai@example.com", "correct horse").status, 200);

        // Signing up again with the same password keeps it.
        QCOMPARE(signUp("lan@example.com", "battery staple").status, 200);
        QCOMPARE(signUp("lan@example.com", "battery staple").status, 200);
        verify("lan@example.com", lastCode("lan@example.com", "verify"));
        QCOMPARE(logIn("lan@example.com", "battery staple").status, 200);
    }

    // Wrong codes from many networks together make everyone wait a delay that doubles, up to
    // a minute: guessing stays out of reach, and the owner with the right code gets through.
    void guessesFromManyNetworksAreSlowedButTheOwnerGetsThrough() {
        newVerifiedAccount("mai@example.com", "old password");
        AuthService& auth = server_->application().auth();
        auth.forgotPassword("mai@example.com", "203.0.113.5");
        const std::string code = auth.outbox().messages("mai@example.com").back().code;
        const std::string wrong = code == "000000" ? "111111" : "000000";
        // Turns the outcome into a number that can be compared: 200 when the reset goes through,
        // otherwise the status carried by the exception. A 400 means that the guess was judged, a
        // 429 that it was held back.
        const auto status = [&](const std::string& typed, const std::string& client) {
            try {
                auth.resetPassword("mai@example.com", typed, "new password", client);
                return 200;
            } catch (const HttpError& error) {
                return error.status();
            }
        };
        // Each client guesses just once, so no network runs into a limit of its own. The first 20
        // guesses are judged and the next 20 are held back, which only a count shared by all
        // networks can do.
        for (int client = 1; client <= 20; ++client)
            QCOMPARE(status(wrong, "198.51.100." + std::to_string(client)), 400);
        for (int client = 21; client <= 40; ++client)
            QCOMPARE(status(wrong, "198.51.100." + std::to_string(client)), 429);
        // One second lets in a single guess. That guess fails and starts the next delay, so
        // another client asking at the same instant gets 429 again.
        server_->advance(1s);
        QCOMPARE(status(wrong, "198.51.100.41"), 400); // one guess a delay
        QCOMPARE(status(wrong, "198.51.100.42"), 429);
        // A minute covers the longest delay, so the right code is let in and accepted. It has
        // outlived 21 judged guesses by then: 20 from the first loop and one after the pause.
        server_->advance(1min);
        QCOMPARE(status(code, "203.0.113.5"), 200);
    }

    // Accounts stored before addresses were normalised are found under the form typed then.
    void accountsStoredBeforeNormalisationStillSignIn() {
        // Written straight into storage, because the sign-up route would normalise the address and
        // so could not produce an account of this kind.
        NewUser user;
        user.id = "legacy";
        // The domain is stored as typed. Its normal form is the "xn--" spelling used in the
        // sign-up below, so the server has to recognise both as one address.
        user.email = "old@bücher.de";
        // Hashed with the server's own function so that the ordinary sign-in can check it.
        user.passwordHash = hashPassword("correct horse");
        user.emailVerified = true;
        user.name = "Old";
        user.initials = "O";
        user.color = "#112233";
        user.createdAt = "2025-01-01T00:00:00.000Z";
        SqlAccountStorage accounts(server_->application().database());
        // A failed insert would otherwise show up only as a puzzling 401 further down.
        QVERIFY(accounts.createUser(user));
        QCOMPARE(logIn(" OLD@bücher.de", "correct horse").status, 200);
        // Its address is taken: a sign-up in the normal form makes no second account.
        QCOMPARE(signUp("old@xn--bcher-kva.de", "another password").status, 200);
        QCOMPARE(post("/api/auth/forgot-password", jsonBody({{"email", "old@bücher.de"}})).status,
                 200);
        // Six characters show that the stored account was found. For an unknown address the answer
        // would be the same 200, but lastCode() would return an empty string of size 0.
        QCOMPARE(lastCode("old@bücher.de", "reset").size(), 6);
    }

    void attemptsAreLimitedPerAddressAndPerClient() {
        // No account exists for this address, so the limit is shown to work without one. The ten
        // tries answer 401 and the eleventh 429.
        for (int attempt = 0; attempt < 10; ++attempt)
            QCOMPARE(logIn("mai@example.com", "wrong horse!").status, 401);
        const Reply limited = logIn("mai@example.com", "wrong horse!");
        QCOMPARE(limited.status, 429);
        QVERIFY(errorOf(limited).contains("Too many attempts"));
        QCOMPARE(logIn("MAI@example.com ", "wrong horse!").status, 429); // the same address
        QCOMPARE(logIn("lan@example.com", "wrong horse!").status, 401);  // another address

        // The ten failures are 15 minutes old now and no longer count, so the attempt is judged by
        // its password again and answers 401.
        server_->advance(15min);
        QCOMPARE(logIn("mai@example.com", "wrong horse!").status, 401);

        // From one client, 50 attempts in 15 minutes whatever the addresses.
        for (int attempt = 0; attempt < 50; ++attempt)
            QCOMPARE(post("/api/auth/forgot-password",
                          jsonBody({{"email", QString("user%1@example.com").arg(attempt)}}))
                         .status,
                     200);
        // The 51st request names an address not used before, so the refusal can come only from the
        // client's own count.
        QCOMPARE(
            post("/api/auth/forgot-password", jsonBody({{"email", "fresh@example.com"}})).status,
            429);
    }

    // Behind a reverse proxy every request comes from the proxy's address. Believing a trusted
    // proxy's X-Forwarded-For keeps one guesser from locking everyone else out of signing in,
    // and a forwarded request never reaches the development routes.
    void behindAProxyTheClientIsTheOneItNames_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("proxy not trusted: one client for all") << false;
        QTest::newRow("proxy trusted") << true;
    }
    void behindAProxyTheClientIsTheOneItNames() {
        QFETCH(bool, trusted);
        // Options take effect when start() builds the application, so the server that init()
        // already started cannot be adjusted. It is replaced by a new one, which is destroyed in
        // cleanup() as usual.
        server_ = std::make_unique<TestServer>();
        // The test connects from loopback, so listing the two loopback addresses makes the test
        // itself play the trusted proxy.
        if (trusted)
            server_->options().trustedProxies = {"127.0.0.1", "::1"};
        server_->start();
        newVerifiedAccount("mai@example.com", "correct horse");
        const auto from = [](const char* client) {
            return std::map<std::string, std::string>{{"Content-Type", "application/json"},
                                                      {"X-Forwarded-For", client}};
        };
        // Hides the member of the same name on purpose: this version sends the forwarded client
        // address and returns the status alone.
        const auto logIn = [&](const QString& email, const char* password, const char* client) {
            return server_
                ->request("POST", "/api/auth/login",
                          jsonBody({{"email", email}, {"password", password}}), from(client))
                .status;
        };
        // A guesser tries 50 addresses through the proxy.
        for (int attempt = 0; attempt < 50; ++attempt)
            QCOMPARE(
                logIn(QString("user%1@example.com").arg(attempt), "wrong horse!", "203.0.113.7"),
                401);
        // With a trusted proxy this client has made no attempt yet and signs in. Without trust the
        // 50 guesses all count for the proxy's own address, so even the right password from
        // another client gets 429.
        QCOMPARE(logIn("mai@example.com", "correct horse", "198.51.100.2"), trusted ? 200 : 429);
        // The guesser is refused in both rows: its forwarded address has used up 50 attempts, or
        // the proxy's address has.
        QCOMPARE(logIn("mai@example.com", "correct horse", "203.0.113.7"), 429);

        // The header claims a loopback client, which must not help. This is checked in both rows,
        // so the route stays closed whether or not the proxy is trusted.
        const Reply outbox = server_->request("GET", "/api/dev/outbox?email=mai%40example.com", {},
                                              {{"X-Forwarded-For", "127.0.0.1"}});
        QVERIFY2(outbox.status == 404 || outbox.status == 403,
                 std::to_string(outbox.status).c_str());
        if (trusted) {
            // The request log has to name the forwarded client, not the proxy, followed by the
            // method, the path and the status.
            const std::vector<std::string> log = server_->logLines();
            QVERIFY(std::any_of(log.begin(), log.end(), [](const std::string& line) {
                return line.find(" 198.51.100.2 POST /api/auth/login 200") != std::string::npos;
            }));
        }
    }

    // Wrong passwords count per address and client network: guesses from elsewhere do not lock
    // the owner out, while the guesser's own network is held back.
    void wrongPasswordsFromElsewhereDoNotLockTheOwnerOut() {
        newVerifiedAccount("mai@example.com", "correct horse");
        AuthService& auth = server_->application().auth();
        // Calls the service directly, since each attempt needs a client address of its own. A
        // successful sign-in counts as 200, a refusal as the status of its exception.
        const auto status = [&](const char* password, const char* client) {
            try {
                auth.logIn("mai@example.com", password, client);
                return 200;
            } catch (const HttpError& error) {
                return error.status();
            }
        };
        // Ten failures use up what this account allows this one network. The next attempt from
        // there is refused although its password is right; the attempts after it come from other
        // networks and are judged normally.
        for (int attempt = 0; attempt < 10; ++attempt)
            QCOMPARE(status("wrong horse!", "203.0.113.5"), 401);
        QCOMPARE(status("correct horse", "203.0.113.5"), 429);  // the guesser's network
        QCOMPARE(status("correct horse", "203.0.113.77"), 200); // a neighbour's address
        QCOMPARE(status("correct horse", "198.51.100.7"), 200); // the owner, elsewhere
        QCOMPARE(status("correct horse", "2001:db8:1:2::5"), 200);
    }

    // Attempts refused by one limit use up nothing; signing in successfully is no failure.
    void onlyFailedAndAdmittedAttemptsCount() {
        newVerifiedAccount("mai@example.com", "correct horse");
        AuthService& auth = server_->application().auth();
        // Takes the e-mail address as well, because this test has to exhaust a client's limit on
        // addresses other than the account's own.
        const auto status = [&](const std::string& email, const char* password,
                                const char* client) {
            try {
                auth.logIn(email, password, client);
                return 200;
            } catch (const HttpError& error) {
                return error.status();
            }
        };
        // Ten failures would bring a 429, so fifteen successes in a row from one client show that
        // a successful sign-in is not counted as a failure.
        for (int attempt = 0; attempt < 15; ++attempt)
            QCOMPARE(status("mai@example.com", "correct horse", "198.51.100.7"), 200);

        // A client that used up its own limit on other addresses…
        for (int attempt = 0; attempt < 50; ++attempt)
            QCOMPARE(status("u" + std::to_string(attempt) + "@example.com", "x", "203.0.113.5"),
                     401);
        // …is refused for this one, and those refusals do not count against the address.
        for (int attempt = 0; attempt < 10; ++attempt)
            QCOMPARE(status("mai@example.com", "wrong horse!", "203.0.113.5"), 429);
        QCOMPARE(status("mai@example.com", "correct horse", "203.0.113.6"), 200);
    }

    // Refused sign-ins with huge addresses once kept every address in memory for 15 minutes.
    void refusedSignInsHoldNoMemoryForTheirAddress() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine: the resident size says "
              "nothing about what the server still holds");
#endif
        // The second field of statm is the number of resident pages. The first read takes the
        // total size and the second overwrites it, so `pages` ends up holding the resident count,
        // which the page size turns into bytes.
        const auto residentBytes = [] {
            std::ifstream statm("/proc/self/statm");
            long pages = 0;
            statm >> pages >> pages;
            return pages * sysconf(_SC_PAGESIZE);
        };
        AuthService& auth = server_->application().auth();
        // One MiB for the local part alone. The attempt number put in front makes each address
        // different, so none of them can share a stored entry.
        const std::string huge = std::string(1024 * 1024, 'a') + "@example.com";
        const long before = residentBytes();
        // Each attempt also comes from its own client address, so the limit per client does not
        // cut the series short.
        for (int attempt = 0; attempt < 60; ++attempt) {
            try {
                auth.logIn(std::to_string(attempt) + huge, "wrong horse!",
                           "203.0.113." + std::to_string(attempt));
            } catch (const HttpError&) {
            }
        }
        // Sixty addresses of one MiB would add at least 60 MiB if they were kept. The bound of 30
        // MiB is half of that and leaves room for ordinary growth during the calls.
        const long grown = residentBytes() - before;
        QVERIFY2(grown < 30L * 1024 * 1024, std::to_string(grown).c_str());
    }

    // A verified address once answered about ten times faster (no password hash): the time
    // told who has an account.
    void signUpTakesAsLongForATakenAddress() {
        newVerifiedAccount("lan@example.com", "correct horse");
        // Measures real time with steady_clock, as the server's own clock stands still. The first
        // round for the new address creates an account, so its later rounds meet one that exists
        // but is unverified, whereas the other address is verified throughout.
        const auto timed = [&](const QString& email) {
            std::vector<double> times;
            for (int i = 0; i < 3; ++i) {
                const auto started = std::chrono::steady_clock::now();
                if (signUp(email, "another password").status != 200)
                    throw std::runtime_error("sign-up refused");
                times.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count());
            }
            // With three sorted values the middle one is the median, so a single slow or fast
            // round does not decide the result.
            std::sort(times.begin(), times.end());
            return times[1];
        };
        const double taken = timed("lan@example.com");
        const double fresh = timed("new@example.com");
        // The bound is one-sided and loose, to allow for a busy machine. With 0.20 s for the new
        // address, 0.15 s for the taken one passes, while 0.02 s fails because it is below 0.10 s.
        QVERIFY2(taken > fresh / 2,
                 (std::to_string(taken) + " s against " + std::to_string(fresh) + " s").c_str());
    }

    // Sign-up and reset codes go out through a real SMTP relay (STARTTLS, login) when one is
    // configured: the code read from the delivered mail verifies the account, and the request
    // never waits for the relay.
    void codesArriveThroughTheMailRelay() {
        // The relay gets a CA and certificate of its own, apart from the server's. The server can
        // check the relay only because this CA file is handed to it as smtpCaFile below.
        QTemporaryDir relayTls;
        const TlsFiles relayFiles = TlsFiles::ensureIn(relayTls.path().toStdString());
        SmtpSink relay(relayFiles);
        server_ = std::make_unique<TestServer>();
        // With the development outbox off, mail goes to the relay. lastCode() reads that outbox,
        // so the code has to be taken from the delivered message instead.
        server_->options().devOutbox = false;
        server_->options().smtpUrl = relay.url();
        server_->options().smtpUser = "rondevo";
        server_->options().smtpPassword = "s3cret pass";
        server_->options().mailFrom = "no-reply@meet.example.org";
        server_->options().smtpCaFile = relayFiles.caCertificate;
        server_->start();

        QCOMPARE(signUp("mai@example.com", "correct horse").status, 200);
        // Sign-up has already answered by now and delivery goes on in the background. The macro
        // therefore checks repeatedly, for up to 20 seconds, before it gives up.
        QTRY_COMPARE_WITH_TIMEOUT(relay.received().size(), 1, 20000);
        const QJsonObject mail = relay.received().front();
        QCOMPARE(mail["to"].toString(), "mai@example.com");
        QCOMPARE(mail["from"].toString(), "Rondevo <no-reply@meet.example.org>");
        // Takes what follows the first ": " and keeps six characters: "code: 123456 and more"
        // becomes "123456 and more" and then "123456". A mail text with an earlier ": " would
        // break this.
        const QString code = mail["text"].toString().section(": ", 1).left(6);
        QCOMPARE(verify("mai@example.com", code).user.email, std::string("mai@example.com"));
        // Nothing went to the development outbox.
        QVERIFY(!fs::exists(server_->dataDirectory() / "outbox.jsonl"));
    }

    void sessionsExpire() {
        server_ = std::make_unique<TestServer>();
        // Set to a round hour so that the expiry below can be written as 3600 seconds.
        server_->options().sessionLifetime = 1h;
        server_->start();
        const AuthSession session = newVerifiedAccount("mai@example.com", "correct horse");
        QCOMPARE(session.expires_at, epochSeconds(server_->now()) + 3600);
        // One second before expires_at the session still works. The next second reaches 3600
        // exactly and must be refused, so the expiry time itself no longer belongs to the session.
        server_->advance(3599s);
        QCOMPARE(sessionStatus(session.access_token), 200);
        server_->advance(1s);
        const Reply expired = server_->json("GET", "/api/auth/session", session.access_token);
        QCOMPARE(expired.status, 401);
        QVERIFY(errorOf(expired).contains("expired"));
    }

    void bearerTokensAreCheckedStrictly_data() {
        QTest::addColumn<QString>("authorization");
        QTest::newRow("no header") << "";
        QTest::newRow("another scheme") << "Basic bWFpOnB3";
        QTest::newRow("scheme only") << "Bearer ";
        // Has the same length as a real token, so it cannot be refused for its length and has to
        // be looked up.
        QTest::newRow("unknown token") << "Bearer " + QString(64, 'a');
        // The real token exists only once the test has made an account, so the rows carry
        // placeholders that the test fills in.
        QTest::newRow("token with an extra character") << "Bearer %TOKEN%x";
        QTest::newRow("token in upper case") << "Bearer %UPPERTOKEN%";
    }
    void bearerTokensAreCheckedStrictly() {
        const AuthSession session = newVerifiedAccount("mai@example.com", "correct horse");
        QFETCH(QString, authorization);
        const QString token = QString::fromStdString(session.access_token);
        // Neither placeholder contains the other, so the order of the two replacements does not
        // matter.
        authorization.replace("%UPPERTOKEN%", token.toUpper()).replace("%TOKEN%", token);
        std::map<std::string, std::string> headers;
        // The empty row means that the header is left out, which differs from sending it with an
        // empty value.
        if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const Reply reply = server_->request("GET", "/api/auth/session", {}, headers);
        QCOMPARE(reply.status, 401);
        QVERIFY(!errorOf(reply).isEmpty());
        // The scheme name itself is case-insensitive.
        QCOMPARE(server_
                     ->request("GET", "/api/auth/session", {},
                               {{"Authorization", "bearer " + session.access_token}})
                     .status,
                 200);
    }

    // Tokens, codes and passwords are kept only as hashes.
    void secretsAreNotStoredInTheClear() {
        const AuthSession session = newVerifiedAccount("mai@example.com", "correct horse");
        QCOMPARE(post("/api/auth/forgot-password", jsonBody({{"email", "mai@example.com"}})).status,
                 200);
        // The code is left unused, so the database is examined while the reset is still pending
        // and the session is still open.
        const std::string code = lastCode("mai@example.com", "reset").toStdString();

        // Taken only after the last request, because the lock is held until the end of the test.
        auto held = server_->application().database().lock();
        for (const char* query :
             {"SELECT token_hash FROM sessions", "SELECT code_hash FROM email_codes",
              "SELECT password_hash FROM users", "SELECT data FROM auth_flows"}) {
            // Each value is searched for all three secrets and not just the one its table is
            // about, so a token or code that strayed into another table would be found too.
            auto select = held.prepare(query);
            while (select.step()) {
                const std::string value = select.text(0);
                QVERIFY(value.find(session.access_token) == std::string::npos);
                QVERIFY(value.find(code) == std::string::npos);
                QVERIFY(value.find("correct horse") == std::string::npos);
            }
        }
    }

    void malformedBodiesAreRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // In the sign-up rows the password has the required 8 bytes, so the refusal comes from
        // what the row's name says.
        QTest::newRow("signup without a name")
            << "/api/auth/signup"
            << "{\"email\":\"a@example.com\",\"password\":\"12345678\"}";
        QTest::newRow("signup with a blank name")
            << "/api/auth/signup"
            << "{\"fullName\":\"  \",\"email\":\"a@example.com\",\"password\":\"12345678\"}";
        QTest::newRow("signup with an implausible address")
            << "/api/auth/signup"
            << "{\"fullName\":\"A\",\"email\":\"a@b\",\"password\":\"12345678\"}";
        // The eight digits would be long enough as text. A number must be refused and not
        // converted into a password.
        QTest::newRow("login with a number as password")
            << "/api/auth/login"
            << "{\"email\":\"a@example.com\",\"password\":12345678}";
        QTest::newRow("verify without the code") << "/api/auth/verify"
                                                 << "{\"email\":\"a@example.com\"}";
        QTest::newRow("not an object") << "/api/auth/forgot-password"
                                       << "[\"a@example.com\"]";
        QTest::newRow("truncated") << "/api/auth/resend"
                                   << "{\"email\":\"a@exa";
    }
    void malformedBodiesAreRefused() {
        QFETCH(QString, path);
        QFETCH(QString, body);
        // The bodies are sent as written, since jsonBody() could not produce an array, a number or
        // a cut-off object. No account is needed: each body has to be refused for its form alone.
        const Reply reply = post(path.toStdString(), body.toStdString());
        QCOMPARE(reply.status, 400);
        QVERIFY(!errorOf(reply).isEmpty());
    }

    // A refusal is worded in the language the request asks for when the server knows the
    // message; the English text then comes along as the key clients recognise it by.
    void refusalsFollowAcceptLanguage_data() {
        QTest::addColumn<QString>("acceptLanguage"); // empty: no header
        QTest::addColumn<QString>("shown");
        // Tells whether the reply carries errorKey. It does so only when the shown text is a
        // translation, as the English text already is the key.
        QTest::addColumn<bool>("keyed");
        const QString english = "Invalid email or password";
        const QString vietnamese = "Email hoặc mật khẩu không đúng";
        QTest::newRow("no header") << "" << english << false;
        QTest::newRow("vi") << "vi" << vietnamese << true;
        QTest::newRow("regional vi") << "vi-VN,vi;q=0.9" << vietnamese << true;
        QTest::newRow("en") << "en-US" << english << false;
        // The weights decide, not the order: 0.8 for English beats 0.4 for Vietnamese. In the next
        // row Vietnamese has no weight, which counts as 1, and so beats 0.4.
        QTest::newRow("en preferred over vi") << "vi;q=0.4, en;q=0.8" << english << false;
        QTest::newRow("vi preferred over en") << "en;q=0.4, vi" << vietnamese << true;
        // A weight of 0 rules the language out. French is not available either, so the answer
        // falls back to English, as in the row after it.
        QTest::newRow("vi refused") << "vi;q=0, fr" << english << false;
        QTest::newRow("unsupported only") << "fr-FR, de" << english << false;
    }
    void refusalsFollowAcceptLanguage() {
        QFETCH(QString, acceptLanguage);
        QFETCH(QString, shown);
        QFETCH(bool, keyed);
        newVerifiedAccount("lan@example.com", "correct horse");
        std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
        if (!acceptLanguage.isEmpty())
            headers["Accept-Language"] = acceptLanguage.toStdString();
        const Reply reply = server_->request(
            "POST", "/api/auth/login",
            jsonBody({{"email", "lan@example.com"}, {"password", "wrong horse!"}}), headers);
        QCOMPARE(reply.status, 401);
        const QJsonObject body =
            QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
        QCOMPARE(body.value("error").toString(), shown);
        // Checks both directions: the key must be there with a translation and absent without one.
        QCOMPARE(body.contains("errorKey"), keyed);
        if (keyed)
            QCOMPARE(body.value("errorKey").toString(), QString("Invalid email or password"));
    }

    // A message the catalogue does not hold is answered in English whatever is asked.
    void messagesOutsideTheCatalogueStayEnglish() {
        // The route is asked with GET while sign-in uses POST, which brings a refusal that has no
        // Vietnamese text.
        const Reply reply =
            server_->request("GET", "/api/auth/login", {}, {{"Accept-Language", "vi"}});
        QCOMPARE(reply.status, 405);
        // Comparing the whole body also shows that no errorKey is added when the message stays
        // English.
        QCOMPARE(reply.body, std::string("{\"error\":\"Method not allowed\"}"));
    }
};

// Runs the tests without a GUI application object, so no display is needed. The include below
// brings in the code that moc generates, which a Q_OBJECT class defined in a .cpp file needs in
// order to link.
QTEST_GUILESS_MAIN(AuthAccountsTest)
#include "tst_auth_accounts.moc"
