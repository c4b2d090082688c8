/*
 * Checks the text of a bank transfer QR code, its checksum, the input it refuses, and the clean-up
 * of account holder names. The payload rows compare whole strings, so a change in field order, a
 * length, the folding of the purpose or the checksum shows up as a mismatch. Purpose and account
 * name follow different rules: the purpose keeps case, symbols and spacing, while the name is
 * reduced to capitals and single blanks. The test needs no application object, since it only calls
 * plain functions.
 */
#include "payments/VietQr.h"

#include <QtTest>

#include <stdexcept>

using namespace rondevo;

// The worked examples were built field by field from the published layout of the Vietnamese
// EMV payment code (ids 00, 01, 38 with the network id A000000727, the bank and the account,
// service QRIBFTTA, 53 = 704, 54, 58 = VN, 62/08, 63) and their checksums computed apart from
// this code: data/vietqr_reference.py builds them again with Python's own Unicode tables.
class TestVietQr : public QObject {
    Q_OBJECT

private slots:
    // The second check covers empty input: no byte is fed in, so the starting value 0xFFFF comes
    // back unchanged.
    void checksumMatchesTheStandardCheckValue() {
        // CRC-16/CCITT-FALSE of "123456789" is 0x29B1 by definition of the algorithm.
        QCOMPARE(crc16Ccitt("123456789"), std::uint16_t(0x29B1));
        QCOMPARE(crc16Ccitt(""), std::uint16_t(0xFFFF));
    }

    // Each field is a two-digit id, a two-digit length and the value. In the first row, field 38
    // has length 57: 14 for the network id, 31 for bank and account, 12 for the service. The 31
    // are 4 of header plus 27, made of 4 + 6 for the bank and 4 + 13 for the account.
    void payloadMatchesWorkedExamples_data() {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("amount"); // 0: none
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("payload");

        // clang-format off
        QTest::newRow("one payment with an amount and a purpose")
            << "970436" << "0011001234567" << qint64(150000) << "Lau nuong"
            << "00020101021238570010A00000072701270006970436011300110012345670208QRIBFTTA"
               "530370454061500005802VN62130809Lau nuong6304A092";
        // Without an amount, field 54 is left out and field 01 holds 11 instead of 12. Without a
        // purpose, field 62 is left out too, rather than written with length 0.
        QTest::newRow("reusable, without amount or purpose")
            << "970422" << "1234567890" << qint64(0) << ""
            << "00020101021138540010A00000072701240006970422011012345678900208QRIBFTTA"
               "53037045802VN630465E5";
        QTest::newRow("punctuation and case stay")
            << "970415" << "113366668888" << qint64(33334) << "rondevo: 34!"
            << "00020101021238560010A0000007270126000697041501121133666688880208QRIBFTTA"
               "53037045405333345802VN62160812rondevo: 34!63048E0C";
        QTest::newRow("a slash stays")
            << "970422" << "1234567890" << qint64(250000) << "Bill 12/2026"
            << "00020101021238540010A00000072701240006970422011012345678900208QRIBFTTA"
               "530370454062500005802VN62160812Bill 12/202663041455";
        QTest::newRow("capitals stay")
            << "970422" << "1234567890" << qint64(99000) << "ABC"
            << "00020101021238540010A00000072701240006970422011012345678900208QRIBFTTA"
               "53037045405990005802VN62070803ABC63044319";
        // Unicode gives đ no decomposition into d and a mark, so removing combining marks is not
        // enough; it needs a mapping of its own or it would end up as "?".
        QTest::newRow("marks and đ folded, symbols kept")
            << "970407" << "19036688001" << qint64(120500) << "Tiền ăn #3 (Đức & Ánh)"
            << "00020101021238550010A000000727012500069704070111190366880010208QRIBFTTA"
               "530370454061205005802VN62260822Tien an #3 (Duc & Anh)6304D1A4";
        // Here the marks are separate code points after the letters. They must vanish without a
        // "?" of their own: "Cafe sua" counts 8 characters, and field 62 is 4 + 8 = 12 long.
        QTest::newRow("marks typed apart from their letters")
            << "970418" << "12345678901234" << qint64(80000) << "Cafe\u0301 s\u01b0\u0306a"
            << "00020101021238580010A000000727012800069704180114123456789012340208QRIBFTTA"
               "53037045405800005802VN62120808Cafe sua630412A5";
        // The cup takes three bytes in UTF-8 but gives a single "?", so replacement goes by
        // character, not by byte.
        QTest::newRow("what ASCII cannot hold becomes ?")
            << "970416" << "123456789" << qint64(45000) << "Cà phê ☕ 50% off"
            << "00020101021238530010A0000007270123000697041601091234567890208QRIBFTTA"
               "53037045405450005802VN62200816Ca phe ? 50% off6304F933";
        QTest::newRow("a tab is no printable character")
            << "970436" << "0011001234567" << qint64(70000) << "Phở bò\ttái"
            << "00020101021238570010A00000072701270006970436011300110012345670208QRIBFTTA"
               "53037045405700005802VN62140810Pho bo?tai6304B9DD";
        // Leading, double and trailing spaces count towards the length: 2 + 3 + 2 + 6 + 2 = 15.
        // This row also shows a purpose without an amount, which keeps 11 in field 01.
        QTest::newRow("spaces as typed")
            << "970432" << "0987654321" << qint64(0) << "  hai  khoảng  "
            << "00020101021138540010A00000072701240006970432011009876543210208QRIBFTTA"
               "53037045802VN62190815  hai  khoang  63043A15";
        QTest::newRow("every printable symbol")
            << "970436" << "0011001234567" << qint64(1000) << "~{|}`^_[]\\@?>=<;"
            << "00020101021238570010A00000072701270006970436011300110012345670208QRIBFTTA"
               "5303704540410005802VN62200816~{|}`^_[]\\@?>=<;630478B0";
        // The limit counts characters, not UTF-8 bytes: "Lau nuong Da Lat, toi thu" is exactly 25,
        // while its accented form takes more bytes. Cutting by bytes would end the text earlier.
        QTest::newRow("cut after 25 characters")
            << "970436" << "0011001234567" << qint64(1000) << "Lẩu nướng Đà Lạt, tối thứ Bảy"
            << "00020101021238570010A00000072701270006970436011300110012345670208QRIBFTTA"
               "5303704540410005802VN62290825Lau nuong Da Lat, toi thu6304FFFD";
        // clang-format on
    }

    void payloadMatchesWorkedExamples() {
        QFETCH(QString, bin);
        QFETCH(QString, account);
        QFETCH(qint64, amount);
        QFETCH(QString, purpose);
        QFETCH(QString, payload);
        VietQrTransfer transfer{bin.toStdString(), account.toStdString(), std::nullopt,
                                purpose.toStdString()};
        // A 0 in the table means the optional stays empty. Passing it on as an amount would throw,
        // as the "zero amount" row of the refusals expects.
        if (amount)
            transfer.amount = amount;
        QCOMPARE(QString::fromStdString(vietQrPayload(transfer)), payload);
    }

    // Each row breaks one rule and keeps the other values acceptable, so a refusal points to that
    // rule. "12345ABC90", for instance, has ten characters, a length that passes when they are all
    // digits.
    void refusesWhatNoBankTakes_data() {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("amount");
        QTest::newRow("bank not in the list") << "123456"
                                              << "1234567890" << qint64(1);
        QTest::newRow("account with letters") << "970436"
                                              << "12345ABC90" << qint64(1);
        QTest::newRow("account too short") << "970436"
                                           << "12345" << qint64(1);
        QTest::newRow("account too long") << "970436"
                                          << "12345678901234567890" << qint64(1);
        QTest::newRow("zero amount") << "970436"
                                     << "1234567890" << qint64(0);
        QTest::newRow("negative amount") << "970436"
                                         << "1234567890" << qint64(-5);
    }

    void refusesWhatNoBankTakes() {
        QFETCH(QString, bin);
        QFETCH(QString, account);
        QFETCH(qint64, amount);
        // The amount is handed over as it is, so 0 arrives as a present amount and is refused,
        // unlike an absent one.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            vietQrPayload({bin.toStdString(), account.toStdString(), amount, "x"}));
    }

    void accountNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("Vietnamese marks and đ") << "Nguyễn Văn Đạt"
                                                << "NGUYEN VAN DAT";
        QTest::newRow("blanks squeezed") << "  tran \t thi  b "
                                         << "TRAN THI B";
        // The hyphen goes without leaving a gap, so "Le-Van" becomes one word, and the blank
        // before the dropped 2 must not stay at the end.
        QTest::newRow("digits and symbols dropped") << "Le-Van 2"
                                                    << "LEVAN";
        QTest::newRow("nothing left") << "123"
                                      << "";
    }

    void accountNames() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const std::string normal = vietQrAccountName(typed.toStdString());
        QCOMPARE(QString::fromStdString(normal), name);
        // What the clean-up returns must pass the check, with one exception: an empty result, as
        // from "123", is no valid name.
        QCOMPARE(isVietQrAccountName(normal), !name.isEmpty());
    }

    // The check does not repair anything: lower case, a double blank or a leading blank is
    // refused. The length limit is inclusive, so 50 letters pass and 51 fail.
    void accountNameRules() {
        QVERIFY(isVietQrAccountName("NGUYEN VAN A"));
        QVERIFY(!isVietQrAccountName("Nguyen Van A"));
        QVERIFY(!isVietQrAccountName("NGUYEN  VAN"));
        QVERIFY(!isVietQrAccountName(" NGUYEN"));
        QVERIFY(!isVietQrAccountName(std::string(51, 'A')));
        QVERIFY(isVietQrAccountName(std::string(50, 'A')));
    }

    void bankList() {
        // QVERIFY leaves the slot when it fails, so the next line does not dereference a bank that
        // was not found.
        QVERIFY(vietQrBank("970436"));
        QCOMPARE(vietQrBank("970436")->shortName, std::string_view("Vietcombank"));
        // Five of the six digits are not enough: the lookup takes the whole number, not a prefix.
        QVERIFY(!vietQrBank("97043"));
        for (const VietQrBank& bank : vietQrBanks())
            QCOMPARE(bank.bin.size(), std::size_t(6));
    }
};

QTEST_APPLESS_MAIN(TestVietQr)
#include "tst_vietqr.moc"
