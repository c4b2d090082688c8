#include "store/RecordValues.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

using namespace rondevo;

namespace {

const QString sourceDir = QStringLiteral(RONDEVO_SOURCE_DIR);

// "context: text" of every message in a table that has no finished translation.
QStringList untranslated(const QString& path) {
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
                source.clear();
                translation.clear();
                unfinished = false;
            } else if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                const QStringView type = xml.attributes().value("type");
                unfinished = type == u"unfinished" || type == u"vanished" || type == u"obsolete";
                // Plural forms come as <numerusform> children.
                translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            if (unfinished || translation.trimmed().isEmpty())
                missing.append(context + ": " + source);
        }
    }
    if (xml.hasError())
        missing.append(path + ": " + xml.errorString());
    return missing;
}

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
        lupdate.start(QStringLiteral("/usr/lib/qt6/bin/lupdate"),
                      QStringList{"-silent", "-no-obsolete", "-locations", "none",
                                  sourceDir + "/src/views", "-ts"} +
                          tables);
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        for (const QString& table : tables) {
            const QStringList missing = untranslated(table);
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QFileInfo(table).fileName() + " lacks: " + missing.join(" | ")));
        }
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
        QTest::newRow("unknown value") << "on the way"
                                       << "On The Way";
    }

    void recordValuesFollowTheLanguage() {
        QFETCH(QString, value);
        QFETCH(QString, vietnamese);
        const QString shown = RecordValues::titleCase(value);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/rondevo_vi.qm"));
        QCoreApplication::installTranslator(&translator);
        const QString translated =
            QCoreApplication::translate(RecordValues::translationContext, shown.toUtf8());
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
