/*
 * Checks how amounts of money get from text to number and back. The first test gives plain
 * decimals to parseAmount, the second gives text typed in a certain language to readTypedAmount,
 * and the third renders numbers with formatMoney. The two readers differ in strictness: an
 * exponent or a trailing point passes the first and is malformed for the second. Each test is a
 * table of rows plus a short body that runs once per row, and rows share no state.
 */
#include "money/Money.h"
#include "money/TypedAmount.h"

#include <QtTest>

#include <cmath>

using namespace rondevo;

// Qt Test finds the private slots through moc and calls a function's _data twin first, then the
// function itself once per row. QFETCH looks a column up by name and type, so both must agree
// between the twins.
class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void parsesOnlyPlainDecimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("value");

        QTest::newRow("whole") << "100000" << true << 100000.0;
        QTest::newRow("decimal point") << "10.5" << true << 10.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("minus sign parses; the split refuses it") << "-3" << true << -3.0;
        QTest::newRow("exponent") << "1.5e5" << true << 150000.0;
        QTest::newRow("negative exponent") << "25E-1" << true << 2.5;
        QTest::newRow("zero") << "0" << true << 0.0;

        // From here on the text is refused. The 0.0 only fills the column, because the body
        // compares values just for the rows that parse.
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("comma as decimal separator") << "10,5" << false << 0.0;
        // Refused as a whole, not read up to the second point as 100.
        QTest::newRow("grouping") << "100.000.000" << false << 0.0;
        QTest::newRow("grouping with commas") << "1,000" << false << 0.0;
        QTest::newRow("leading blank") << " 10" << false << 0.0;
        QTest::newRow("trailing blank") << "10 " << false << 0.0;
        QTest::newRow("currency sign") << "10₫" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        // The C library's strtod takes inf, nan and 0x10 as numbers, so these three rows keep such
        // spellings from passing as amounts.
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
        // The largest double is about 1.8e308, so this text is well formed but has no finite
        // value. It has to be refused, not turned into infinity.
        QTest::newRow("beyond doubles") << "1e400" << false << 0.0;
    }

    void parsesOnlyPlainDecimals() {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(double, value);
        const auto parsed = parseAmount(text.toStdString());
        // A failed QCOMPARE leaves the function, so the dereference below is reached only when the
        // optional really holds a value.
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(*parsed, value);
    }

    // An amount is read the way the interface language writes it, or refused with a reason;
    // never read another way.
    void readsAmountsTypedInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("text");
        // The problem travels as an int, so the enum needs no metatype of its own to be a column.
        QTest::addColumn<int>("problem");
        QTest::addColumn<double>("value");
        const int none = int(AmountProblem::None);
        const int malformed = int(AmountProblem::Malformed);
        const int decimals = int(AmountProblem::TooManyDecimals);

        // In vi the point groups thousands and the comma starts the decimals, so 185.000 is 185000
        // and not 185.
        QTest::newRow("vi: grouped thousands") << "vi"
                                               << "VND"
                                               << "185.000" << none << 185000.0;
        QTest::newRow("vi: plain digits") << "vi"
                                          << "VND"
                                          << "185000" << none << 185000.0;
        QTest::newRow("vi: millions") << "vi"
                                      << "VND"
                                      << "1.250.000" << none << 1250000.0;
        QTest::newRow("vi: decimal comma") << "vi"
                                           << "USD"
                                           << "10,5" << none << 10.5;
        QTest::newRow("vi: both") << "vi"
                                  << "USD"
                                  << "1.234,56" << none << 1234.56;
        QTest::newRow("vi: blanks around") << "vi"
                                           << "VND"
                                           << " 50.000 " << none << 50000.0;
        // The point can only group here, and a group needs three digits. The lone 5 makes the text
        // malformed; it is not taken as ten and a half.
        QTest::newRow("vi: a point before decimals") << "vi"
                                                     << "USD"
                                                     << "10.5" << malformed << 0.0;
        // The comma starts decimals in vi, so this is 185 with three decimals where the dong takes
        // none. The problem is the decimals, not the form, even though the digits after the comma
        // are zeros.
        QTest::newRow("vi: English grouping") << "vi"
                                              << "VND"
                                              << "185,000" << decimals << 0.0;
        // The middle group has two digits, so the text is refused; dropping the points would have
        // given 185000.
        QTest::newRow("vi: groups of two") << "vi"
                                           << "VND"
                                           << "1.85.000" << malformed << 0.0;
        // The form is right for vi and the same text passes above with USD. Only the currency
        // makes it fail.
        QTest::newRow("vi: dong take no decimals") << "vi"
                                                   << "VND"
                                                   << "10,5" << decimals << 0.0;
        QTest::newRow("vi: two decimal commas") << "vi"
                                                << "USD"
                                                << "1,2,3" << malformed << 0.0;
        QTest::newRow("en: grouped thousands") << "en_US"
                                               << "VND"
                                               << "185,000" << none << 185000.0;
        QTest::newRow("en: decimal point") << "en_US"
                                           << "USD"
                                           << "10.50" << none << 10.5;
        QTest::newRow("en: both") << "en_US"
                                  << "USD"
                                  << "1,234.5" << none << 1234.5;
        // The mirror of the vi row with 185,000: in en_US the point starts the decimals, so this
        // is 185 with three of them, and VND allows none.
        QTest::newRow("en: Vietnamese grouping in dong") << "en_US"
                                                         << "VND"
                                                         << "185.000" << decimals << 0.0;
        // The comma groups in en_US and is followed by one digit instead of three, so this is
        // malformed and not 10.5 or 105.
        QTest::newRow("en: a comma before decimals") << "en_US"
                                                     << "USD"
                                                     << "10,5" << malformed << 0.0;
        // Three decimals against the two of USD. The amount is refused, not rounded to 1.00 or
        // 1.01.
        QTest::newRow("en: cents beyond two") << "en_US"
                                              << "USD"
                                              << "1.005" << decimals << 0.0;
        // Stricter than parseAmount, which reads "5." as 5.
        QTest::newRow("en: point alone at the end") << "en_US"
                                                    << "USD"
                                                    << "10." << malformed << 0.0;
        QTest::newRow("en: letters") << "en_US"
                                     << "USD"
                                     << "10 dollars" << malformed << 0.0;
        // parseAmount accepts exponents; typed text may not use them.
        QTest::newRow("en: exponent") << "en_US"
                                      << "USD"
                                      << "1e5" << malformed << 0.0;
        // Blanks around the text are dropped first, so blanks alone count as Empty and not as
        // Malformed.
        QTest::newRow("en: empty") << "en_US"
                                   << "USD"
                                   << "  " << int(AmountProblem::Empty) << 0.0;
        QTest::newRow("en: minus passes; the split refuses it") << "en_US"
                                                                << "USD"
                                                                << "-3" << none << -3.0;
    }

    void readsAmountsTypedInTheInterfaceLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, currency);
        QFETCH(QString, text);
        QFETCH(int, problem);
        QFETCH(double, value);
        const TypedAmount read =
            readTypedAmount(text.toStdString(), locale.toStdString(), currency.toStdString());
        QCOMPARE(int(read.problem), problem);
        // Value and problem must agree: a value is present exactly when the problem is None, so a
        // caller may test either one.
        QCOMPARE(read.value.has_value(), problem == int(AmountProblem::None));
        if (read.value)
            QCOMPARE(*read.value, value);
    }

    void formatsInTheInterfaceLocale_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");

        // ICU separates the Vietnamese symbol with a no-break space.
        QTest::newRow("dong in Vietnamese") << 150000.0 << "VND"
                                            << "vi"
                                            << "150.000\u00A0₫";
        QTest::newRow("dong in English") << 150000.0 << "VND"
                                         << "en_US"
                                         << "₫150,000";
        // The number of fraction digits follows the currency, not the locale: none for VND here,
        // two for USD in the rows below.
        QTest::newRow("dong has no fraction digits") << 33333.0 << "VND"
                                                     << "en_US"
                                                     << "₫33,333";
        QTest::newRow("dollars have cents") << 3.34 << "USD"
                                            << "en_US"
                                            << "$3.34";
        QTest::newRow("whole dollars keep their cents") << 10.0 << "USD"
                                                        << "en_US"
                                                        << "$10.00";
        QTest::newRow("dollars in Vietnamese") << 3.34 << "USD"
                                               << "vi"
                                               << "3,34\u00A0US$";
        QTest::newRow("yen") << 1001.0 << "JPY"
                             << "en_US"
                             << "¥1,001";
        // Text that is no currency code does not make formatting fail. The number is followed by a
        // space and the text as given.
        QTest::newRow("not an ISO code") << 7.0 << "¥"
                                         << "en_US"
                                         << "7 ¥";
    }

    void formatsInTheInterfaceLocale() {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // Both sides are compared as QString, so a mismatch is printed as readable text, symbols
        // included.
        QCOMPARE(QString::fromStdString(
                     formatMoney(amount, currency.toStdString(), locale.toStdString())),
                 text);
    }
};

// Supplies a main that creates no application object, which these tests do not need. The moc
// output is included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
