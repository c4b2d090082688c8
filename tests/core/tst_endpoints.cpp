/*
 * Checks how request paths are built from a route and its ids, and how a path is matched back to a
 * route. built() puts one id into each placeholder of a table entry, and the result is then tried
 * against the entries of the same method, since two methods may share a path. Those tests loop
 * over endpoints(), so a route added to the table is covered without a change here. Fixed tables
 * pin the escaping and a few finished paths.
 */
#include "api/Endpoints.h"

#include <QTest>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::string)

using namespace rondevo::api;

namespace {

// Ids that would reach another route, or none, if they went into a path as they are.
const std::vector<std::pair<const char*, std::string>> hostileIds = {
    {"slash", "a/b"},
    {"question mark", "a?x=1"},
    {"hash", "a#b"},
    {"percent", "100%"},
    {"escape look-alike", "a%2Fb"},
    {"space", "a b"},
    {"Vietnamese", "Đà Lạt"},
    {"emoji", "\xF0\x9F\x8E\x89"},
    {"dot", "."},
    {"dot dot", ".."},
    {"dot dot slash", "../../auth/logout"},
    {"a literal segment of another route", "read-all"},
    {"nul byte", std::string("a\0b", 3)},
};

// The ids go in as a braced list whose length is fixed when compiled, hence one case for each
// count. The same id fills each placeholder: id1 gives /tiles/id1/id1/id1 for the tile route. A
// route with four placeholders would throw until a case is added.
std::string built(const Endpoint& entry, const std::string& id) {
    switch (entry.placeholderCount()) {
    case 0:
        return path(entry.route);
    case 1:
        return path(entry.route, {id});
    case 2:
        return path(entry.route, {id, id});
    case 3:
        return path(entry.route, {id, id, id});
    default:
        throw std::logic_error("no route has that many ids");
    }
}

std::size_t segmentCount(std::string_view text) {
    return std::size_t(std::count(text.begin(), text.end(), '/'));
}

} // namespace

class EndpointsTest : public QObject {
    Q_OBJECT

private slots:
    void escapesEverythingOutsideTheUnreservedSet_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("escaped");
        QTest::newRow("plain id") << std::string("m1-a_b.c~") << std::string("m1-a_b.c~");
        QTest::newRow("slash") << std::string("a/b") << std::string("a%2Fb");
        QTest::newRow("query and fragment") << std::string("a?b#c") << std::string("a%3Fb%23c");
        QTest::newRow("percent") << std::string("50%") << std::string("50%25");
        QTest::newRow("space and plus") << std::string("a b+c") << std::string("a%20b%2Bc");
        QTest::newRow("UTF-8 byte by byte") << std::string("Đà") << std::string("%C4%90%C3%A0");
        // The length is given because a string built from the bare literal would end at the nul
        // byte and hold just the first letter.
        QTest::newRow("nul byte") << std::string("a\0b", 3) << std::string("a%00b");
        // A dot inside a longer name stays as it is. A segment of exactly one or two dots is
        // escaped, since in a path those stand for the current and the parent level.
        QTest::newRow("dot") << std::string(".") << std::string("%2E");
        QTest::newRow("dot dot") << std::string("..") << std::string("%2E%2E");
        QTest::newRow("three dots are a name") << std::string("...") << std::string("...");
        QTest::newRow("empty") << std::string() << std::string();
    }
    void escapesEverythingOutsideTheUnreservedSet() {
        QFETCH(std::string, text);
        QFETCH(std::string, escaped);
        QCOMPARE(escapeSegment(text), escaped);
    }

    // The paths that go on the wire, as the server has always answered them.
    void buildsTheWirePaths_data() {
        QTest::addColumn<std::string>("got");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("no id") << path(Route::logIn) << std::string("/api/auth/login");
        // The id goes in raw and path() escapes it. Escaping it beforehand as well would turn the
        // % into %25.
        QTest::newRow("id in the middle") << path(Route::respondToMeeting, {"m 1"})
                                          << std::string("/api/rondevo/meetings/m%201/respond");
        QTest::newRow("id last") << path(Route::calendarFile, {"k.ics"})
                                 << std::string("/api/rondevo/calendar/k.ics");
        QTest::newRow("three ids") << path(Route::tile, {"15", "26096", "15397.png"})
                                   << std::string("/tiles/15/26096/15397.png");
    }
    void buildsTheWirePaths() {
        QFETCH(std::string, got);
        QFETCH(std::string, expected);
        QCOMPARE(got, expected);
    }

    void refusesTheWrongNumberOfIds() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, path(Route::respondToMeeting));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, path(Route::logIn, {"x"}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, path(Route::tile, {"1", "2"}));
    }

    // Whatever an id holds, the path built with it reaches its own route and no other one
    // of the same method, keeps the pattern's number of segments and starts no query.
    void hostileIdsStayInTheirSegment_data() {
        // The route travels as an int because Route itself is not declared as a meta-type here;
        // the test casts it back.
        QTest::addColumn<int>("route");
        QTest::addColumn<std::string>("id");
        for (const Endpoint& entry : endpoints()) {
            if (entry.placeholderCount() == 0)
                continue;
            for (const auto& [name, id] : hostileIds)
                QTest::addRow("%s, %s", entry.pattern.data(), name) << int(entry.route) << id;
        }
    }
    void hostileIdsStayInTheirSegment() {
        QFETCH(int, route);
        QFETCH(std::string, id);
        const Endpoint& own = endpoint(Route(route));
        const std::string target = built(own, id);
        QVERIFY2(own.matches(target), target.c_str());
        // With a/b in the respond route the path is /api/rondevo/meetings/a%2Fb/respond, which has
        // five slashes like its pattern. A raw slash would make six.
        QCOMPARE(segmentCount(target), segmentCount(own.pattern));
        QVERIFY(target.find_first_of("?# ") == std::string::npos);
        // The id read-all needs no escaping and goes in unchanged, so its rows hold just as long
        // as no other route of the same method has that word where the id goes.
        for (const Endpoint& other : endpoints())
            if (other.route != own.route && other.method == own.method)
                QVERIFY2(!other.matches(target), other.pattern.data());
    }

    // Each route's own path, with ordinary ids, is the only one of its method that takes it.
    void eachPatternTakesOnlyItsOwnPath() {
        for (const Endpoint& own : endpoints()) {
            const std::string target = built(own, "id1");
            QVERIFY2(own.matches(target), target.c_str());
            QVERIFY2(own.matches(target + "?q=1"), target.c_str());
            for (const Endpoint& other : endpoints())
                if (other.route != own.route && other.method == own.method)
                    QVERIFY2(!other.matches(target),
                             (target + " and " + std::string(other.pattern)).c_str());
        }
    }

    void matchesNeitherAnEmptyIdNorAnExtraSegment_data() {
        QTest::addColumn<std::string>("target");
        // This has the five slashes of a fitting path, so counting them is not enough to refuse
        // it.
        QTest::newRow("empty id") << std::string("/api/rondevo/meetings//respond");
        QTest::newRow("extra segment") << std::string("/api/rondevo/meetings/a/b/respond");
        QTest::newRow("trailing slash") << std::string("/api/rondevo/meetings/a/respond/");
        QTest::newRow("missing segment") << std::string("/api/rondevo/meetings/respond");
        QTest::newRow("relative") << std::string("api/rondevo/meetings/a/respond");
    }
    void matchesNeitherAnEmptyIdNorAnExtraSegment() {
        QFETCH(std::string, target);
        QVERIFY(!endpoint(Route::respondToMeeting).matches(target));
    }

    // The server reads its route parameters this way: by name, only from a path that fits.
    void bindsEachPlaceholderOfAFittingPath() {
        std::vector<std::string> bound;
        const auto bind = [&](std::string_view name, std::string_view value) {
            bound.push_back(std::string(name) + "=" + std::string(value));
        };
        QVERIFY(matchPath("/tiles/{z}/{x}/{file}", "/tiles/15/26096/a b.png", bind));
        QCOMPARE(bound, (std::vector<std::string>{"z=15", "x=26096", "file=a b.png"}));
        // Emptied so that the last check sees just what the failing calls add. The first of them
        // fits two placeholders before it runs out, yet nothing may be bound unless the whole path
        // fits.
        bound.clear();
        QVERIFY(!matchPath("/tiles/{z}/{x}/{file}", "/tiles/15/26096", bind));
        QVERIFY(!matchPath("/tiles/{z}/{x}/{file}", "/tiles/15//a.png", bind));
        QVERIFY(bound.empty());
    }

    void namesEachMethodAndPatternOnce() {
        // Holds views into the table, not copies. emplace reports false for a pair already
        // present, so one pattern may appear under two methods but not twice under one.
        std::set<std::pair<std::string_view, std::string_view>> seen;
        for (const Endpoint& entry : endpoints())
            QVERIFY2(seen.emplace(entry.method, entry.pattern).second, entry.pattern.data());
    }
};

QTEST_GUILESS_MAIN(EndpointsTest)
#include "tst_endpoints.moc"
