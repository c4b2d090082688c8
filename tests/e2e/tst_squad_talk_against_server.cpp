#include "images/BoundedImageLoader.h"
#include "squads/BankAccountViewModel.h"
#include "squads/BillComposerViewModel.h"
#include "squads/QrCodeImage.h"
#include "squads/SquadDetailViewModel.h"
#include "support/SignedUpPerson.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::Person;
using rondevo::test::signUp;

namespace {

// waitFor must never see an exception: a failed load is a null picture here.
QCoro::Task<QImage> orNull(QCoro::Task<QImage> task) {
    try {
        co_return co_await std::move(task);
    } catch (const std::exception&) {
        co_return QImage();
    }
}

QVariantMap lastRow(const SquadDetailViewModel& chat) {
    return chat.messages()->get(chat.messages()->count() - 1);
}

} // namespace

// Two friends in one squad against the real server: talking, reacting, a bill split and posted,
// the payment code for a share, and the share marked paid.
class TestSquadTalkAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!server->baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server->caFile), std::nullopt);
        payer = signUp(*server, "Thảo Lê", "payer");
        friendOfPayer = signUp(*server, "Minh Trần", "friend");
        QVERIFY(payer && friendOfPayer);
        const QStringList members{friendOfPayer->id()};
        QVERIFY(await(payer->store->createSquad("Hội lẩu", "🍜", "", members)).value);
        QVERIFY2(payer->store->squads().squads.size() == 1, qPrintable(payer->store->error()));
        squadId = QString::fromStdString(payer->store->squads().squads.at(0).id);
        QVERIFY(await(friendOfPayer->store->refresh(false)).value);
    }

    void talkReactSplitAndSettle() {
        SquadDetailViewModel mine;
        mine.setStore(payer->store.get());
        mine.setSquadID(squadId);
        mine.setLanguage("vi");
        SquadDetailViewModel theirs;
        theirs.setStore(friendOfPayer->store.get());
        theirs.setSquadID(squadId);
        QCOMPARE(theirs.title(), QString("🍜 Hội lẩu"));
        QVERIFY(theirs.isEmpty());

        // A text message, seen by the other member once their conversation reloads.
        mine.setText("Tối nay ăn lẩu nhé?");
        QVERIFY(await(mine.runSend()).value);
        QCOMPARE(mine.text(), QString());
        QVERIFY(await(friendOfPayer->store->refresh(false)).value);
        QCOMPARE(theirs.messages()->count(), 1);
        const QString textId = lastRow(theirs).value("id").toString();
        QCOMPARE(lastRow(theirs).value("content").toString(), QString("Tối nay ăn lẩu nhé?"));
        QCOMPARE(lastRow(theirs).value("author").toString(), QString("Thảo Lê"));

        // A reaction, then the same again takes it back.
        QVERIFY(await(theirs.runReact(textId, "👍")).value);
        QVariantList reactions = lastRow(theirs).value("reactions").toList();
        QCOMPARE(reactions.size(), 1);
        QCOMPARE(reactions[0].toMap().value("label").toString(), QString("👍 1"));
        QVERIFY(reactions[0].toMap().value("mine").toBool());
        QVERIFY(await(theirs.runReact(textId, "👍")).value);
        QVERIFY(lastRow(theirs).value("reactions").toList().isEmpty());
        QVERIFY(await(theirs.runReact(textId, "🔥")).value);

        // The payer saves where to be paid, then splits 100.000 dong between both.
        BankAccountViewModel account;
        account.setStore(payer->store.get());
        account.setBank("970436");
        account.setAccountNumber("0011001234567");
        account.setAccountName("Lê Thị Thảo");
        QVERIFY(await(account.runSave()).value);
        QVERIFY2(!account.hasError(), qPrintable(account.error()));
        QVERIFY(account.saved());

        BillComposerViewModel composer;
        composer.setStore(payer->store.get());
        composer.setSquadID(squadId);
        composer.open();
        composer.setTitle("Lẩu thái");
        composer.setTotal("100001");
        QCOMPARE(composer.shares()->count(), 2);
        QCOMPARE(composer.shares()->get(0).value("amount").toString(), QString("50.001\u00A0₫"));
        QVERIFY(composer.hasBankAccount());
        QSignalSpy posted(&composer, &BillComposerViewModel::posted);
        QVERIFY(await(composer.runSubmit()).value);
        QVERIFY2(!composer.hasError(), qPrintable(composer.error()));
        QCOMPARE(posted.count(), 1);
        // Refreshed before closing: the bill is already in the payer's conversation.
        QCOMPARE(lastRow(mine).value("kind").toString(), QString("bill"));
        QCOMPARE(lastRow(mine).value("canMarkPaid").toBool(), false); // born paid

        QVERIFY(await(friendOfPayer->store->refresh(false)).value);
        const QVariantMap bill = lastRow(theirs);
        const QString billId = bill.value("id").toString();
        QCOMPARE(bill.value("billTotal").toString(), QString("100.001\u00A0₫"));
        QCOMPARE(bill.value("canMarkPaid").toBool(), true);
        QCOMPARE(bill.value("canSettle").toBool(), true);

        // The payment code scans back to the very payload: the payer's bank and account, the
        // friend's share (the second, without the remainder).
        const QString payload = theirs.settlement(billId).value("payload").toString();
        QVERIFY(payload.contains("0006970436011300110012345670208QRIBFTTA"));
        QVERIFY(payload.contains("540550000"));
        const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
        if (!zbarimg.isEmpty()) {
            QTemporaryDir scratch;
            const QString file = scratch.filePath("code.png");
            QVERIFY(QrCodeImage::render(payload, 6).save(file));
            QProcess scan;
            scan.start(zbarimg, {"--quiet", "--raw", file});
            QVERIFY(scan.waitForFinished(20000));
            QCOMPARE(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), payload);
        } else {
            qWarning("zbarimg is not installed: the code was not scanned back");
        }

        // The friend marks the share paid: the button goes, the check comes.
        QVERIFY(await(theirs.runMarkPaid(billId)).value);
        QVERIFY2(friendOfPayer->store->error().isEmpty(),
                 qPrintable(friendOfPayer->store->error()));
        const QVariantMap settled = theirs.messages()->get(theirs.messages()->indexOf(billId));
        QCOMPARE(settled.value("canMarkPaid").toBool(), false);
        QCOMPARE(settled.value("canSettle").toBool(), false);
        for (const QVariant& split : settled.value("splits").toList())
            QVERIFY(split.toMap().value("paid").toBool());
    }

    void theDemoPhotoComesFromTheServerItself() {
        // The demo account's squads link a photo on this very server, which the bounded loader
        // fetches like any other.
        test::PlatformDoubles device;
        BoundedImageLoader loader(&device.network, device.clock);
        const QUrl photo(server->baseUrl + "/demo/photos/coffee.jpg");
        const QImage image = QCoro::waitFor(orNull(loader.load(photo, QSize(320, 240))));
        QCOMPARE(image.size(), QSize(320, 240));
    }

private:
    std::unique_ptr<test::RunningServer> server = std::make_unique<test::RunningServer>();
    std::unique_ptr<Person> payer;
    std::unique_ptr<Person> friendOfPayer;
    QString squadId;
};

QTEST_MAIN(TestSquadTalkAgainstServer)
#include "tst_squad_talk_against_server.moc"
