/*
 * Runs the server's decision rules against fixed inputs and compares the value or HTTP status that
 * comes back. Most tests are table-driven: Qt Test runs the function with the "_data" suffix
 * first, then calls the test of the same name once per row, which pulls its inputs with QFETCH.
 * The helpers at the top turn short notations into the structures the rules take, and turn a
 * refusal thrown as HttpError into a number that can sit in a table column. The picture tests
 * build their JPEGs in memory, so they need no sample files.
 */
#include "base/Clock.h"
#include "domain/AvatarUpload.h"
#include "domain/BillRules.h"
#include "domain/MeetingLifecycle.h"
#include "domain/NewMeetingRules.h"
#include "domain/PollOutcome.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "support/TestJpeg.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// "a:2,b:2,c:0" → options a, b, c (in that order) with that many votes each.
Poll pollOf(const QString& tally) {
    // The options start empty and are filled below. An empty tally adds none, because
    // SkipEmptyParts drops the single empty piece that split would otherwise give, and that is how
    // a row describes a poll without options.
    Poll poll{"poll", "meeting", {}, "2026-03-03T02:00:00.000Z", "u0"};
    for (const QString& entry : tally.split(',', Qt::SkipEmptyParts)) {
        // An entry must contain a colon, since parts[1] is read without a check. "b:2" gives
        // option "b" with the votes "b-voter-0" and "b-voter-1"; "a:0" gives an option with an
        // empty vote list, which still counts as an option.
        const QStringList parts = entry.split(':');
        std::vector<std::string> votes;
        for (int i = 0; i < parts[1].toInt(); ++i)
            votes.push_back(parts[0].toStdString() + "-voter-" + std::to_string(i));
        poll.options.push_back({parts[0].toStdString(), votes});
    }
    return poll;
}

// Builds just enough marker structure for a check that walks the segments. There are no tables and
// no frame header, so the result cannot be decoded into a picture; tests that need pixels use
// encodeJpeg instead.
std::string jpeg(std::string_view scan) {
    // SOI, an APP0 segment of 16 bytes, SOS with a 12-byte header, the scan, EOI.
    std::string bytes = "\xFF\xD8";
    // The explicit length 4 matters: the literal contains a zero byte, and without the length the
    // string would stop there. The length field counts its own two bytes, so 0x0010 is 2 + 4 for
    // "JFIF" + 10 zeros.
    bytes += std::string("\xFF\xE0\x00\x10", 4) + "JFIF" + std::string(10, '\0');
    // Same arithmetic here: 0x000C is 2 length bytes plus the 10 filler bytes. The scan data that
    // follows has no length field, so its end can only be found by looking for the next marker.
    bytes += std::string("\xFF\xDA\x00\x0C", 4) + std::string(10, '\x01');
    bytes += scan;
    bytes += "\xFF\xD9";
    return bytes;
}

// Returns 0 when the action finishes normally, otherwise the status of the HttpError it threw.
// Other exception types are not caught, so they surface as a broken test and not as a status. Rows
// that expect acceptance therefore say 0, not 200.
int statusOf(const std::function<void()>& action) {
    try {
        action();
        return 0;
    } catch (const HttpError& error) {
        return error.status();
    }
}

} // namespace

// The rules the server decides on its own, tested without storage or network.
class RondevoRulesTest : public QObject {
    Q_OBJECT

private slots:
    void pollConfirmsTheMostVotedPlaceAndTheEarliestOnATie_data() {
        QTest::addColumn<QString>("tally");
        QTest::addColumn<QString>("winner");
        QTest::newRow("clear majority") << "a:1,b:3,c:2"
                                        << "b";
        // The tied options stand behind one with no votes, so neither "take the first option" nor
        // "take the last of the best" gives the expected answer: b and c both have 2 votes, and b
        // was added earlier.
        QTest::newRow("tie goes to the option added first") << "a:0,b:2,c:2"
                                                            << "b";
        QTest::newRow("nobody voted: the first option") << "a:0,b:0"
                                                        << "a";
        QTest::newRow("last option wins alone") << "a:1,b:1,c:2"
                                                << "c";
        QTest::newRow("no options, no place") << ""
                                              << "";
    }
    void pollConfirmsTheMostVotedPlaceAndTheEarliestOnATie() {
        QFETCH(QString, tally);
        QFETCH(QString, winner);
        const auto place = winningPlace(pollOf(tally));
        // No winner is mapped to an empty string, so that the row without options can be written
        // in the same column as the others.
        QCOMPARE(QString::fromStdString(place.value_or("")), winner);
    }

    void photoLinksMustBeHttps_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://example.com/a.jpg" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/a.jpg" << true;
        QTest::newRow("host only") << "https://example.com" << true;
        QTest::newRow("http") << "http://example.com/a.jpg" << false;
        QTest::newRow("no host") << "https:///a.jpg" << false;
        QTest::newRow("only a port") << "https://:443/a.jpg" << false;
        QTest::newRow("blank inside") << "https://example.com/a b.jpg" << false;
        QTest::newRow("leading blank") << " https://example.com/a.jpg" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("scheme only") << "https://" << false;
    }
    void photoLinksMustBeHttps() {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        QCOMPARE(isHttpsLink(link.toStdString()), accepted);
    }

    void billSharesMustAddUpAndNameMembers_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("shares"); // "user=amount"
        QTest::addColumn<QString>("payer");
        QTest::addColumn<int>("status");
        // 100 does not divide by three in whole units, so one member carries the extra one: 34 +
        // 33 + 33 = 100.
        const QStringList equalVnd{"a=34", "b=33", "c=33"};
        QTest::newRow("equal split in VND") << "VND" << 100.0 << equalVnd << "a" << 0;
        QTest::newRow("cents in USD")
            << "USD" << 10.0 << QStringList{"a=3.34", "b=3.33", "c=3.33"} << "a" << 0;
        // The sum is 100.4, which is 0.4 away from the total and accepted, while the next row sums
        // to 99 and is refused. For USD the margin has to be tighter: 3.35 + 3.33 + 3.33 is 10.01,
        // and that one cent is already too much.
        QTest::newRow("within half a dong")
            << "VND" << 100.0 << QStringList{"a=34.4", "b=33", "c=33"} << "a" << 0;
        QTest::newRow("a dong short")
            << "VND" << 100.0 << QStringList{"a=33", "b=33", "c=33"} << "a" << 400;
        QTest::newRow("a cent over")
            << "USD" << 10.0 << QStringList{"a=3.35", "b=3.33", "c=3.33"} << "a" << 400;
        // In this row and in the ones for a repeated member and a negative share, the amounts add
        // up to exactly 100. The sum check cannot refuse them, so each one needs its own rule.
        QTest::newRow("share of a stranger")
            << "VND" << 100.0 << QStringList{"a=50", "z=50"} << "a" << 400;
        QTest::newRow("payer is a stranger") << "VND" << 100.0 << equalVnd << "z" << 400;
        QTest::newRow("two shares of one member")
            << "VND" << 100.0 << QStringList{"a=50", "a=50"} << "a" << 400;
        QTest::newRow("negative share")
            << "VND" << 100.0 << QStringList{"a=150", "b=-50"} << "a" << 400;
        // The single share of 0 matches the total of 0, so this is refused for the total itself
        // and not for a mismatch.
        QTest::newRow("zero total") << "VND" << 0.0 << QStringList{"a=0"} << "a" << 400;
        QTest::newRow("no shares") << "VND" << 100.0 << QStringList{} << "a" << 400;
    }
    void billSharesMustAddUpAndNameMembers() {
        QFETCH(QString, currency);
        QFETCH(double, total);
        QFETCH(QStringList, shares);
        QFETCH(QString, payer);
        QFETCH(int, status);
        // Members are a, b and c; "z" in the rows is the stranger. The bill is built with no
        // shares, which are then parsed from the "user=amount" strings, so a row with an empty
        // list reaches the rule with nothing to add up.
        const Squad squad{"s", "Squad", "☕", "", "#7C3AED", {"a", "b", "c"}, "a", ""};
        Bill bill{"Dinner", total, currency.toStdString(), payer.toStdString(), {}, std::nullopt};
        for (const QString& share : shares)
            bill.splits.push_back(
                {share.section('=', 0, 0).toStdString(), share.section('=', 1).toDouble(), false});
        QCOMPARE(statusOf([&] { requireValidBill(bill, squad); }), status);
    }

    void jpegIsCheckedAsFarAsItsMarkersGo_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // In scan data FF 00 stands for a plain FF byte and FF D0 is a restart marker, so neither
        // ends the scan. A check that stopped at the first FF would refuse this picture. The
        // length 8 keeps the zero byte in the string.
        const std::string good = jpeg(std::string("\x12\x34\xFF\x00\x56\xFF\xD0\x78", 8));
        QTest::newRow("well formed, stuffed byte and restart marker")
            << QByteArray::fromStdString(good) << true;
        QTest::newRow("missing end marker")
            << QByteArray::fromStdString(good.substr(0, good.size() - 2)) << false;
        QTest::newRow("bytes after the end marker")
            << QByteArray::fromStdString(good + "x") << false;
        // The segment claims 0x4000, or 16384, bytes while the whole input has 12. The end marker
        // is in place, so looking at the first and last bytes alone would accept it; the length
        // has to be compared with what is left.
        QTest::newRow("segment longer than the file")
            << QByteArray::fromStdString(std::string("\xFF\xD8\xFF\xE0\x40\x00JFIF\xFF\xD9", 12))
            << false;
        QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\0", 12) << false;
        QTest::newRow("start marker alone") << QByteArray("\xFF\xD8") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void jpegIsCheckedAsFarAsItsMarkersGo() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        // The view is built from pointer and size because the samples contain zero bytes, which
        // would cut a C string short.
        QCOMPARE(isJpeg(std::string_view(bytes.constData(), bytes.size())), accepted);
    }

    void avatarPixelsAreTurnedAsTheirOrientationSays_data() {
        // A 64 × 32 picture in quarters: red, blue on top, green, white below. The quarters
        // once upright, left to right and top to bottom, as R, B, G and W.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("quarters");
        QTest::newRow("1") << 1 << "RBGW";
        QTest::newRow("2, mirrored") << 2 << "BRWG";
        QTest::newRow("3, upside down") << 3 << "WGBR";
        QTest::newRow("4, flipped") << 4 << "GWRB";
        QTest::newRow("5, transposed") << 5 << "RGBW";
        // A quarter turn to the right moves the left column to the top: bottom-left G becomes
        // top-left, top-left R becomes top-right, then W and B follow below, giving GRWB.
        QTest::newRow("6, turned right") << 6 << "GRWB";
        QTest::newRow("7, transversed") << 7 << "WBGR";
        QTest::newRow("8, turned left") << 8 << "BWRG";
        // Defined orientations run from 1 to 8. Another value is treated like 1, so the picture
        // stays as stored and is not refused.
        QTest::newRow("out of range") << 9 << "RBGW";
    }
    void avatarPixelsAreTurnedAsTheirOrientationSays() {
        QFETCH(int, orientation);
        QFETCH(QString, quarters);
        const std::string photo =
            withExif(encodeJpeg(64, 32,
                                [](unsigned x, unsigned y) {
                                    // The borders lie at half the width and half the height, so
                                    // each colour fills a block of 32 × 16 pixels.
                                    const bool right = x >= 32, bottom = y >= 16;
                                    return bottom
                                               ? (right ? Colour{255, 255, 255} : Colour{0, 200, 0})
                                               : (right ? Colour{0, 0, 255} : Colour{255, 0, 0});
                                }),
                     orientation);
        // Once the metadata is gone a viewer can no longer learn the orientation, so the pixels
        // themselves must be turned. That is why the checks below look at the decoded result.
        // QVERIFY leaves the test on failure, so *clean is read only when it holds a value.
        const std::optional<std::string> clean = withoutMetadata(photo);
        QVERIFY(clean);
        QVERIFY(!carriesMetadata(*clean));
        // Shows that the photo carried metadata to begin with; otherwise the check above would
        // pass without anything having been removed.
        QVERIFY(carriesMetadata(photo));
        const DecodedJpeg shown = decodeJpeg(*clean);
        // Orientations 5 to 8 swap rows and columns, so 64 × 32 becomes 32 × 64. The others keep
        // the size.
        const bool turned = orientation >= 5 && orientation <= 8;
        QCOMPARE(shown.width, turned ? 32u : 64u);
        QCOMPARE(shown.height, turned ? 64u : 32u);
        // JPEG is lossy, so colours are matched by range and not exactly. The green of 200 still
        // counts as high, and a channel between 90 and 160 gives '?', which matches no expected
        // letter and fails the comparison.
        const auto name = [](Colour c) {
            const auto high = [](unsigned char v) { return v > 160; };
            const auto low = [](unsigned char v) { return v < 90; };
            if (high(c[0]) && high(c[1]) && high(c[2]))
                return 'W';
            if (high(c[0]) && low(c[1]) && low(c[2]))
                return 'R';
            if (low(c[0]) && high(c[1]) && low(c[2]))
                return 'G';
            if (low(c[0]) && low(c[1]) && high(c[2]))
                return 'B';
            return '?';
        };
        const unsigned w = shown.width, h = shown.height;
        // Samples the centre of each quarter, away from the borders where compression blends
        // colours; for 64 × 32 the points are (16, 8), (48, 8), (16, 24) and (48, 24). The first
        // letter is made a QString so that the rest are appended; adding plain chars would sum
        // their codes.
        const QString seen = QString(name(shown.at(w / 4, h / 4))) +
                             name(shown.at(3 * w / 4, h / 4)) + name(shown.at(w / 4, 3 * h / 4)) +
                             name(shown.at(3 * w / 4, 3 * h / 4));
        QCOMPARE(seen, quarters);
    }

    // Covers scaling and, in the loop at the end, damaged input. That loop tries about 37 evenly
    // spaced prefixes, the shortest being the start marker alone. Their results are dropped,
    // because the call only has to return.
    void largeAvatarsComeBackSmaller() {
        const std::string photo = encodeJpeg(3000, 200, [](unsigned x, unsigned) {
            return Colour{static_cast<unsigned char>(x < 1500 ? 250 : 5), 40, 40};
        });
        const std::optional<std::string> clean = withoutMetadata(photo);
        QVERIFY(clean);
        // Three eighths would give 1125 × 75, so the expected size also pins the limit: a width of
        // 750 fits and 1125 does not.
        const DecodedJpeg shown = decodeJpeg(*clean);
        // Scaled while decoding by the largest eighth that fits: 2/8 of it.
        QCOMPARE(shown.width, 750u);
        QCOMPARE(shown.height, 50u);
        // Truncated anywhere, a picture decodes to something or to nothing, never to a crash.
        for (std::size_t cut = 2; cut < photo.size(); cut += photo.size() / 37)
            withoutMetadata(std::string_view(photo).substr(0, cut));
    }

    void avatarsThatCostTooMuchToDecodeAreRefused() {
        const auto colour = [](unsigned x, unsigned y) {
            return Colour{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 90};
        };
        // The last argument asks for a progressive file, which spreads the picture over several
        // scans. This one must be accepted, so that the refusal below comes from the number of
        // scans and not from the format.
        const std::string progressive = encodeJpeg(64, 64, colour, true);
        QVERIFY(withoutMetadata(progressive)); // a few scans are what progressive files have
        // Its last scan sent again and again: each one another pass over the whole picture.
        const std::size_t lastScan = progressive.rfind("\xFF\xDA");
        // Takes the last scan from its FF DA marker up to, but without, the two-byte end marker.
        // The file is then rebuilt as everything before the end marker, 300 copies of this scan,
        // and one new end marker.
        const std::string scan = progressive.substr(lastScan, progressive.size() - 2 - lastScan);
        std::string endless = progressive.substr(0, progressive.size() - 2);
        for (int i = 0; i < 300; ++i)
            endless += scan;
        endless += "\xFF\xD9";
        // The repeated scans leave the marker structure intact, so the cheap check still passes.
        // The limit on work has to be applied by withoutMetadata.
        QVERIFY(isJpeg(endless));
        QVERIFY(!withoutMetadata(endless));
    }

    void formFileFindsThePartNamedFile() {
        const std::string body =
            "--B\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"file\"; "
            "filename=\"avatar.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
            "JPEG\r\nBYTES\r\n--B--\r\n";
        // The part is chosen by name, not by position, so "note" is passed over. The line break
        // inside the content stays, since only one followed by the boundary ends the part, and
        // that last break is not counted as content.
        QCOMPARE(formFile("multipart/form-data; boundary=B", body),
                 std::string_view("JPEG\r\nBYTES"));
        // The two refusals differ: a multipart request whose body does not contain the announced
        // boundary is malformed, 400, while another content type is unsupported, 415.
        QCOMPARE(statusOf([&] { formFile("multipart/form-data; boundary=C", body); }), 400);
        QCOMPARE(statusOf([&] { formFile("application/json", body); }), 415);
    }

    void avatarFileNamesCannotLeaveTheAvatarFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("server-made") << "0123456789abcdef0123456789abcdef.jpg" << true;
        // "../" plus 29 hex digits is 32 characters, as long as an accepted stem. Length and
        // extension are both right, so only a check of each character refuses it.
        QTest::newRow("parent folder") << "../0123456789abcdef0123456789abc.jpg" << false;
        QTest::newRow("upper-case hex") << "0123456789ABCDEF0123456789abcdef.jpg" << false;
        QTest::newRow("other extension") << "0123456789abcdef0123456789abcdef.png" << false;
        QTest::newRow("database file") << "rondevo.db" << false;
    }
    void avatarFileNamesCannotLeaveTheAvatarFolder() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(isAvatarFileName(name.toStdString()), accepted);
    }

    void newMeetingIsChecked_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("status");
        QTest::newRow("private") << "Lunch"
                                 << "2026-03-05"
                                 << "12:00"
                                 << "private" << 0 << 0;
        // Capacity limits are inclusive: 2 and 1000 pass, 1 and 1001 do not. They apply to public
        // meetings; the private rows pass with 0.
        QTest::newRow("public at the lower end") << "Run"
                                                 << "2026-03-05"
                                                 << "06:00"
                                                 << "public" << 2 << 0;
        QTest::newRow("public at the upper end") << "Run"
                                                 << "2026-03-05"
                                                 << "06:00"
                                                 << "public" << 1000 << 0;
        QTest::newRow("public of one") << "Run"
                                       << "2026-03-05"
                                       << "06:00"
                                       << "public" << 1 << 400;
        QTest::newRow("public beyond 1000") << "Run"
                                            << "2026-03-05"
                                            << "06:00"
                                            << "public" << 1001 << 400;
        QTest::newRow("blank title") << "  "
                                     << "2026-03-05"
                                     << "12:00"
                                     << "private" << 0 << 400;
        // The text has the right shape, so it takes a calendar check, not just a pattern, to
        // refuse 30 February.
        QTest::newRow("no such day") << "Lunch"
                                     << "2026-02-30"
                                     << "12:00"
                                     << "private" << 0 << 400;
        QTest::newRow("time with seconds") << "Lunch"
                                           << "2026-03-05"
                                           << "12:00:00"
                                           << "private" << 0 << 400;
        QTest::newRow("unknown type") << "Lunch"
                                      << "2026-03-05"
                                      << "12:00"
                                      << "secret" << 0 << 400;
    }
    void newMeetingIsChecked() {
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, type);
        QFETCH(int, capacity);
        QFETCH(int, status);
        const NewMeeting request(title.toStdString(), "", date.toStdString(), time.toStdString(),
                                 "🍜", type.toStdString(), "", "", capacity, {});
        QCOMPARE(statusOf([&] { meetingFrom(request, "org", "m1"); }), status);
    }

    void newMeetingPutsTheOrganiserFirstAndInvitesTheRest() {
        // The invited list holds the organiser and names b twice. Both extras must disappear while
        // the order of first appearance stays, leaving org, b, c. A capacity of 7 is passed
        // although the meeting is private, to see it dropped.
        const NewMeeting request("Lunch", "", "2026-03-05", "12:00", "🍜", "private", "", "Q1", 7,
                                 {"b", "org", "c", "b"});
        const Meeting meeting = meetingFrom(request, "org", "m1");
        const std::vector<MeetingMember> expected{{"org", MemberStatus::Accepted, std::nullopt},
                                                  {"b", MemberStatus::Pending, std::nullopt},
                                                  {"c", MemberStatus::Pending, std::nullopt}};
        QCOMPARE(meeting.participants(), expected);
        QCOMPARE(meeting.status.wire(), std::string("planning"));
        QVERIFY(!meeting.capacity);  // private meetings have no capacity
        QVERIFY(!meeting.venueName); // an empty venue is no venue
        QCOMPARE(meeting.venueAddress, std::optional<std::string>("Q1"));

        const auto invitations = invitationsFor(meeting, {"b", "c"}, "2026-03-02T02:00:00.000Z");
        // Checked before the entries are read: QCOMPARE returns on failure, so invitations[1] is
        // not reached when fewer than two came back.
        QCOMPARE(invitations.size(), std::size_t(2));
        QCOMPARE(invitations[1].userId, std::string("c"));
        QCOMPARE(invitations[1].type, std::string("meeting_invite"));
        QCOMPARE(invitations[1].actorUserId, std::optional<std::string>("org"));
        QCOMPARE(invitations[1].title(), std::string("Lunch"));
    }

    void pollEndsAfterADayOrAtTheStartWhenSooner_data() {
        QTest::addColumn<QString>("time"); // of the meeting on 2026-03-03, Vietnam time
        QTest::addColumn<QString>("endsAt");
        // now: 2026-03-02 09:00 in Vietnam = 02:00 UTC
        QTest::newRow("starts after a day") << "12:00"
                                            << "2026-03-03T02:00:00.000Z";
        // 08:00 in Vietnam is 01:00 UTC, an hour before the full day would be over, so the start
        // of the meeting ends the poll.
        QTest::newRow("starts sooner") << "08:00"
                                       << "2026-03-03T01:00:00.000Z";
    }
    void pollEndsAfterADayOrAtTheStartWhenSooner() {
        QFETCH(QString, time);
        QFETCH(QString, endsAt);
        Meeting meeting;
        meeting.date = "2026-03-03";
        meeting.time = time.toStdString();
        // The current time is passed in as a fixed number of seconds since 1970, so the result
        // does not depend on when or in which time zone the test runs.
        const Instant now{std::chrono::seconds(1772416800)};
        QCOMPARE(QString::fromStdString(formatTimestamp(pollEnd(meeting, now))), endsAt);
        // A shorter poll (--poll-seconds) ends first whenever it comes before the start.
        QCOMPARE(QString::fromStdString(
                     formatTimestamp(pollEnd(meeting, now, std::chrono::seconds(20)))),
                 QString("2026-03-02T02:00:20.000Z"));
    }
};

// Creates an application object without a GUI, so the tests run on a machine with no display. The
// include after it brings in the meta-object code for the class above; it has to come after the
// class because that code needs the full definition.
QTEST_GUILESS_MAIN(RondevoRulesTest)
#include "tst_rondevo_rules.moc"
