/*
 * Checks the way from a meeting to iCalendar text, from the smallest step to the whole file.
 * Escaping and folding are tested on bare strings, the conversion of a meeting to an event by its
 * UTC times, place and status, and the writers by the text that one event or a feed of them
 * becomes. The meeting tests start from one sample meeting and change just the fields they are
 * about. Events keep plain text; commas, semicolons and line breaks are escaped only when the text
 * is written, which the expected strings rely on.
 */
#include "calendar/ICalendar.h"
#include "time/DateTools.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace rondevo;

namespace {

// The baseline for the meeting tests. Its commas, semicolon and line feed are there for the
// escaping, and fileHoldsOneEventWithItsAlarm spells these values out octet for octet, so a change
// here needs the same change there.
Meeting sampleMeeting() {
    Meeting meeting;
    meeting.id = "m-42";
    meeting.title = "Cà phê sáng";
    meeting.description = "Bring the map;\nand cash, please";
    meeting.date = "2025-03-07";
    meeting.time = "19:30";
    meeting.type = MeetingType::Private;
    meeting.status = MeetingStatus::Confirmed;
    meeting.emoji = "☕";
    meeting.createdBy = "u1";
    meeting.venueName = "Cộng Cà Phê";
    meeting.venueAddress = "26 Lý Tự Trọng, Bến Nghé, Quận 1";
    return meeting;
}

// The parsed result is dereferenced unchecked, so pass only literals that are valid ISO instants.
Instant at(const char* iso) {
    return *DateTools::isoDate(iso);
}

// Splits at CR LF only, so a bare line feed stays inside a line where the tests can find it. Text
// that ends in CR LF gives an empty last element: "a\r\nb\r\n" becomes "a", "b" and "".
std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    lines.push_back(text.substr(from)); // what follows the last line break
    return lines;
}

// A physical line is a whole UTF-8 text of its own: no sequence was cut at either end.
bool wholeUtf8(const std::string& line) {
    const QByteArray bytes = QByteArray::fromStdString(line);
    // Stateless makes a sequence cut off at the end an error; a stateful decoder would hold its
    // octets back for the next call. Decoding is lazy, so the result must be turned into a QString
    // before hasError() means anything.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder.decode(bytes));
    return !decoder.hasError();
}

// Joins folded lines back together as a reader does (RFC 5545 3.1).
std::string unfolded(const std::string& text) {
    std::string out = text;
    // Removes CR, LF and the one space that folding added; a second space belongs to the content
    // and stays. The search resumes at the join itself, so a fold that directly follows another is
    // found too.
    for (std::size_t at = out.find("\r\n "); at != std::string::npos; at = out.find("\r\n ", at))
        out.erase(at, 3);
    return out;
}

} // namespace

// Qt Test fills a table from the slot ending in _data and runs the slot of the same name once per
// row. QFETCH looks a column up by the variable's name, so names and types must match those given
// to addColumn.
class TestICalendar : public QObject {
    Q_OBJECT

private slots:
    void textIsEscaped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain Vietnamese") << "Lẩu nướng Đà Lạt"
                                          << "Lẩu nướng Đà Lạt";
        QTest::newRow("comma and semicolon in an address") << "26 Lý Tự Trọng, Q.1; tầng 2"
                                                           << "26 Lý Tự Trọng\\, Q.1\\; tầng 2";
        // The text is a\,b. Its backslash doubles and the comma gains one of its own, three in
        // all. Escaping the comma first and doubling backslashes afterwards would give four.
        QTest::newRow("backslash before the others") << "a\\,b"
                                                     << "a\\\\\\,b";
        QTest::newRow("line feed") << "one\ntwo"
                                   << "one\\ntwo";
        // The pair has to be taken as a unit; replacing CR and LF one by one would write two
        // breaks.
        QTest::newRow("CR LF is one break") << "one\r\ntwo"
                                            << "one\\ntwo";
        QTest::newRow("lone CR") << "one\rtwo"
                                 << "one\\ntwo";
        // The control characters are appended as QChar because a NUL inside a literal would end
        // the string there. BEL, DEL and NUL vanish without a replacement.
        QTest::newRow("tab kept, other controls dropped")
            << QString("a\tb") + QChar(0x07) + "c" + QChar(0x7F) + QChar(0) + "d"
            << "a\tbcd";
        QTest::newRow("colon needs nothing") << "19:30"
                                             << "19:30";
    }

    void textIsEscaped() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(QString::fromStdString(ICalendar::escapeText(text.toStdString())), escaped);
    }

    void longLinesFoldWithoutSplittingCharacters_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("physicalLines");
        // "SUMMARY:" is 8 octets, leaving 67 on the first line.
        QTest::newRow("exactly 75 octets stays whole") << QString(67, u'a') << 1;
        // The first line takes 75 octets and the second holds the folding space and the last
        // letter.
        QTest::newRow("76 octets fold once") << QString(68, u'a') << 2;
        // The leading space counts towards the limit, so a continuation line has room for 74
        // octets of content and three lines for at most 75 + 74 + 74 = 223.
        QTest::newRow("long Vietnamese title")
            << "Buổi họp mặt cuối năm của cả nhóm ở Đà Lạt: lẩu nướng, cà phê, đi dạo hồ Xuân "
               "Hương và ngắm hoàng hôn trên đồi thông"
            << 3;
        // A 3-octet character that would straddle octet 75: the cut moves before it.
        QTest::newRow("three-octet character at the edge") << QString(66, u'a') + "ườ" << 2;
        // A 4-octet emoji (surrogate pair in UTF-16) straddling the edge.
        QTest::newRow("emoji at the edge") << QString(65, u'a') + "😀😀" << 2;
        QTest::newRow("empty value") << "" << 1;
    }

    void longLinesFoldWithoutSplittingCharacters() {
        QFETCH(QString, value);
        QFETCH(int, physicalLines);
        // The limit is on octets, so the line is built in UTF-8, where one accented letter can
        // take two or three.
        const std::string line = "SUMMARY:" + value.toStdString();
        const std::string folded = ICalendar::foldLine(line);
        QVERIFY(folded.ends_with("\r\n"));
        // The fetched column hides the helper of the same name, hence the leading colons.
        std::vector<std::string> lines = ::physicalLines(folded);
        QCOMPARE(lines.back(), std::string()); // nothing after the last CR LF
        lines.pop_back();
        QCOMPARE(int(lines.size()), physicalLines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].size() <= ICalendar::maxLineOctets, lines[i].c_str());
            // The split was at CR LF only, so a line feed without its CR would show up here.
            QCOMPARE(lines[i].find('\n'), std::string::npos);
            const std::string content = i == 0 ? lines[i] : lines[i].substr(1);
            if (i > 0)
                QCOMPARE(lines[i].front(), ' ');
            QVERIFY2(wholeUtf8(content), lines[i].c_str());
        }
        // Folding may only insert breaks: undoing them must give back the line. The closing CR LF
        // survives unfolding because no space follows it.
        QCOMPARE(unfolded(folded), line + "\r\n");
    }

    void meetingBecomesAnEventInUtc() {
        const Meeting meeting = sampleMeeting();
        const std::optional<CalendarEvent> event = ICalendar::meetingEvent(meeting);
        // A failed QVERIFY leaves the function, so the event is dereferenced below only when there
        // is one.
        QVERIFY(event);
        QCOMPARE(event->uid, std::string("m-42@rondevo"));
        // 19:30 in Vietnam (UTC+7) is 12:30 UTC.
        QCOMPARE(ICalendar::utcDateTime(event->start), std::string("20250307T123000Z"));
        QCOMPARE(event->end - event->start, std::chrono::microseconds(ICalendar::meetingLength));
        QCOMPARE(event->summary, meeting.title);
        // Name and address are joined with a comma and a space, still unescaped at this stage.
        QCOMPARE(event->location, std::string("Cộng Cà Phê, 26 Lý Tự Trọng, Bến Nghé, Quận 1"));
        QCOMPARE(event->description, meeting.description);
        QVERIFY(!event->tentative);
    }

    void placeComesFromTheCatalogueWhenKnown_data() {
        QTest::addColumn<QString>("venueName");
        QTest::addColumn<QString>("venueAddress");
        QTest::addColumn<bool>("catalogued");
        QTest::addColumn<QString>("location");
        // The place from the catalogue replaces both the name and the address typed into the
        // meeting, not just one of them.
        QTest::newRow("catalogue place wins")
            << "Free text"
            << "Somewhere" << true << "Bến Thành Market, Lê Lợi, Quận 1";
        QTest::newRow("venue name only") << "Nhà Mai"
                                         << "" << false << "Nhà Mai";
        QTest::newRow("venue address only") << ""
                                            << "12 Hai Bà Trưng" << false << "12 Hai Bà Trưng";
        QTest::newRow("no place at all") << ""
                                         << "" << false << "";
    }

    void placeComesFromTheCatalogueWhenKnown() {
        QFETCH(QString, venueName);
        QFETCH(QString, venueAddress);
        QFETCH(bool, catalogued);
        QFETCH(QString, location);
        Meeting meeting = sampleMeeting();
        // An empty column stands for a field that is not set, so it becomes nullopt and not an
        // empty string.
        meeting.venueName =
            venueName.isEmpty() ? std::nullopt : std::optional(venueName.toStdString());
        meeting.venueAddress =
            venueAddress.isEmpty() ? std::nullopt : std::optional(venueAddress.toStdString());
        Place place;
        place.id = "p1";
        place.name = "Bến Thành Market";
        place.address = "Lê Lợi, Quận 1";
        const auto event = ICalendar::meetingEvent(meeting, catalogued ? &place : nullptr);
        QVERIFY(event);
        QCOMPARE(QString::fromStdString(event->location), location);
        // The span views the value inside the optional as a list of one, so the event must outlive
        // the call.
        const std::string text = ICalendar::file(std::span(&*event, 1), at("2025-03-01T00:00:00Z"));
        // An event without a place gets no LOCATION line at all, not an empty one.
        QCOMPARE(text.find("LOCATION:") != std::string::npos, !location.isEmpty());
    }

    void meetingWithoutStartHasNoEvent_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // Well formed, but no such day exists: it must be refused, not rolled over into March.
        QTest::newRow("february 30") << "2025-02-30"
                                     << "19:30";
        QTest::newRow("no time") << "2025-03-07"
                                 << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void meetingWithoutStartHasNoEvent() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        Meeting meeting = sampleMeeting();
        meeting.date = date.toStdString();
        meeting.time = time.toStdString();
        QVERIFY(!ICalendar::meetingEvent(meeting));
    }

    void planningMeetingIsTentative() {
        Meeting meeting = sampleMeeting();
        meeting.status = MeetingStatus::Planning;
        QVERIFY(ICalendar::meetingEvent(meeting)->tentative);
    }

    void utcTimesAtTheEdgesOfTheCalendar_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("utc");
        // 03:15 at UTC+7 is 20:15 UTC on the day before, which here also changes the month and the
        // year.
        QTest::newRow("crosses back a day") << "2025-01-01"
                                            << "03:15"
                                            << "20241231T201500Z";
        // Saigon kept UTC+8 from 1960 to 1975; the zone's history decides, not a fixed +7.
        QTest::newRow("before 1970") << "1969-07-21"
                                     << "09:56"
                                     << "19690721T015600Z";
        QTest::newRow("last minute of 9999") << "9999-12-31"
                                             << "23:59"
                                             << "99991231T165900Z";
    }

    void utcTimesAtTheEdgesOfTheCalendar() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, utc);
        Meeting meeting = sampleMeeting();
        meeting.date = date.toStdString();
        meeting.time = time.toStdString();
        const auto event = ICalendar::meetingEvent(meeting);
        QVERIFY(event);
        QCOMPARE(QString::fromStdString(ICalendar::utcDateTime(event->start)), utc);
    }

    void fileHoldsOneEventWithItsAlarm() {
        const auto event = ICalendar::meetingEvent(sampleMeeting());
        // The stamp has whole seconds and the fraction is cut, not rounded: 05.750 is written as
        // 05.
        const std::string text =
            ICalendar::file(std::span(&*event, 1), at("2025-03-01T08:00:05.750Z"));
        // Compared as a whole, so the order of the lines counts as well. DTEND lies two hours
        // after DTSTART, the alarm repeats the title as its description, and there is no SEQUENCE
        // because the sample sets no revision.
        const std::string expected =
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//Tessiva//Rondevo//EN\r\n"
            "CALSCALE:GREGORIAN\r\n"
            "METHOD:PUBLISH\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:m-42@rondevo\r\n"
            "DTSTAMP:20250301T080005Z\r\n"
            "DTSTART:20250307T123000Z\r\n"
            "DTEND:20250307T143000Z\r\n"
            "SUMMARY:Cà phê sáng\r\n"
            "LOCATION:Cộng Cà Phê\\, 26 Lý Tự Trọng\\, Bến Nghé\\, Quận 1\r\n"
            "DESCRIPTION:Bring the map\\;\\nand cash\\, please\r\n"
            "STATUS:CONFIRMED\r\n"
            "BEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\n"
            "DESCRIPTION:Cà phê sáng\r\n"
            "TRIGGER:-PT30M\r\n"
            "END:VALARM\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n";
        QCOMPARE(text, expected);
    }

    // A changed meeting carries its revision as the sequence; a cancelled one is marked so and
    // rings no alarm.
    void changesAndCancellationsReachTheEvent_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("revision"); // -1: none recorded
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<bool>("sequence"); // a SEQUENCE line, right after DTSTAMP
        QTest::addColumn<bool>("alarm");
        QTest::newRow("never changed") << "confirmed" << -1 << "STATUS:CONFIRMED" << false << true;
        // Revision zero reads the same as none recorded: neither writes a SEQUENCE line.
        QTest::newRow("revision zero") << "confirmed" << 0 << "STATUS:CONFIRMED" << false << true;
        QTest::newRow("edited twice") << "planning" << 2 << "STATUS:TENTATIVE" << true << true;
        QTest::newRow("cancelled") << "cancelled" << 3 << "STATUS:CANCELLED" << true << false;
    }
    void changesAndCancellationsReachTheEvent() {
        QFETCH(QString, status);
        QFETCH(int, revision);
        QFETCH(QString, statusLine);
        QFETCH(bool, sequence);
        QFETCH(bool, alarm);
        Meeting meeting = sampleMeeting();
        meeting.status = Wire<MeetingStatus>::fromWire(status.toStdString());
        // With -1 the field stays as the sample left it, which is the case of a meeting without a
        // revision.
        if (revision >= 0)
            meeting.revision = revision;
        const auto event = ICalendar::meetingEvent(meeting);
        const std::string text = ICalendar::file(std::span(&*event, 1), at("2025-03-01T00:00:00Z"));
        QVERIFY(text.find(statusLine.toStdString() + "\r\n") != std::string::npos);
        QCOMPARE(text.find("SEQUENCE:") != std::string::npos, sequence);
        if (sequence)
            QVERIFY(text.find("DTSTAMP:20250301T000000Z\r\nSEQUENCE:" + std::to_string(revision) +
                              "\r\n") != std::string::npos);
        QCOMPARE(text.find("BEGIN:VALARM") != std::string::npos, alarm);
        // The event closes straight before the calendar whether or not an alarm was written inside
        // it.
        QVERIFY(text.find("END:VEVENT\r\nEND:VCALENDAR") != std::string::npos);
    }

    void feedHoldsEveryEventUnderItsName() {
        Meeting second = sampleMeeting();
        second.id = "m-43";
        second.date = "2025-03-08";
        // SUMMARY: and 200 letters make 208 octets, which fold into lines of 75, 75 and 60 with
        // their spaces, so the length check below has folded lines to look at.
        second.title = std::string(200, 'x'); // the longest title the server takes
        const std::vector<CalendarEvent> events{*ICalendar::meetingEvent(sampleMeeting()),
                                                *ICalendar::meetingEvent(second)};
        const std::string text = ICalendar::feed(events, at("2025-03-01T00:00:00Z"), "Rondevo, Mai",
                                                 std::chrono::minutes(60));
        // The feed's name is escaped like any other text.
        QVERIFY(text.find("X-WR-CALNAME:Rondevo\\, Mai\r\n") != std::string::npos);
        // Sixty minutes are written in the larger unit, as PT1H.
        QVERIFY(text.find("REFRESH-INTERVAL;VALUE=DURATION:PT1H\r\n") != std::string::npos);
        QVERIFY(text.find("UID:m-42@rondevo\r\n") < text.find("UID:m-43@rondevo\r\n"));
        // Needed beside the order check: a missing second event gives npos, which is greater than
        // any position and would pass there.
        QVERIFY(text.find("UID:m-43@rondevo\r\n") != std::string::npos);
        // Every line ends in CR LF and none is longer than 75 octets.
        std::vector<std::string> lines = physicalLines(text);
        QCOMPARE(lines.back(), std::string());
        lines.pop_back();
        for (const std::string& line : lines) {
            QVERIFY(line.size() <= ICalendar::maxLineOctets);
            QCOMPARE(line.find('\n'), std::string::npos);
        }
    }
};

// No application object is created, as nothing here needs an event loop. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestICalendar)
#include "tst_icalendar.moc"
