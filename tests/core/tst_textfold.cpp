/*
 * Checks the two halves of text search: foldForSearch, which reduces UTF-8 text to case-folded
 * letters without marks, and containsFolded, which looks for one folded string inside another.
 * Valid text, malformed bytes and containment each have a table of cases, and a sweep over Latin
 * letters compares foldings of the same letter in different surroundings. The tables hold
 * QByteArray values, which can carry broken UTF-8 and NUL bytes, and bytes() turns them into the
 * std::string the functions take.
 */
#include "text/TextFold.h"

#include <QtTest>

#include <string>

using rondevo::containsFolded;
using rondevo::foldForSearch;

namespace {

// Passes the size explicitly, since building the string from the pointer alone would stop at the
// first NUL and spoil the embedded NUL rows.
std::string bytes(const QByteArray& data) {
    return std::string(data.constData(), data.size());
}

} // namespace

class TstTextFold : public QObject {
    Q_OBJECT

private slots:
    void folds_data();
    void folds();
    void latinLettersFoldAsInAnyText();
    void malformedInput_data();
    void malformedInput();
    void containment_data();
    void containment();
};

void TstTextFold::folds_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("ascii lower-cased, rest untouched")
        << QByteArray("HeLLo, World! 42 @#_~") << QByteArray("hello, world! 42 @#_~");
    // ở is an o with two marks, a horn and a hook, and both have to go.
    QTest::newRow("pho with horn and hook") << QByteArray("Phở") << QByteArray("pho");
    QTest::newRow("acute accent") << QByteArray("Café") << QByteArray("cafe");
    QTest::newRow("breve and acute") << QByteArray("Quán ăn") << QByteArray("quan an");
    // Unicode gives đ no decomposition into d plus a mark, so removing marks is not enough and it
    // needs a mapping of its own.
    QTest::newRow("d with stroke, lower") << QByteArray("đường") << QByteArray("duong");
    QTest::newRow("d with stroke, capital") << QByteArray("Đường") << QByteArray("duong");
    QTest::newRow("all capitals with stacked marks")
        << QByteArray("ĐÀ LẠT") << QByteArray("da lat");
    QTest::newRow("circumflex plus tone")
        << QByteArray("Cà PHÊ Sữa Đá") << QByteArray("ca phe sua da");
    QTest::newRow("already decomposed input") << QByteArray("Cafe\xcc\x81") // e + U+0301
                                              << QByteArray("cafe");
    // One letter may become two, so folded text can't be assumed to line up with the input letter
    // by letter.
    QTest::newRow("full folding expands sharp s") << QByteArray("STRAẞE") << QByteArray("strasse");
    QTest::newRow("final sigma folds like sigma")
        << QByteArray("ΟΔΟΣ οδός") << QByteArray("οδοσ οδοσ");
    // Full case folding turns İ into i plus a combining dot, and the dot must then be dropped like
    // other marks.
    QTest::newRow("dotted capital I") << QByteArray("İstanbul") << QByteArray("istanbul");
    // ø and æ don't decompose either, but unlike đ they are kept and only lower-cased.
    QTest::newRow("letters without marks survive")
        << QByteArray("Ølstue Æbler") << QByteArray("ølstue æbler");
    QTest::newRow("Vietnamese beside CJK")
        << QByteArray("Cà PHÊ 中文") << QByteArray("ca phe 中文");
    QTest::newRow("outside the BMP") << QByteArray("Trà 🍵 TEA") << QByteArray("tra 🍵 tea");
    QTest::newRow("embedded NUL, ascii") << QByteArray("A\0B", 3) << QByteArray("a\0b", 3);
    // The sizes count bytes: Á and É take two each, which with the NUL makes 5 going in and 3
    // coming out.
    QTest::newRow("embedded NUL, unicode") << QByteArray("Á\0É", 5) << QByteArray("a\0e", 3);
}

void TstTextFold::folds() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    const std::string folded = foldForSearch(bytes(input));
    QCOMPARE(QByteArray::fromStdString(folded), expected);
    // Folded text is what the catalogue stores and searches; folding it again changes nothing.
    QCOMPARE(foldForSearch(folded), folded);
}

void TstTextFold::latinLettersFoldAsInAnyText() {
    // Every Latin letter with diacritics must fold the same on its own, between ASCII, and
    // in text that holds other scripts too.
    const std::string han = "\xe4\xb8\xad"; // U+4E2D
    // The upper bound is excluded. The letter folded alone is the reference for the other two
    // surroundings, so this checks consistency and not the folding itself. A failed QCOMPARE
    // leaves only this lambda, so the second sweep still runs.
    const auto sweep = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c < last; ++c) {
            const std::string letter = QString::fromUcs4(&c, 1).toStdString();
            const std::string alone = foldForSearch(letter);
            QCOMPARE(foldForSearch("x" + letter + "Y"), "x" + alone + "y");
            QCOMPARE(foldForSearch("x" + letter + "Y" + han), "x" + alone + "y" + han);
        }
    };
    // The ranges run from the first code point after ASCII to the end of Latin Extended-B, then
    // across Latin Extended Additional, with 16 code points to spare at the open ends.
    sweep(0x80, 0x260);
    sweep(0x1DF0, 0x1F10);
}

// Bad bytes become U+FFFD and the valid text around them is still folded; nothing is rejected or
// silently dropped.
void TstTextFold::malformedInput_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray fffd("\xef\xbf\xbd");
    // The literal is split because a hex escape takes in as many hex digits as follow, and C and D
    // are hex digits.
    QTest::newRow("stray byte") << QByteArray("AB\xff"
                                              "CD")
                                << QByteArray("ab" + fffd + "cd");
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << fffd;
    // The lead byte expects a continuation byte and A is not one, so only the lead byte is
    // replaced and A is kept.
    QTest::newRow("lead byte before ascii") << QByteArray("\xc3"
                                                          "A")
                                            << QByteArray(fffd + "a");
    // These two bytes are a valid start of a three-byte letter, so together they give one
    // replacement, not two.
    QTest::newRow("three-byte lead before ascii") << QByteArray("\xe1\xbb"
                                                                "A")
                                                  << QByteArray(fffd + "a");
    QTest::newRow("truncated at the end") << QByteArray("Caf\xc3") << QByteArray("caf" + fffd);
    QTest::newRow("truncated three-byte sequence") << QByteArray("\xe1\xba"
                                                                 "X")
                                                   << QByteArray(fffd + "x");
    // These bytes would encode U+D800, which UTF-8 forbids. The second byte is already not allowed
    // after the first, so each of the three is replaced separately.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << fffd + fffd + fffd;
    // The first three bytes after "Ph" are a valid ở and fold to o; only the 0xFE after them is
    // replaced.
    QTest::newRow("valid text around bad bytes") << QByteArray("Ph\xe1\xbb\x9f\xfe"
                                                               "B\xc3\xb2")
                                                 << QByteArray("pho" + fffd + "bo");
}

void TstTextFold::malformedInput() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    const std::string folded = foldForSearch(bytes(input));
    QCOMPARE(QByteArray::fromStdString(folded), expected);
    // fromUtf8 replaces malformed bytes, so getting identical bytes back proves that the folded
    // text is valid UTF-8.
    QVERIFY(QString::fromUtf8(folded).toUtf8() == QByteArray::fromStdString(folded));
}

// Both strings are given in folded form already, as a caller would pass them after foldForSearch.
void TstTextFold::containment_data() {
    QTest::addColumn<QByteArray>("haystack");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<bool>("expected");

    // An empty needle matches every text here, even an empty one.
    QTest::newRow("empty needle in empty text") << QByteArray() << QByteArray() << true;
    QTest::newRow("empty needle in text") << QByteArray("pho") << QByteArray() << true;
    QTest::newRow("at the start") << QByteArray("cafe sua") << QByteArray("cafe") << true;
    QTest::newRow("at the end") << QByteArray("tiem cafe") << QByteArray("cafe") << true;
    QTest::newRow("whole text") << QByteArray("cafe") << QByteArray("cafe") << true;
    QTest::newRow("needle longer than text") << QByteArray("caf") << QByteArray("cafe") << false;
    QTest::newRow("letters apart") << QByteArray("ca fe") << QByteArray("cafe") << false;
    // The needle has two blanks and the text only one before "cafe", so there is no match: the
    // needle is not trimmed.
    QTest::newRow("blanks are part of the needle")
        << QByteArray("tiem cafe") << QByteArray("  cafe") << false;
    // ø takes two bytes, so the match starts at byte 4 although it is the fourth character.
    QTest::newRow("after a multibyte letter")
        << QByteArray("bø cafe") << QByteArray("cafe") << true;
}

void TstTextFold::containment() {
    QFETCH(QByteArray, haystack);
    QFETCH(QByteArray, needle);
    QFETCH(bool, expected);

    QCOMPARE(containsFolded(bytes(haystack), bytes(needle)), expected);
}

QTEST_APPLESS_MAIN(TstTextFold)
#include "tst_textfold.moc"
