/*
 * Sends mail through SmtpTransport to SmtpSink, a local relay that records what it receives, and
 * compares the recorded mail with what was sent. The sink and the client settings share one set of
 * TLS files, so the normal case verifies; the failing cases each spoil one thing and then require
 * both a MailError and an empty sink. Settings that can never work are tested without a relay, as
 * the constructor must reject them.
 */
#include "auth/SmtpTransport.h"
#include "support/SmtpSink.h"
#include "tls/TlsFiles.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace fs = std::filesystem;

namespace {

// The code appears in the text and in its own field, so an error message quoting either would be
// caught by the search for 482913.
const MailMessage verification{.to = "mai@example.test",
                               .subject = "Mã xác nhận Rondevo của bạn",
                               .text = "Enter this code to verify your e-mail address: 482913. "
                                       "It is valid for 15 minutes.",
                               .code = "482913",
                               .purpose = "verify",
                               .time = ""};

} // namespace

// Mail through a real SMTP relay: always over TLS, logged in, and refused rather than sent in
// the clear or to a relay that cannot prove who it is.
class SmtpTest : public QObject {
    Q_OBJECT

    QTemporaryDir tlsDirectory_;
    // Members are initialised in the order they are declared, so the directory exists by the time
    // the certificates are written into it.
    TlsFiles tls_ = TlsFiles::ensureIn(tlsDirectory_.path().toStdString());

    // The working configuration; the tests for refusals start from it and change a single field.
    SmtpSettings settings(const SmtpSink& sink) const {
        return {.url = sink.url(),
                .user = "rondevo",
                .password = "s3cret pass",
                .from = "no-reply@meet.example.org",
                .caFile = tls_.caCertificate};
    }

private slots:
    void sendsOverStartTlsWithALogin() {
        SmtpSink sink(tls_);
        // 1798875900 seconds after the epoch is 07:45:00 UTC on 2 January 2027, the date header
        // expected below.
        SmtpTransport(settings(sink))
            .send(verification, SmtpTransport::date(Instant(std::chrono::seconds(1798875900))));
        const QList<QJsonObject> received = sink.received();
        QCOMPARE(received.size(), 1);
        const QJsonObject mail = received.front();
        QCOMPARE(mail["mailFrom"].toString(), "no-reply@meet.example.org");
        QCOMPARE(mail["rcptTo"].toArray(), QJsonArray{"mai@example.test"});
        QCOMPARE(mail["to"].toString(), "mai@example.test");
        QCOMPARE(mail["from"].toString(), "Rondevo <no-reply@meet.example.org>");
        // The subject has letters outside ASCII, so equality shows that they survive the encoding
        // for the mail header.
        QCOMPARE(mail["subject"].toString(), QString::fromStdString(verification.subject));
        QCOMPARE(mail["date"].toString(), "Sat, 02 Jan 2027 07:45:00 +0000");
        // Trimmed because a mail body may gain a line end on the way.
        QCOMPARE(mail["text"].toString().trimmed(), QString::fromStdString(verification.text));
    }

    // The first column selects what is spoiled, the second is a piece of text the error must
    // contain. It ties the refusal to the intended cause, not to some other failure.
    void refusesWhatWouldNotBeSafe_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("wrong password") << "password"
                                        << "Login denied";
        QTest::newRow("relay certificate not trusted") << "trust"
                                                       << "certificate";
        QTest::newRow("relay without STARTTLS") << "plain"
                                                << "SSL";
        QTest::newRow("line break in the recipient") << "recipient"
                                                     << "line break";
    }
    void refusesWhatWouldNotBeSafe() {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        // The second argument is true only for "plain", where the relay does not offer STARTTLS.
        SmtpSink sink(tls_, fault == "plain");
        SmtpSettings configured = settings(sink);
        MailMessage message = verification;
        // Without caFile, nothing vouches for the sink's certificate. The spoiled recipient would,
        // if passed on as it is, close the address and add a second RCPT TO command for someone
        // else.
        if (fault == "password")
            configured.password = "not the password";
        else if (fault == "trust")
            configured.caFile.reset();
        else if (fault == "recipient")
            message.to = "mai@example.test>\r\nRCPT TO:<someone@else.test";
        try {
            SmtpTransport(configured).send(message, "Sat, 02 Jan 2027 07:45:00 +0000");
            QFAIL("sent anyway");
        } catch (const MailError& error) {
            const QString what = error.what();
            QVERIFY2(what.contains(cause, Qt::CaseInsensitive), error.what());
            // The operator's log learns the cause, never the address, the code or a password.
            for (const char* secret : {"mai@example.test", "482913", "not the password"})
                QVERIFY2(!what.contains(secret), error.what());
        }
        QCOMPARE(sink.received().size(), 0);
    }

    void settingsThatCannotWorkAreRefusedAtStart_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("from");
        QTest::newRow("an https URL") << "https://relay.example.org"
                                      << "no-reply@example.org";
        QTest::newRow("no sender") << "smtp://relay.example.org:587"
                                   << "";
        // Written into a header unchanged, this sender would add a Bcc line of its own.
        QTest::newRow("a sender with a line break") << "smtp://relay.example.org:587"
                                                    << "a@example.org\r\nBcc: b@example.org";
    }
    void settingsThatCannotWorkAreRefusedAtStart() {
        QFETCH(QString, url);
        QFETCH(QString, from);
        // The constructor must throw, before there is a message to send; fields not named here
        // keep their defaults.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            SmtpTransport({.url = url.toStdString(), .from = from.toStdString()}));
    }
};

QTEST_GUILESS_MAIN(SmtpTest)
#include "tst_smtp.moc"
