/*
 * Checks the conversion between Vietnam wall-clock text and UTC instants in both directions, along
 * with ISO 8601 parsing and the pattern-based formatter. Qt Test runs initTestCase first, and the
 * time zone and locale set there stay in force for the whole process, so the later slots run under
 * them. A slot whose name ends in _data fills a table, and the slot of the same name without the
 * suffix runs once for each row. Expected instants come from utc(), which uses chrono alone, and
 * many results are compared as text through describe(), so a mismatch prints two readable times.
 */
#include "time/DateTools.h"

#include <QString>
#include <QtTest>

#include <unicode/ucal.h>
#include <unicode/uloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

using namespace std::chrono;
using namespace std::chrono_literals;
using rondevo::DateFormatter;
using rondevo::Instant;
namespace DateTools = rondevo::DateTools;

using OptionalInstant = std::optional<Instant>;
// Table columns and QFETCH carry their values through Qt's meta-type system, and these
// declarations make the two types known to it. The macro specialises a Qt template, so it has to
// stay at global scope.
Q_DECLARE_METATYPE(Instant)
Q_DECLARE_METATYPE(OptionalInstant)

namespace {

// Builds an expected instant from UTC calendar fields without going through the code under test.
// The fields are not checked, so callers must pass a real date. The fraction takes any duration
// that converts to microseconds without loss, such as 500ms.
Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0,
            microseconds fraction = 0us) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + fraction;
}

// Readable UTC text for failure messages, so comparisons show what went wrong. Splits the
// tick count by hand: chrono's own floor() would overflow at the ends of Instant's range.
QString describe(const OptionalInstant& instant) {
    if (!instant)
        return QStringLiteral("none");
    const std::int64_t ticks = microseconds{instant->time_since_epoch()}.count();
    // Integer division rounds toward zero, so an instant before 1970 can leave a negative
    // remainder, and the borrow below turns the result into a floor. For -1 microsecond, secs is 0
    // and micros -1, which becomes second -1 with 999999 microseconds.
    std::int64_t secs = ticks / 1'000'000;
    std::int64_t micros = ticks % 1'000'000;
    if (micros < 0) {
        micros += 1'000'000;
        --secs;
    }
    // The same borrow from seconds to days. Second -1 becomes day -1 with 86399 seconds, so the
    // instant above prints as 1969-12-31T23:59:59.999999Z.
    std::int64_t dayCount = secs / 86400;
    std::int64_t secsOfDay = secs % 86400;
    if (secsOfDay < 0) {
        secsOfDay += 86400;
        --dayCount;
    }
    const year_month_day civil{sys_days{days{dayCount}}};
    return QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", int(civil.year()),
                             unsigned(civil.month()), unsigned(civil.day()), int(secsOfDay / 3600),
                             int(secsOfDay / 60 % 60), int(secsOfDay % 60),
                             static_cast<long long>(micros));
}

std::string str(const QString& text) {
    return text.toStdString();
}

} // namespace

// Qt Test finds the tests through the meta-object, so each has to be a private slot, and it runs
// them in the order of declaration. A _data slot is paired with its test purely by name, so the
// two have to be renamed together.
class TestDateTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void meetingDate_data();
    void meetingDate();
    void meetingDateRejects_data();
    void meetingDateRejects();
    void formatting_data();
    void formatting();
    void roundTrip_data();
    void roundTrip();
    void isoDate_data();
    void isoDate();
    void instantRangeLimits_data();
    void instantRangeLimits();
    void otherPatterns_data();
    void otherPatterns();
    void namedFieldsFormatButNeverParse();
    void formatterPerThreadAndPattern();
};

void TestDateTools::initTestCase() {
    // Run as a device far from Vietnam would: a zone with daylight saving, and a default
    // locale with its own digits and calendar. None of it may leak into the results.
    setenv("TZ", "America/New_York", 1);
    // Has the C library reread TZ now. This comes before the ICU calls below because ICU works out
    // its default zone once and then keeps it.
    tzset();
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("ar_EG@calendar=buddhist;numbers=arab", &status);
    QVERIFY(U_SUCCESS(status));

    UChar zone[64] = {};
    status = U_ZERO_ERROR;
    // Reads the zone back to prove that ICU really took it from TZ. Otherwise the tests could pass
    // without having met a foreign zone. A failure here makes Qt Test skip the other tests.
    const int32_t length = ucal_getDefaultTimeZone(zone, 64, &status);
    QVERIFY(U_SUCCESS(status));
    QCOMPARE(QString::fromUtf16(zone, length), QStringLiteral("America/New_York"));
}

// Vietnam is seven hours ahead of UTC in the modern rows, so 19:30 becomes 12:30, and 00:00 on
// March 1 becomes 17:00 on February 28.
void TestDateTools::meetingDate_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<Instant>("expected");

    QTest::newRow("evening") << "2025-03-01"
                             << "19:30" << utc(2025, 3, 1, 12, 30);
    QTest::newRow("midnight falls on the previous UTC day") << "2025-03-01"
                                                            << "00:00" << utc(2025, 2, 28, 17);
    QTest::newRow("last minute of a leap day") << "2024-02-29"
                                               << "23:59" << utc(2024, 2, 29, 16, 59);
    QTest::newRow("New York changes clocks that day, Vietnam does not")
        << "2025-03-09"
        << "14:30" << utc(2025, 3, 9, 7, 30);
    QTest::newRow("New York summer time") << "2025-07-04"
                                          << "09:05" << utc(2025, 7, 4, 2, 5);
    // 23:59 minus eight hours is 15:59. A fixed offset of seven hours would give 16:59, so this
    // row needs real zone history.
    QTest::newRow("Vietnam ran on +08:00 before 1975") << "1969-12-31"
                                                       << "23:59" << utc(1969, 12, 31, 15, 59);
}

void TestDateTools::meetingDate() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(Instant, expected);

    QCOMPARE(describe(DateTools::meetingDate(str(date), str(time))), describe(expected));
}

// Each row must be refused outright, neither rolled over to a nearby date nor read with the odd
// characters skipped. A lenient calendar would turn February 30 into March 2, and 24:00 into
// midnight of the next day.
void TestDateTools::meetingDateRejects_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");

    QTest::newRow("February 30") << "2025-02-30"
                                 << "10:00";
    QTest::newRow("February 29 outside a leap year") << "2025-02-29"
                                                     << "10:00";
    QTest::newRow("February 29 in a century year") << "2100-02-29"
                                                   << "10:00";
    QTest::newRow("month 13") << "2025-13-01"
                              << "10:00";
    QTest::newRow("day zero") << "2025-03-00"
                              << "10:00";
    QTest::newRow("hour 24") << "2025-03-01"
                             << "24:00";
    QTest::newRow("minute 60") << "2025-03-01"
                               << "12:60";
    QTest::newRow("unpadded month and day") << "2025-3-1"
                                            << "19:30";
    QTest::newRow("unpadded hour") << "2025-03-01"
                                   << "7:30";
    QTest::newRow("leading space") << " 2025-03-01"
                                   << "19:30";
    QTest::newRow("extra space between") << "2025-03-01 "
                                         << "19:30";
    QTest::newRow("trailing letter") << "2025-03-01x"
                                     << "19:30";
    QTest::newRow("trailing space") << "2025-03-01"
                                    << "19:30 ";
    QTest::newRow("plus sign") << "+2025-03-01"
                               << "19:30";
    QTest::newRow("seconds") << "2025-03-01"
                             << "19:30:00";
    QTest::newRow("slashes") << "2025/03/01"
                             << "19:30";
    QTest::newRow("dot in time") << "2025-03-01"
                                 << "19.30";
    QTest::newRow("time in the date field") << "2025-03-01 19:30"
                                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDateTools::meetingDateRejects() {
    QFETCH(QString, date);
    QFETCH(QString, time);

    QCOMPARE(describe(DateTools::meetingDate(str(date), str(time))), QStringLiteral("none"));
}

// Output is cut down to the minute, so anything below it has to be dropped, not rounded. The year
// 1 row also depends on the calendar: utc() counts Gregorian dates all the way back, and a
// formatter that switched to Julian dates for old years would print 0001-01-03.
void TestDateTools::formatting_data() {
    QTest::addColumn<Instant>("instant");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");

    QTest::newRow("seconds are dropped") << utc(2025, 3, 1, 12, 30, 59) << "2025-03-01"
                                         << "19:30";
    QTest::newRow("last microsecond of a minute is not rounded up")
        << utc(2025, 3, 1, 12, 30, 59, 999'999us) << "2025-03-01"
        << "19:30";
    QTest::newRow("17:00 UTC is the next day in Vietnam") << utc(2025, 3, 1, 17) << "2025-03-02"
                                                          << "00:00";
    QTest::newRow("just before Vietnam midnight")
        << utc(2025, 3, 1, 16, 59, 59, 999'999us) << "2025-03-01"
        << "23:59";
    QTest::newRow("New York clock change day") << utc(2025, 3, 9, 7, 30) << "2025-03-09"
                                               << "14:30";
    // With the offset of eight hours, 16:00 UTC is local midnight, and this instant lies 100
    // microseconds earlier. Its tick count is negative, so cutting it to milliseconds toward zero
    // would land on midnight and print 1970-01-01 00:00.
    QTest::newRow("before 1970, a hair before local midnight")
        << utc(1969, 12, 31, 16) - 100us << "1969-12-31"
        << "23:59";
    QTest::newRow("a microsecond before the epoch") << Instant{} - 1us << "1970-01-01"
                                                    << "07:59";
    QTest::newRow("the epoch") << Instant{} << "1970-01-01"
                               << "08:00";
    QTest::newRow("last minute of year 9999") << utc(9999, 12, 31, 16, 59, 59) << "9999-12-31"
                                              << "23:59";
    // Local mean time (+7:06 and some seconds, as the zone data has it) before 1906.
    QTest::newRow("first day of year 1") << utc(1, 1, 1, 12) << "0001-01-01"
                                         << "19:06";
}

void TestDateTools::formatting() {
    QFETCH(Instant, instant);
    QFETCH(QString, date);
    QFETCH(QString, time);

    QCOMPARE(QString::fromStdString(DateTools::date(instant)), date);
    QCOMPARE(QString::fromStdString(DateTools::time(instant)), time);
    QCOMPARE(
        QString::fromStdString(DateTools::formatter(DateTools::dayTimePattern).format(instant)),
        date + ' ' + time);
}

void TestDateTools::roundTrip_data() {
    QTest::addColumn<Instant>("instant");

    QTest::newRow("with seconds and a fraction") << utc(2025, 3, 1, 12, 30, 59, 500ms);
    QTest::newRow("leap day in UTC, March 1 in Vietnam") << utc(2024, 2, 29, 23, 59, 59);
    QTest::newRow("new year in Vietnam") << utc(2025, 12, 31, 17, 0, 1);
    QTest::newRow("before 1970") << utc(1969, 7, 20, 20, 17, 40);
}

void TestDateTools::roundTrip() {
    QFETCH(Instant, instant);

    const OptionalInstant back =
        DateTools::meetingDate(DateTools::date(instant), DateTools::time(instant));
    // The text carries no seconds, so the trip returns the start of the minute. floor rounds
    // toward the past even before 1970: 20:17:40 in the 1969 row becomes 20:17:00, where
    // duration_cast would give 20:18:00.
    QCOMPARE(describe(back), describe(floor<minutes>(instant)));
}

void TestDateTools::isoDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalInstant>("expected");

    const OptionalInstant none;
    const Instant halfPastTwelve = utc(2025, 3, 1, 12, 30);

    QTest::newRow("UTC") << "2025-03-01T12:30:00Z" << OptionalInstant(halfPastTwelve);
    QTest::newRow("milliseconds") << "2025-03-01T12:30:00.123Z"
                                  << OptionalInstant(halfPastTwelve + 123ms);
    QTest::newRow("Vietnam offset")
        << "2025-03-01T19:30:00+07:00" << OptionalInstant(halfPastTwelve);
    QTest::newRow("Vietnam offset with milliseconds")
        << "2025-03-01T19:30:00.123+07:00" << OptionalInstant(halfPastTwelve + 123ms);
    // The sign applies to hours and minutes alike: 07:00 plus 5:30 is 12:30 UTC. Applying it to
    // the hours alone would give 11:30.
    QTest::newRow("negative offset with minutes")
        << "2025-03-01T07:00:00-05:30" << OptionalInstant(halfPastTwelve);
    QTest::newRow("offset moves to the previous day")
        << "2025-03-01T00:30:00+01:00" << OptionalInstant(utc(2025, 2, 28, 23, 30));
    QTest::newRow("minus zero offset")
        << "2025-03-01T12:30:00-00:00" << OptionalInstant(halfPastTwelve);
    QTest::newRow("one fraction digit")
        << "2025-03-01T12:30:00.5Z" << OptionalInstant(halfPastTwelve + 500ms);
    QTest::newRow("microseconds") << "2025-03-01T12:30:00.000001Z"
                                  << OptionalInstant(halfPastTwelve + 1us);
    // The seventh digit is 7, so rounding would give 123457 microseconds instead of 123456.
    QTest::newRow("digits past microseconds are truncated")
        << "2025-03-01T12:30:00.1234567899Z" << OptionalInstant(halfPastTwelve + 123'456us);
    // Four hundred digits fit no built-in integer type, so the parser may not accumulate them all,
    // and rounding up would spill into the next second.
    QTest::newRow("very long fraction") << "2025-03-01T12:30:00." + QString(400, '9') + "Z"
                                        << OptionalInstant(halfPastTwelve + 999'999us);
    QTest::newRow("last second of the day")
        << "2025-03-01T23:59:59Z" << OptionalInstant(utc(2025, 3, 1, 23, 59, 59));
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << OptionalInstant(utc(2024, 2, 29));
    QTest::newRow("leap day of a 400th year")
        << "2000-02-29T00:00:00Z" << OptionalInstant(utc(2000, 2, 29));
    // The fraction counts forward from its second even before the epoch: second -1 plus 0.5 is
    // -0.5 seconds, not -1.5.
    QTest::newRow("before 1970 with a fraction")
        << "1969-12-31T23:59:59.5Z" << OptionalInstant(Instant{} - 500ms);

    QTest::newRow("space instead of T") << "2025-03-01 12:30:00Z" << none;
    QTest::newRow("lowercase t") << "2025-03-01t12:30:00Z" << none;
    QTest::newRow("lowercase z") << "2025-03-01T12:30:00z" << none;
    QTest::newRow("date only") << "2025-03-01" << none;
    QTest::newRow("no zone") << "2025-03-01T12:30:00" << none;
    QTest::newRow("no zone with fraction") << "2025-03-01T12:30:00.123" << none;
    QTest::newRow("no seconds") << "2025-03-01T12:30Z" << none;
    QTest::newRow("offset without colon") << "2025-03-01T19:30:00+0700" << none;
    QTest::newRow("offset hours only") << "2025-03-01T19:30:00+07" << none;
    QTest::newRow("offset with seconds") << "2025-03-01T19:30:00+07:00:00" << none;
    QTest::newRow("offset hour 24") << "2025-03-01T12:30:00+24:00" << none;
    QTest::newRow("offset minute 60") << "2025-03-01T12:30:00+07:60" << none;
    QTest::newRow("empty fraction") << "2025-03-01T12:30:00.Z" << none;
    QTest::newRow("comma fraction") << "2025-03-01T12:30:00,123Z" << none;
    QTest::newRow("February 30") << "2025-02-30T12:30:00Z" << none;
    QTest::newRow("February 29 outside a leap year") << "2023-02-29T12:30:00Z" << none;
    QTest::newRow("February 29 of a century year") << "1900-02-29T12:30:00Z" << none;
    QTest::newRow("April 31") << "2025-04-31T12:30:00Z" << none;
    QTest::newRow("month 0") << "2025-00-10T12:30:00Z" << none;
    QTest::newRow("month 13") << "2025-13-10T12:30:00Z" << none;
    QTest::newRow("hour 24") << "2025-03-01T24:00:00Z" << none;
    QTest::newRow("minute 60") << "2025-03-01T12:60:00Z" << none;
    QTest::newRow("second 60") << "2025-03-01T23:59:60Z" << none;
    QTest::newRow("unpadded month") << "2025-3-01T12:30:00Z" << none;
    // Read as a number this year is still 2025, so the width of the field has to be checked and
    // not just its value.
    QTest::newRow("five-digit year") << "02025-03-01T12:30:00Z" << none;
    QTest::newRow("signed year") << "+2025-03-01T12:30:00Z" << none;
    QTest::newRow("leading space") << " 2025-03-01T12:30:00Z" << none;
    QTest::newRow("trailing space") << "2025-03-01T12:30:00Z " << none;
    QTest::newRow("two zones") << "2025-03-01T12:30:00Z+07:00" << none;
    QTest::newRow("full-width digits") << "２０２５-03-01T12:30:00Z" << none;
    QTest::newRow("empty") << "" << none;
}

void TestDateTools::isoDate() {
    QFETCH(QString, text);
    QFETCH(OptionalInstant, expected);

    QCOMPARE(describe(DateTools::isoDate(str(text))), describe(expected));
}

// These instants lie outside what 64-bit nanoseconds can hold, roughly the years 1677 to 2262, so
// no step of the conversion may pass through that type.
void TestDateTools::instantRangeLimits_data() {
    QTest::addColumn<bool>("meeting"); // meetingDate("yyyy-MM-dd", "HH:mm") rather than isoDate
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalInstant>("expected");

    QTest::newRow("last instant of year 9999")
        << false << "9999-12-31T23:59:59.999999Z"
        << OptionalInstant(utc(9999, 12, 31, 23, 59, 59, 999'999us));
    // The limit of four year digits holds for the text and not for the result: adding the hour
    // gives 00:59:59 on January 1 of the year 10000.
    QTest::newRow("offset into year 10000 stays in range")
        << false << "9999-12-31T23:59:59-01:00" << OptionalInstant(utc(10000, 1, 1, 0, 59, 59));
    QTest::newRow("first instant of year 1")
        << false << "0001-01-01T00:00:00Z" << OptionalInstant(utc(1, 1, 1));
    QTest::newRow("year 0") << false << "0000-01-01T00:00:00Z" << OptionalInstant(utc(0, 1, 1));
    // A signed 64-bit count of nanoseconds ends at 23:47:16.854775807 on this day, so this is the
    // first whole microsecond past it.
    QTest::newRow("after the end of 64-bit nanoseconds")
        << false << "2262-04-11T23:47:16.854776Z"
        << OptionalInstant(utc(2262, 4, 11, 23, 47, 16, 854'776us));
    QTest::newRow("before the start of 64-bit nanoseconds")
        << false << "1677-09-21T00:12:43.145224Z"
        << OptionalInstant(utc(1677, 9, 21, 0, 12, 43, 145'224us));
    QTest::newRow("meeting in year 9999")
        << true << "9999-12-31 23:59" << OptionalInstant(utc(9999, 12, 31, 16, 59));
    QTest::newRow("meeting in year 2263")
        << true << "2263-01-01 07:00" << OptionalInstant(utc(2263, 1, 1));
}

void TestDateTools::instantRangeLimits() {
    QFETCH(bool, meeting);
    QFETCH(QString, text);
    QFETCH(OptionalInstant, expected);

    const std::string input = str(text);
    // A meeting row is cut at fixed places: characters 0 to 9 are the date, the space at 10 is
    // dropped and the time starts at 11. A text shorter than 11 characters would make substr
    // throw.
    const OptionalInstant parsed =
        meeting ? DateTools::meetingDate(input.substr(0, 10), input.substr(11))
                : DateTools::isoDate(input);
    QCOMPARE(describe(parsed), describe(expected));
}

void TestDateTools::otherPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("day first") << "dd/MM/yyyy"
                               << "01/03/2025" << true;
    QTest::newRow("day first, unpadded") << "dd/MM/yyyy"
                                         << "1/3/2025" << false;
    QTest::newRow("day first, short year") << "dd/MM/yyyy"
                                           << "01/03/25" << false;
    // Without separators the letter count alone tells where a field ends: 2025, 03 and 01. The
    // next two rows are one digit off and must not be read by stretching or shrinking a field.
    QTest::newRow("fields without separators") << "yyyyMMdd"
                                               << "20250301" << true;
    QTest::newRow("fields without separators, one digit short") << "yyyyMMdd"
                                                                << "2025031" << false;
    QTest::newRow("fields without separators, one digit over") << "yyyyMMdd"
                                                               << "202503011" << false;
    QTest::newRow("quoted letter") << "yyyy-MM-dd'T'HH:mm"
                                   << "2025-03-01T19:30" << true;
    QTest::newRow("quoted letter in another case") << "yyyy-MM-dd'T'HH:mm"
                                                   << "2025-03-01t19:30" << false;
    QTest::newRow("quoted word") << "HH' giờ 'mm"
                                 << "19 giờ 30" << true;
    QTest::newRow("quoted word, missing accent") << "HH' giờ 'mm"
                                                 << "19 gio 30" << false;
    QTest::newRow("doubled apostrophe") << "HH''mm"
                                        << "19'30" << true;
    QTest::newRow("five-digit year with a leading zero") << "yyyy-MM-dd"
                                                         << "02025-03-01" << false;
    QTest::newRow("five-digit year") << "yyyy-MM-dd"
                                     << "20250-03-01" << false;
    // These are the digits of the default locale set in initTestCase, so a parser that followed
    // that locale would accept them.
    QTest::newRow("Arabic-Indic digits") << "yyyy-MM-dd"
                                         << "٢٠٢٥-٠٣-٠١" << false;
    QTest::newRow("full-width digits") << "yyyy-MM-dd"
                                       << "２０２５-03-01" << false;
    QTest::newRow("leading space") << "yyyy-MM-dd"
                                   << " 2025-03-01" << false;
    QTest::newRow("trailing space") << "yyyy-MM-dd"
                                    << "2025-03-01 " << false;
    // The text has five characters, just as many as the pattern, so a length check alone would not
    // refuse it.
    QTest::newRow("negative hour") << "HH:mm"
                                   << "-1:30" << false;
    QTest::newRow("last minute of the day") << "HH:mm"
                                            << "23:59" << true;
    QTest::newRow("leap day of a 400th year") << "yyyy-MM-dd"
                                              << "2000-02-29" << true;
    QTest::newRow("June 31") << "yyyy-MM-dd"
                             << "2025-06-31" << false;
}

void TestDateTools::otherPatterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    const DateFormatter formatter(str(pattern));
    const OptionalInstant parsed = formatter.parse(str(text));
    QCOMPARE(parsed.has_value(), accepted);
    // Refused rows end here. For the others, formatting back catches a misread field: taking 01/03
    // as January 3 would print 03/01/2025.
    if (parsed)
        QCOMPARE(QString::fromStdString(formatter.format(*parsed)), text);
}

void TestDateTools::namedFieldsFormatButNeverParse() {
    // A month name cannot be checked digit by digit, so such patterns only format.
    const DateFormatter formatter("dd MMM yyyy");
    QCOMPARE(QString::fromStdString(formatter.format(utc(2025, 3, 1, 12))),
             QStringLiteral("01 Mar 2025"));
    QCOMPARE(describe(formatter.parse("01 Mar 2025")), QStringLiteral("none"));
}

void TestDateTools::formatterPerThreadAndPattern() {
    const DateFormatter& day = DateTools::formatter(DateTools::dayPattern);
    QCOMPARE(QString::fromStdString(day.pattern()), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(&DateTools::formatter("yyyy-MM-dd"), &day);

    // Cached by the pattern's text, not by the view handed in.
    const std::string longer = "yyyy-MM-dd HH:mm";
    // The first ten characters of the longer text equal the day pattern, but this view points at
    // other memory and has no terminator after it.
    QCOMPARE(&DateTools::formatter(std::string_view(longer).substr(0, 10)), &day);
    QVERIFY(&DateTools::formatter(longer) != &day);
    QCOMPARE(QString::fromStdString(DateTools::formatter(longer).pattern()),
             QString::fromStdString(longer));

    // Kept as an integer because the other thread's formatter may be gone once the thread ends.
    // Zero means no address was stored, and join makes the value visible here before it is read.
    std::uintptr_t otherThreads = 0;
    std::thread([&] {
        otherThreads =
            reinterpret_cast<std::uintptr_t>(&DateTools::formatter(DateTools::dayPattern));
    }).join();
    QVERIFY(otherThreads != 0);
    // The formatter behind day was alive the whole time, so the other thread's object cannot have
    // reused its address.
    QVERIFY(otherThreads != reinterpret_cast<std::uintptr_t>(&day));
}

// Runs without an application object, as nothing here needs an event loop. The include below
// brings in the meta-object code, which is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_APPLESS_MAIN(TestDateTools)
#include "tst_datetools.moc"
