/*
 * Checks how RequestTarget::parse splits a request target into a decoded path and a multimap of
 * query values, and which targets it refuses. Path and query follow different rules for "+" and
 * for an encoded slash, so the rows cover both sides. A refusal is an HttpError with status 400.
 */
#include "http/HttpError.h"
#include "http/RequestTarget.h"

#include <QTest>

using rondevo::server::HttpError;
using rondevo::server::RequestTarget;

using Query = std::multimap<std::string, std::string>;
// Lets the multimap be a table column. The alias is needed because the comma in the full type
// would split the macro's argument.
Q_DECLARE_METATYPE(Query)

class RequestTargetTest : public QObject {
    Q_OBJECT

private slots:
    void decodesPathAndQuery_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");

        QTest::newRow("plain") << "/api/rondevo/squads"
                               << "/api/rondevo/squads" << Query{};
        QTest::newRow("escaped segment, '+' kept in paths") << "/api/x/caf%C3%A9+bar%20baz"
                                                            << "/api/x/café+bar baz" << Query{};
        // Pairs must be split before they are decoded, or "b%26c" would break at its "&". The
        // multimap keeps equal keys in insertion order, and its comparison respects that order, so
        // "a" has to come before "b&c".
        QTest::newRow("query: '+' is a space, escapes decoded, repeats kept in order")
            << "/s?q=b%C3%A1nh+m%C3%AC&tag=a&tag=b%26c"
            << "/s" << Query{{"q", "bánh mì"}, {"tag", "a"}, {"tag", "b&c"}};
        QTest::newRow("query: key without value, empty pairs skipped")
            << "/s?includeLocations&&x="
            << "/s" << Query{{"includeLocations", ""}, {"x", ""}};
        QTest::newRow("query: an encoded slash is just a character")
            << "/s?next=%2Fhome"
            << "/s" << Query{{"next", "/home"}};
    }
    void decodesPathAndQuery() {
        QFETCH(QString, target);
        const RequestTarget parsed = RequestTarget::parse(target.toStdString());
        QFETCH(QString, path);
        QCOMPARE(QString::fromStdString(parsed.path), path);
        QFETCH(Query, query);
        QVERIFY(parsed.query == query);
    }

    void refusesAmbiguousOrBrokenTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("not absolute") << "api/health";
        QTest::newRow("absolute URL form") << "https://localhost/api/health";
        QTest::newRow("asterisk form") << "*";
        // Decoded, "a%2Fb" would become "a/b" and look like two segments, so the path would no
        // longer show what was sent.
        QTest::newRow("encoded slash inside a segment") << "/api/rondevo/profiles/a%2Fb/avatar";
        QTest::newRow("encoded slash, lower case") << "/api/rondevo/profiles/a%2fb/avatar";
        QTest::newRow("truncated escape at the end") << "/api/x%4";
        QTest::newRow("escape with non-hex digits") << "/api/%zz";
        QTest::newRow("encoded NUL in the path") << "/api/a%00b";
        QTest::newRow("encoded line break in the path") << "/api/a%0D%0Ab";
        QTest::newRow("broken escape in the query") << "/api/x?a=%G1";
    }
    void refusesAmbiguousOrBrokenTargets() {
        QFETCH(QString, target);
        try {
            RequestTarget::parse(target.toStdString());
            QFAIL("accepted");
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 400);
            // The same fixed text for each row, so the message does not echo the target.
            QCOMPARE(QString(error.what()), QString("Malformed request target"));
        }
    }
};

QTEST_APPLESS_MAIN(RequestTargetTest)
#include "tst_http_target.moc"
