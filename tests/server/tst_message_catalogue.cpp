#include "http/MessageCatalogue.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace rondevo::server;

namespace {

const QString serverSources = QStringLiteral(RONDEVO_SOURCE_DIR "/server/src");

// Complaints only a broken client provokes; the app never shows them to a person, and they stay
// in the language of the protocol.
const QSet<QString> protocolComplaints{
    QStringLiteral("The Authorization header must read \"Bearer <token>\""),
    QStringLiteral("The bearer token is malformed"),
    QStringLiteral("The code verifier does not match this sign-in"),
    QStringLiteral("Malformed request target"),
    QStringLiteral("Malformed request"),
    QStringLiteral("Method not allowed"),
    QStringLiteral("Request header too large"),
    QStringLiteral("Request body ended early"),
    QStringLiteral("Request body must be UTF-8 text"),
    QStringLiteral("Request body must be a JSON object"),
    QStringLiteral("Idempotency-Key must be 1 to 128 visible ASCII characters"),
    QStringLiteral("A request with this Idempotency-Key is still in progress"),
    QStringLiteral("This Idempotency-Key was already used for a different request"),
    QStringLiteral("No such tile"),
    QStringLiteral("Type must be \"private\" or \"public\""),
    QStringLiteral("The avatar must be sent as multipart/form-data"),
    QStringLiteral("The multipart body names no boundary"),
    QStringLiteral("The multipart body has no part named \"file\""),
};

QString unescaped(const QString& literal) {
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == u'\\' && i + 1 < literal.size())
            ++i;
        text.append(literal[i]);
    }
    return text;
}

// The messages a route answers with: literals in the statements that make an error reply,
// comments left out. A literal that reads as words (a capital, a space, more) is a message.
QStringList messagesInSources() {
    static const QRegularExpression comment(QStringLiteral("//[^\\n]*|/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression makesError(
        QStringLiteral("HttpError\\(|Response::error\\(|sendErrorAndClose\\("));
    static const QRegularExpression literals(
        QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\"(?:\\s*\"((?:[^\"\\\\\\n]|\\\\.)*)\")*"));
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression words(QStringLiteral("^[A-Z][a-z]*[ ]\\S"));
    QStringList messages;
    QDirIterator files(serverSources, {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString code = QString::fromUtf8(file.readAll());
        // A "//" inside a literal ("https://") is no comment: take literals out of harm's way.
        code.replace(QRegularExpression(QStringLiteral("https?://")), QStringLiteral("https:\\/"));
        code.remove(comment);
        code.replace(QStringLiteral("https:\\/"), QStringLiteral("https://"));
        for (const QString& statement : code.split(u';')) {
            if (!makesError.match(statement).hasMatch())
                continue;
            for (const auto& joined : literals.globalMatch(statement)) {
                QString text;
                for (const auto& part : piece.globalMatch(joined.captured(0)))
                    text += unescaped(part.captured(1));
                if (words.match(text).hasMatch())
                    messages.append(text);
            }
        }
    }
    return messages;
}

} // namespace

// A person reads the server's messages in the interface language: every one a route can send
// is in the catalogue, or is a complaint about the protocol that the app never provokes.
class TestMessageCatalogue : public QObject {
    Q_OBJECT

private slots:
    void everyMessageARouteSendsIsTranslated() {
        const QStringList messages = messagesInSources();
        // The scan sees the routes at all: a change to how errors are made must not empty it.
        QVERIFY2(messages.size() > 80, qPrintable(QString::number(messages.size())));
        QStringList missing;
        for (const QString& message : messages)
            if (!protocolComplaints.contains(message) &&
                !translateMessage(message.toStdString(), Language::Vietnamese))
                missing.append(message);
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable("not in the catalogue: " + missing.join(" | ")));
    }

    // The text rules name a field in their messages; every field a route names, with each
    // ending, is translated.
    void fieldMessagesAreTranslated() {
        static const QRegularExpression namedField(
            QStringLiteral("require(?:Optional)?Text\\([^;]*?,\\s*\"([^\"]+)\""));
        QSet<QString> named;
        QDirIterator files(serverSources, {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                for (const auto& match : namedField.globalMatch(QString::fromUtf8(file.readAll())))
                    named.insert(match.captured(1));
        }
        QVERIFY2(named.size() > 10, qPrintable(QStringList(named.begin(), named.end()).join(", ")));
        QStringList missing;
        for (const QString& field : named)
            for (const char* ending :
                 {" is required", " is too long", " must not contain control characters"})
                if (!translateMessage((field + ending).toStdString(), Language::Vietnamese))
                    missing.append(field + ending);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(" | ")));
        QCOMPARE(QString::fromStdString(
                     *translateMessage("Meeting title is too long", Language::Vietnamese)),
                 QString("Tên buổi hẹn quá dài"));
        QVERIFY(!translateMessage("Meeting title is too", Language::Vietnamese));
    }

    // Messages put together from parts, which the scan cannot see whole.
    void composedMessagesAreTranslated_data() {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("vietnamese");
        QTest::newRow("apple") << "Apple sign-in is not configured"
                               << "Máy chủ chưa được thiết lập đăng nhập bằng Apple";
        QTest::newRow("google") << "Google sign-in is not configured"
                                << "Máy chủ chưa được thiết lập đăng nhập bằng Google";
        QTest::newRow("photo link") << "A photo link must be an https:// address"
                                    << "Liên kết ảnh phải là một địa chỉ https://";
        QTest::newRow("lead and details") << "Invalid request body: title"
                                          << "Nội dung yêu cầu không hợp lệ: title";
    }

    void composedMessagesAreTranslated() {
        QFETCH(QString, english);
        QFETCH(QString, vietnamese);
        const auto translated = translateMessage(english.toStdString(), Language::Vietnamese);
        QVERIFY(translated);
        QCOMPARE(QString::fromStdString(*translated), vietnamese);
        QVERIFY(!translateMessage(english.toStdString(), Language::English));
    }
};

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_message_catalogue.moc"
