/*
 * Pins down the text of a Vietnamese bank transfer QR code, along with the account name and bank
 * lookups that go with it. Slots with a _data partner run once for each of its rows, and either
 * compare the whole result or expect std::invalid_argument. The checksum function is checked on
 * its own against a known value, because the purpose test then uses it to recompute the end of a
 * payload. No state passes between the slots.
 */
#include "payments/VietQr.h"

#include <QtTest>

#include <stdexcept>

using namespace rondevo;

// The worked examples were built field by field from the published layout of the Vietnamese
// EMV payment code (ids 00, 01, 38 with the network id A000000727, the bank and the account,
// service QRIBFTTA, 53 = 704, 54, 58 = VN, 62/08, 63) and their checksums computed apart from
// this code.
class TestVietQr : public QObject {
    Q_OBJECT

private slots:
    void checksumMatchesTheStandardCheckValue() {
        // CRC-16/CCITT-FALSE of "123456789" is 0x29B1 by definition of the algorithm.
        QCOMPARE(crc16Ccitt("123456789"), std::uint16_t(0x29B1));
        // With no bytes to process, the algorithm's start value 0xFFFF comes back unchanged.
        QCOMPARE(crc16Ccitt(""), std::uint16_t(0xFFFF));
    }

    void payloadMatchesWorkedExamples_data() {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("amount"); // 0: none
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("payload");

        // Field 38 counts 57 characters: 14 for the network id, 4 + 27 for bank and account, 12
        // for the service. The 27 are 0006970436 (10) and 0113 with its 13 digits (17).
        QTest::newRow("one payment with an amount and a purpose")
            << "970436" << "0011001234567" << qint64(150000) << "Lau nuong"
            << "00020101021238570010A00000072701270006970436011300110012345670208QRIBFTTA"
               "530370454061500005802VN62130809Lau nuong6304A092";
        // Without an amount, field 01 reads 11 instead of 12, and fields 54 and 62 are left out
        // whole rather than sent empty.
        QTest::newRow("reusable, without amount or purpose")
            << "970422" << "1234567890" << qint64(0) << ""
            << "00020101021138540010A00000072701240006970422011012345678900208QRIBFTTA"
               "53037045802VN630465E5";
        // The first letter also becomes a capital. Ten characters remain, hence 0810 inside a
        // field 62 of 14.
        QTest::newRow("marks and symbols leave the purpose")
            << "970415" << "113366668888" << qint64(33334) << "rondevo: 34!"
            << "00020101021238560010A0000007270126000697041501121133666688880208QRIBFTTA"
               "5303704540533334" "5802VN62140810Rondevo 34630495F1";
    }

    void payloadMatchesWorkedExamples() {
        QFETCH(QString, bin);
        QFETCH(QString, account);
        QFETCH(qint64, amount);
        QFETCH(QString, purpose);
        QFETCH(QString, payload);
        VietQrTransfer transfer{bin.toStdString(), account.toStdString(), std::nullopt,
                                purpose.toStdString()};
        // A 0 in the table has to stay nullopt here, because a transfer that carries an amount of
        // 0 is refused.
        if (amount)
            transfer.amount = amount;
        QCOMPARE(QString::fromStdString(vietQrPayload(transfer)), payload);
    }

    void purposeIsShortPlainAscii() {
        // "Lẩu nướng Đà Lạt, tối thứ Bảy" folds to ASCII, loses its comma and stops at 25
        // characters, without the blank the cut leaves.
        const std::string payload = vietQrPayload(
            {"970436", "0011001234567", 1000, "Lẩu nướng Đà Lạt, tối thứ Bảy"});
        // The kept text has 24 characters, the 25th being the dropped blank, so field 62 counts 4
        // + 24 = 28. Capitals after the first letter become small.
        QVERIFY(payload.find("5802VN62280824Lau nuong da lat toi thu6304") != std::string::npos);
        // The checksum still covers the whole text.
        char crc[5];
        // The sum takes in the 6304 header and leaves out only its four digits. %04X keeps leading
        // zeros, which the fixed length needs.
        std::snprintf(crc, sizeof crc, "%04X",
                      unsigned(crc16Ccitt(std::string_view(payload).substr(0, payload.size() - 4))));
        QCOMPARE(QString::fromStdString(payload.substr(payload.size() - 4)), QString(crc));
    }

    void refusesWhatNoBankTakes_data() {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("amount");
        // The number has the right six digits and the other values are valid, so only the bank
        // list can refuse it.
        QTest::newRow("bank not in the list") << "123456" << "1234567890" << qint64(1);
        QTest::newRow("account with letters") << "970436" << "12345ABC90" << qint64(1);
        QTest::newRow("account too short") << "970436" << "12345" << qint64(1);
        QTest::newRow("account too long") << "970436" << "12345678901234567890" << qint64(1);
        QTest::newRow("zero amount") << "970436" << "1234567890" << qint64(0);
        QTest::newRow("negative amount") << "970436" << "1234567890" << qint64(-5);
    }

    void refusesWhatNoBankTakes() {
        QFETCH(QString, bin);
        QFETCH(QString, account);
        QFETCH(qint64, amount);
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            vietQrPayload({bin.toStdString(), account.toStdString(), amount, "x"}));
    }

    void accountNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // Đ has no Unicode decomposition, so stripping combining marks alone would not turn it
        // into D.
        QTest::newRow("Vietnamese marks and đ") << "Nguyễn Văn Đạt" << "NGUYEN VAN DAT";
        QTest::newRow("blanks squeezed") << "  tran \t thi  b " << "TRAN THI B";
        // The hyphen vanishes without leaving a blank, and the blank before the dropped 2 goes
        // too.
        QTest::newRow("digits and symbols dropped") << "Le-Van 2" << "LEVAN";
        QTest::newRow("nothing left") << "123" << "";
    }

    void accountNames() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const std::string normal = vietQrAccountName(typed.toStdString());
        QCOMPARE(QString::fromStdString(normal), name);
        // Whatever the normaliser returns must pass the validator, except the empty string, which
        // is no name.
        QCOMPARE(isVietQrAccountName(normal), !name.isEmpty());
    }

    void accountNameRules() {
        QVERIFY(isVietQrAccountName("NGUYEN VAN A"));
        QVERIFY(!isVietQrAccountName("Nguyen Van A"));
        QVERIFY(!isVietQrAccountName("NGUYEN  VAN"));
        QVERIFY(!isVietQrAccountName(" NGUYEN"));
        // Fifty characters are the limit: 51 fail and 50 pass.
        QVERIFY(!isVietQrAccountName(std::string(51, 'A')));
        QVERIFY(isVietQrAccountName(std::string(50, 'A')));
    }

    void bankList() {
        // Must come before the next line, which dereferences the result.
        QVERIFY(vietQrBank("970436"));
        QCOMPARE(vietQrBank("970436")->shortName, std::string_view("Vietcombank"));
        QVERIFY(!vietQrBank("97043"));
        for (const VietQrBank& bank : vietQrBanks())
            QCOMPARE(bank.bin.size(), std::size_t(6));
    }
};

QTEST_APPLESS_MAIN(TestVietQr)
#include "tst_vietqr.moc"
