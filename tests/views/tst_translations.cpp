#include "store/RecordValues.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

using namespace rondevo;

namespace {

const QString sourceDir = QStringLiteral(RONDEVO_SOURCE_DIR);

// "context: text" of every message in a table that has no finished translation.
QStringList untranslated(const QString& path) {
    // Problems with the file itself are returned as entries too, so an unreadable or broken table
    // cannot pass for a complete one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {path + ": cannot be read"};
    QStringList missing;
    QXmlStreamReader xml(&file);
    QString context, source, translation;
    bool unfinished = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"name") {
                context = xml.readElementText();
            } else if (xml.name() == u"message") {
                // Cleared for each message so that nothing carries over from the one before. The
                // context stays, since its name comes once ahead of all its messages.
                source.clear();
                translation.clear();
                unfinished = false;
            } else if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                // The attribute is read before the text, because readElementText() moves the
                // reader on to the end tag.
                const QStringView type = xml.attributes().value("type");
                unfinished = type == u"unfinished" || type == u"vanished" || type == u"obsolete";
                // Plural forms come as <numerusform> children.
                translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            // Judged at the end tag, when source and translation have both been seen. A message
            // with no translation element still has the empty string and is listed; an unfinished
            // one is listed even if it has text.
            if (unfinished || translation.trimmed().isEmpty())
                missing.append(context + ": " + source);
        }
    }
    if (xml.hasError())
        missing.append(path + ": " + xml.errorString());
    return missing;
}

// The folders whose C++ can put a text in front of a person; the update script reads the same.
const QStringList translatedFolders{QStringLiteral("src/views"), QStringLiteral("src/services")};

// The source texts of a table, in any context.
QSet<QString> sourcesOf(const QString& path) {
    QSet<QString> sources;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sources;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"source")
            sources.insert(xml.readElementText());
    }
    return sources;
}

// A C++ string literal's text, with the escapes this code base uses.
QString unescaped(QStringView literal) {
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            text.append(literal[i]);
            continue;
        }
        const QChar next = literal[++i];
        if (next == u'u' && i + 4 < literal.size()) {
            text.append(QChar(literal.mid(i + 1, 4).toString().toUShort(nullptr, 16)));
            i += 4;
        } else if (next == u'n') {
            text.append(u'\n');
        } else {
            text.append(next);
        }
    }
    return text;
}

// Statements of a C++ file with comments, raw strings and character literals taken out.
QStringList statementsOf(const QString& source) {
    QString code;
    qsizetype i = 0;
    while (i < source.size()) {
        if (source.mid(i, 2) == u"//") {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(u"*/", i);
            i = end < 0 ? source.size() : end + 2;
        } else if (source.mid(i, 2) == u"R\"") {
            const qsizetype open = source.indexOf(u'(', i);
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(close, open);
            i = end < 0 ? source.size() : end + close.size();
        } else if (source[i] == u'"' || source[i] == u'\'') {
            const QChar quote = source[i];
            const qsizetype start = i++;
            while (i < source.size() && source[i] != quote && source[i] != u'\n')
                i += source[i] == u'\\' ? 2 : 1;
            ++i;
            if (quote == u'"')
                code.append(source.mid(start, i - start));
        } else {
            code.append(source[i++]);
        }
    }
    return code.split(u';');
}

// Literals in C++ that read as words for a person (a capital, then a space and more words)
// and are not handed to a translation or to the log. Each has to be in a table, so that the
// screen that shows it (the alert, a status line) finds it in the interface language.
QStringList sentencesInCpp(const QString& folder) {
    static const QRegularExpression skipped(
        QStringLiteral("\\bq(C?)(Warning|Debug|Info|Critical)\\b|QT_TRANSLATE_NOOP|\\btr\\(|"
                       "translate\\("));
    static const QRegularExpression literals(
        QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\"(?:\\s*\"((?:[^\"\\\\\\n]|\\\\.)*)\")*"));
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression sentence(QStringLiteral("^[A-Z][a-z]*[ '\u2019]\\S"));
    QStringList found;
    QDirIterator files(sourceDir + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // The scripted doubles stand in for the platform in tests; no person reads them.
        if (files.next().contains(QStringLiteral("/Scripted")))
            continue;
        QFile file(files.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString& statement : statementsOf(QString::fromUtf8(file.readAll()))) {
            if (skipped.match(statement).hasMatch())
                continue;
            for (const auto& joined : literals.globalMatch(statement)) {
                QString text;
                for (const auto& part : piece.globalMatch(joined.captured(0)))
                    text += unescaped(part.captured(1));
                if (sentence.match(text).hasMatch())
                    found.append(QDir(sourceDir).relativeFilePath(files.filePath()) + ": " + text);
            }
        }
    }
    return found;
}

// Words in C++ that are not the interface's: what goes to another program or to the server.
const QSet<QString> notForPeople{
    QStringLiteral("Bearer "),       // the authorization scheme
    QStringLiteral("Live location"), // the labels a shared position is stored under
    QStringLiteral("Current location"),
    QStringLiteral("Invalid email or password"), // a server message recognised by its key
};

} // namespace

// One language at a time: every text the interface can show is in both tables, finished.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // The committed tables, brought in step with today's sources the way the update script does
    // it, must have nothing left to translate: a text added without a translation fails here.
    void everyTextHasAFinishedTranslation() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList tables;
        for (const QString& language : {QStringLiteral("vi"), QStringLiteral("en")}) {
            const QString name = QStringLiteral("rondevo_%1.ts").arg(language);
            const QString copy = dir.filePath(name);
            QVERIFY(QFile::copy(sourceDir + "/i18n/" + name, copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            tables.append(copy);
        }
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(
            QStringLiteral("/usr/lib/qt6/bin/lupdate"),
            QStringList{"-silent", "-no-obsolete", "-locations", "none"} +
                [] {
                    QStringList folders;
                    for (const QString& folder : translatedFolders)
                        folders.append(sourceDir + u'/' + folder);
                    return folders;
                }() +
                QStringList{"-ts"} + tables);
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        for (const QString& table : tables) {
            const QStringList missing = untranslated(table);
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QFileInfo(table).fileName() + " lacks: " + missing.join(" | ")));
        }

        // Words made in C++ outside a translation reach no table unless the same text is
        // registered for one; then the screen showing it translates it.
        const QSet<QString> known = sourcesOf(tables.first());
        QStringList outside;
        for (const QString& folder : translatedFolders)
            for (const QString& found : sentencesInCpp(folder)) {
                const QString text = found.section(QStringLiteral(": "), 1);
                if (!known.contains(text) && !notForPeople.contains(text))
                    outside.append(found);
            }
        QVERIFY2(outside.isEmpty(), qPrintable("not in a table: " + outside.join(" | ")));
    }

    // Record values are shown through the table when it knows them, and as the record gives
    // them otherwise.
    void recordValuesFollowTheLanguage_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("vietnamese");
        QTest::newRow("meeting status") << "planning"
                                        << "Đang bàn";
        QTest::newRow("meeting status in capitals") << "CONFIRMED"
                                                    << "Đã chốt";
        QTest::newRow("member status") << "accepted"
                                       << "Đã nhận lời";
        QTest::newRow("visibility") << "public"
                                    << "Công khai";
        QTest::newRow("notification type") << "meeting invite"
                                           << "Lời mời gặp mặt";
        QTest::newRow("everyone arrived") << "everyone arrived"
                                          << "Mọi người đã đến";
        QTest::newRow("unknown value") << "on the way"
                                       << "On The Way";
    }

    void recordValuesFollowTheLanguage() {
        QFETCH(QString, value);
        QFETCH(QString, vietnamese);
        // The title-cased form is the lookup key: "on the way" is looked up as "On The Way".
        const QString shown = RecordValues::titleCase(value);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/rondevo_vi.qm"));
        QCoreApplication::installTranslator(&translator);
        const QString translated =
            QCoreApplication::translate(RecordValues::translationContext, shown.toUtf8());
        // With the translator gone, translate() returns its source text, which the last comparison
        // relies on.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(translated, vietnamese);
        QCOMPARE(QCoreApplication::translate(RecordValues::translationContext, shown.toUtf8()),
                 shown);
    }

    // Counts take the plural form of the language: one member, two members, and Vietnamese's
    // one form for all.
    void countsTakeTheirPluralForm_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en, 1") << "en" << 1 << "1 member";
        QTest::newRow("en, 0") << "en" << 0 << "0 members";
        QTest::newRow("en, 3") << "en" << 3 << "3 members";
        QTest::newRow("vi, 1") << "vi" << 1 << "1 thành viên";
        QTest::newRow("vi, 3") << "vi" << 3 << "3 thành viên";
    }
    void countsTakeTheirPluralForm() {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, shown);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/rondevo_" + language + ".qm"));
        QCoreApplication::installTranslator(&translator);
        const QString meetingRow =
            QCoreApplication::translate("MeetingRow", "%n member(s)", nullptr, count);
        const QString squadRow =
            QCoreApplication::translate("SquadsView", "%n member(s)", nullptr, count);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(meetingRow, shown);
        QCOMPARE(squadRow, shown);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
