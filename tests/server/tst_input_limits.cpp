/*
 * Puts one JSON value at a time into an otherwise valid request and checks whether the server
 * takes or refuses it. A table maps a field's name to a method, a path and a function that builds
 * the body around the value, so a refusal can be laid to that field. The limit test makes a new
 * RondevoWorld for each row, because accepted values change its data; the UTF-8 tests share one
 * world, built at first use, because their requests are all meant to be refused. Sign-up needs no
 * account and runs on a plain harness.
 */
#include "RondevoWorld.h"

#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Lets std::string be a test column, and has to stand outside any namespace. The UTF-8 tests need
// it because a QString would replace malformed bytes before they were ever sent.
Q_DECLARE_METATYPE(std::string)

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// A JSON string of `bytes` bytes.
QString text(std::size_t bytes) {
    // The quotes come on top of the count: text(200) is 202 characters of JSON holding a string of
    // 200. The letter is ASCII, so bytes and characters are equal in number.
    return "\"" + QString(static_cast<qsizetype>(bytes), 'a') + "\"";
}

// Where a value goes: the request that carries it as one field, the rest of the body valid.
struct Field {
    // The target may hold placeholders such as {meeting}, which the world's fill() replaces before
    // the call. The body function gets the value as finished JSON and splices it in as it is, so
    // strings bring their own quotes while numbers and lists go in bare.
    const char* method;
    const char* target;
    std::function<std::string(const RondevoWorld&, const std::string& value)> body;
};

// Starts from a complete valid meeting and replaces one field. The map sorts by name, so
// meeting("capacity", "1001") gives {"capacity":1001,"date":"2026-03-09",...}. A name not in the
// list would be added as an extra field and leave the valid ones untouched, so the spelling must
// match.
std::string meeting(const std::string& field, const std::string& value) {
    std::map<std::string, std::string> fields{
        {"title", R"("Dinner")"}, {"description", R"("")"},  {"date", R"("2026-03-09")"},
        {"time", R"("19:00")"},   {"emoji", R"("🍜")"},       {"type", R"("public")"},
        {"venueName", R"("")"},   {"venueAddress", R"("")"}, {"capacity", "10"},
        {"memberIds", "[]"}};
    fields[field] = value;
    std::string body = "{";
    // A comma goes before each field but the first, when the body is still the single character
    // "{".
    for (const auto& [name, json] : fields)
        body += (body.size() > 1 ? "," : "") + ("\"" + name + "\":" + json);
    return body + "}";
}

// Works as meeting() does, with the fields needed to create a squad.
std::string squad(const std::string& field, const std::string& value) {
    std::map<std::string, std::string> fields{{"name", R"("Crew")"},
                                              {"emoji", R"("☕")"},
                                              {"description", R"("")"},
                                              {"color", R"("#7C3AED")"},
                                              {"memberIds", "[]"}};
    fields[field] = value;
    std::string body = "{";
    for (const auto& [name, json] : fields)
        body += (body.size() > 1 ? "," : "") + ("\"" + name + "\":" + json);
    return body + "}";
}

// A bill of `total` in `currency` that the owner paid alone, with one more field when given.
// A bank account with one field replaced by a JSON value.
std::string bankAccount(const std::string& field, const std::string& value) {
    // The account number is a JSON string, not a number, so its leading zeros are kept.
    std::map<std::string, std::string> fields{{"bank", R"("970436")"},
                                              {"accountNumber", R"("0011001234567")"},
                                              {"accountName", R"("LE VAN A")"}};
    fields[field] = value;
    std::string body = "{";
    for (const auto& [name, json] : fields)
        body += (body.size() > 1 ? "," : "") + ("\"" + name + "\":" + json);
    return body + "}";
}

// The arguments are raw JSON: total and share are bare numbers, and currency brings its own
// quotes. The owner is both payer and only participant, so a share equal to the total makes the
// sums agree. Extra lands after the splits array inside the bill and must therefore begin with a
// comma.
std::string bill(const RondevoWorld& world, const std::string& total, const std::string& currency,
                 const std::string& share, const std::string& extra = {}) {
    return R"({"bill":{"title":"Dinner","total":)" + total + R"(,"currency":)" + currency +
           R"(,"paidBy":")" + world.owner.id + R"(","splits":[{"userId":")" + world.owner.id +
           R"(","amount":)" + share + R"(,"paid":true}])" + extra + "}}";
}

// Built once at the first call and handed out by reference after that. The data functions name
// their fields by these keys, so renaming one here means renaming it in the rows as well.
const std::map<std::string, Field>& fields() {
    static const std::map<std::string, Field> table{
        {"meeting title",
         {"POST", "/api/rondevo/meetings", [](auto&, auto& v) { return meeting("title", v); }}},
        {"meeting description",
         {"POST", "/api/rondevo/meetings",
          [](auto&, auto& v) { return meeting("description", v); }}},
        {"meeting emoji",
         {"POST", "/api/rondevo/meetings", [](auto&, auto& v) { return meeting("emoji", v); }}},
        {"venue name",
         {"POST", "/api/rondevo/meetings", [](auto&, auto& v) { return meeting("venueName", v); }}},
        {"venue address",
         {"POST", "/api/rondevo/meetings",
          [](auto&, auto& v) { return meeting("venueAddress", v); }}},
        {"capacity",
         {"POST", "/api/rondevo/meetings", [](auto&, auto& v) { return meeting("capacity", v); }}},
        {"invitees",
         {"POST", "/api/rondevo/meetings", [](auto&, auto& v) { return meeting("memberIds", v); }}},
        {"edited title",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"title":)" + v + "}"; }}},
        {"edited description",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"description":)" + v + "}"; }}},
        {"edited emoji",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"emoji":)" + v + "}"; }}},
        {"edited venue name",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"venueName":)" + v + "}"; }}},
        {"edited venue address",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"venueAddress":)" + v + "}"; }}},
        {"edited date",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"date":)" + v + "}"; }}},
        {"edited time",
         {"PATCH", "/api/rondevo/meetings/{meeting}",
          [](auto&, auto& v) { return R"({"time":)" + v + "}"; }}},
        {"share label",
         {"PATCH", "/api/rondevo/meetings/{meeting}/location-share",
          [](auto&, auto& v) { return R"({"lat":10.7,"lng":106.7,"label":)" + v + "}"; }}},
        {"profile name",
         {"PATCH", "/api/rondevo/profiles/{user}/name",
          [](auto&, auto& v) { return R"({"fullName":)" + v + "}"; }}},
        {"home address",
         {"PATCH", "/api/rondevo/profiles/{user}/location",
          [](auto&, auto& v) { return R"({"lat":10.7,"lng":106.7,"address":)" + v + "}"; }}},
        {"squad name",
         {"POST", "/api/rondevo/squads", [](auto&, auto& v) { return squad("name", v); }}},
        {"squad emoji",
         {"POST", "/api/rondevo/squads", [](auto&, auto& v) { return squad("emoji", v); }}},
        {"squad description",
         {"POST", "/api/rondevo/squads", [](auto&, auto& v) { return squad("description", v); }}},
        {"squad members",
         {"POST", "/api/rondevo/squads", [](auto&, auto& v) { return squad("memberIds", v); }}},
        {"message",
         {"POST", "/api/rondevo/squads/{squad}/messages/text",
          [](auto&, auto& v) { return R"({"content":)" + v + "}"; }}},
        {"photo link",
         {"POST", "/api/rondevo/squads/{squad}/messages/image",
          [](auto&, auto& v) { return R"({"imageUrl":)" + v + "}"; }}},
        {"bill title",
         {"POST", "/api/rondevo/squads/{squad}/messages/bill",
          [](auto& w, auto& v) {
              std::string body = bill(w, "100", R"("VND")", "100");
              // Swaps the default title, quotes included: six letters and two quotes make 8. The
              // title is the first field of the bill, so the first match is the right one.
              body.replace(body.find(R"("Dinner")"), 8, v);
              return body;
          }}},
        {"bill meeting title",
         {"POST", "/api/rondevo/squads/{squad}/messages/bill",
          [](auto& w, auto& v) {
              // The leading comma joins the new field to the splits array before it.
              return bill(w, "100", R"("VND")", "100", R"(,"meetingTitle":)" + v);
          }}},
        {"bill currency",
         {"POST", "/api/rondevo/squads/{squad}/messages/bill",
          [](auto& w, auto& v) { return bill(w, "100", v, "100"); }}},
        // The value is "total share" in USD.
        {"bill total",
         {"POST", "/api/rondevo/squads/{squad}/messages/bill",
          [](auto& w, auto& v) {
              // "0.001 0" splits into a total of 0.001 and a share of 0. Without a blank, npos + 1
              // wraps round to 0 and both parts would be the whole text.
              const auto blank = v.find(' ');
              return bill(w, v.substr(0, blank), R"("USD")", v.substr(blank + 1));
          }}},
        {"bank",
         {"PUT", "/api/rondevo/profiles/{user}/bank-account",
          [](auto&, auto& v) { return bankAccount("bank", v); }}},
        {"account number",
         {"PUT", "/api/rondevo/profiles/{user}/bank-account",
          [](auto&, auto& v) { return bankAccount("accountNumber", v); }}},
        {"account name",
         {"PUT", "/api/rondevo/profiles/{user}/bank-account",
          [](auto&, auto& v) { return bankAccount("accountName", v); }}},
        {"edited message",
         {"PATCH", "/api/rondevo/squads/messages/{message}",
          [](auto&, auto& v) { return R"({"content":)" + v + "}"; }}},
        {"reaction",
         {"POST", "/api/rondevo/squads/messages/{message}/reactions",
          [](auto&, auto& v) { return R"({"emoji":)" + v + "}"; }}},
        {"squad member",
         {"POST", "/api/rondevo/squads/{squad}/members",
          [](auto&, auto& v) { return R"({"userId":)" + v + "}"; }}},
        {"invitation token",
         {"POST", "/api/rondevo/squad-invitations/accept",
          [](auto&, auto& v) { return R"({"token":)" + v + "}"; }}},
    };
    return table;
}

} // namespace

// Every limit of server/README.md's "Input limits" table: the value at the limit is taken, one
// past it is refused with 400, and texts refuse control characters (line breaks only where a
// text may span lines).
class InputLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void everyInputIsBounded_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // JSON
        QTest::addColumn<int>("status");
        const auto row = [](const char* field, const char* what, const QString& value, int status) {
            QTest::addRow("%s: %s", field, what) << field << value << status;
        };
        const auto textRows = [&](const char* field, std::size_t limit, bool lines) {
            row(field, "at the limit", text(limit), 200);
            row(field, "over the limit", text(limit + 1), 400);
            row(field, "a line break", R"("a\nb")", lines ? 200 : 400);
            row(field, "NUL", R"("a\u0000b")", 400);
            row(field, "a C1 control", R"("a\u0085b")", 400);
        };
        textRows("meeting title", 200, false);
        textRows("meeting description", 2000, true);
        textRows("meeting emoji", 32, false);
        textRows("venue name", 200, false);
        textRows("venue address", 300, false);
        textRows("share label", 100, false);
        textRows("profile name", 100, false);
        textRows("home address", 300, false);
        textRows("squad name", 100, false);
        textRows("squad emoji", 32, false);
        textRows("squad description", 1000, true);
        textRows("message", 4000, true);
        textRows("edited message", 4000, true);
        textRows("bill title", 200, false);
        textRows("bill meeting title", 200, false);
        textRows("reaction", 32, false);
        textRows("edited title", 200, false);
        textRows("edited description", 2000, true);
        textRows("edited emoji", 32, false);
        textRows("edited venue name", 200, false);
        textRows("edited venue address", 300, false);
        // Two blanks are far within the length limit, so the refusal is for having no visible
        // text.
        row("edited title", "blank", R"("  ")", 400);
        // The clock stands at 2026-03-02 09:00 in Vietnam; the meeting is on 2026-03-09 19:00.
        row("edited date", "a later day", R"("2026-03-20")", 200);
        // The edit leaves the time at 19:00, so a meeting today is still ten hours ahead of the
        // clock.
        row("edited date", "today", R"("2026-03-02")", 200);
        row("edited date", "yesterday", R"("2026-03-01")", 400);
        row("edited date", "no such day", R"("2026-02-30")", 400);
        // 08:15 is earlier in the day than the clock's 09:00, but on 2026-03-09 it still lies
        // ahead, so the time must not be judged without its date.
        row("edited time", "another hour", R"("08:15")", 200);
        row("edited time", "no such hour", R"("24:00")", 400);
        row("message", "only NUL", R"("\u0000")", 400);
        // A message may hold a line break between letters, as its standard row shows, but may not
        // consist of one.
        row("message", "only a line break", R"("\n")", 400);

        // Numbers go in without quotes, as the value is spliced into the body unchanged.
        row("capacity", "largest", "1000", 200);
        row("capacity", "too large", "1001", 400);
        QString ids = "[";
        // Runs from 0 to 100 inclusive, which makes 101 ids, one more than is allowed.
        for (int i = 0; i <= 100; ++i)
            ids += (i ? ",\"" : "\"") + QString::number(i) + "\"";
        row("invitees", "over 100", ids + "]", 400);
        row("squad members", "over 100", ids + "]", 400);
        // Only existing users join, one at a time; invitation tokens are the server's own.
        row("squad member", "an unknown id", R"("nobody")", 400);
        row("squad member", "over the limit", text(65), 400);
        // A list where a string belongs must give a plain 400 as well, not a server error.
        row("squad member", "not a text", R"(["nobody"])", 400);
        row("invitation token", "over the limit", text(201), 400);
        // 108 letters are well within the length limit, so this one is refused for not being a
        // token the server issued.
        row("invitation token", "not one of the server's", text(108), 400);

        const QString link = "https://example.test/";
        // The link's start has 21 characters, so 2027 letters fill it up to 2048 and the next row
        // goes one past.
        row("photo link", "at the limit", "\"" + link + QString(2048 - link.size(), 'a') + "\"",
            200);
        row("photo link", "over the limit", "\"" + link + QString(2049 - link.size(), 'a') + "\"",
            400);

        row("bill currency", "ISO code", R"("EUR")", 200);
        row("bill currency", "lower case", R"("eur")", 400);
        row("bill currency", "too long", R"("EURO")", 400);
        row("bill total", "largest", "1e12 1e12", 200);
        // 1e308 still fits a double, so this tests the upper limit itself and not an overflow to
        // infinity.
        row("bill total", "too large", "1e308 1e308", 400);
        // In this row and the next the total is above zero but comes to 0 when rounded to cents,
        // which equals the share of 0. Comparing the rounded sums would not catch it, so the total
        // needs a check of its own.
        row("bill total", "below a cent", "1e-300 0", 400);
        row("bill total", "a tenth of a cent, shares zero", "0.001 0", 400);
        row("bill total", "one cent", "0.01 0.01", 200);

        // What a payment code can carry, so every squad-mate's banking app takes it.
        row("bank", "on the VietQR list", R"("970436")", 200);
        // Six digits like the accepted code above, so only the list can rule it out.
        row("bank", "not on the list", R"("970000")", 400);
        row("bank", "a list bank's short code", R"("VCB")", 400);
        // Builds a quoted string of sevens, since account numbers travel as text; 6 to 19 digits
        // are taken.
        const auto digits = [](int count) { return "\"" + QString(count, '7') + "\""; };
        row("account number", "shortest", digits(6), 200);
        row("account number", "too short", digits(5), 400);
        row("account number", "longest", digits(19), 200);
        row("account number", "too long", digits(20), 400);
        row("account number", "a blank", R"("0011 001234567")", 400);
        row("account number", "NUL", R"("001100\u00001234567")", 400);
        row("account name", "at the limit", "\"" + QString(50, 'A') + "\"", 200);
        row("account name", "over the limit", "\"" + QString(51, 'A') + "\"", 400);
        row("account name", "one letter", R"("A")", 200);
        row("account name", "empty", R"("")", 400);
        // Single blanks are fine, as the default name LE VAN A shows in the accepted rows for
        // banks and account numbers; two in a row are not.
        row("account name", "two blanks", R"("LE  VAN A")", 400);
        row("account name", "a line break", R"("LE VAN\nA")", 400);
        row("account name", "NUL", R"("LE VAN\u0000A")", 400);
        row("account name", "lower case", R"("Le Van A")", 400);
    }
    void everyInputIsBounded() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, status);
        // A new world for each row, because an accepted value changes the data and could affect
        // the rows that follow.
        RondevoWorld world;
        // at() throws for a name that is not in the table, so a misspelt row fails and does not
        // pass unnoticed.
        const Field& where = fields().at(field.toStdString());
        const Reply reply =
            world.server.call(where.method, world.fill(where.target), world.owner.token,
                              where.body(world, value.toStdString()));
        // QVERIFY2 prints the server's reply on failure, which tells which check refused the
        // value.
        QVERIFY2(reply.status == status, reply.body.c_str());
    }

    // Every stored id and text is UTF-8: an id that is not names nothing (404), a query or a
    // body that is not is refused (400), on every route and on either database, before any
    // of it reaches a query.
    void textThatIsNotUtf8IsRefused_data() {
        QTest::addColumn<std::string>("method");
        QTest::addColumn<std::string>("target"); // BAD stands for the bytes
        QTest::addColumn<int>("status");
        // In each of these routes the bad bytes stand where an id or a file name belongs, so 404
        // is expected throughout.
        const std::vector<std::pair<std::string, std::string>> routes{
            {"POST", "/api/rondevo/meetings/BAD/join-public"},
            {"PATCH", "/api/rondevo/meetings/BAD/respond"},
            {"PATCH", "/api/rondevo/meetings/BAD"},
            {"POST", "/api/rondevo/meetings/BAD/cancel"},
            {"POST", "/api/rondevo/meetings/BAD/leave"},
            {"PATCH", "/api/rondevo/meetings/BAD/location-share"},
            {"DELETE", "/api/rondevo/meetings/BAD/location-share"},
            {"POST", "/api/rondevo/meetings/BAD/poll"},
            {"POST", "/api/rondevo/polls/BAD/vote"},
            {"PATCH", "/api/rondevo/profiles/BAD/name"},
            {"PATCH", "/api/rondevo/profiles/BAD/location"},
            {"PATCH", "/api/rondevo/profiles/BAD/settings"},
            {"PATCH", "/api/rondevo/profiles/BAD/avatar"},
            {"PUT", "/api/rondevo/profiles/BAD/bank-account"},
            {"DELETE", "/api/rondevo/profiles/BAD/bank-account"},
            {"PATCH", "/api/rondevo/notifications/BAD/read"},
            {"POST", "/api/rondevo/squads/BAD/messages/text"},
            {"POST", "/api/rondevo/squads/messages/BAD/reactions"},
            {"PATCH", "/api/rondevo/squads/messages/BAD/bill-paid"},
            {"GET", "/api/rondevo/squads/BAD/balances"},
            {"POST", "/api/rondevo/squads/BAD/settlements"},
            {"PATCH", "/api/rondevo/squads/settlements/BAD/confirm"},
            {"PATCH", "/api/rondevo/squads/settlements/BAD/undo"},
            {"PATCH", "/api/rondevo/squads/messages/BAD"},
            {"DELETE", "/api/rondevo/squads/messages/BAD"},
            {"PUT", "/api/rondevo/squads/BAD/messages/read-marker"},
            {"GET", "/avatars/BAD"},
            {"GET", "/avatars/BAD.jpg"},
            {"GET", "/api/rondevo/calendar/BAD.ics"},
            {"GET", "/demo/photos/BAD"},
        };
        for (const auto& [method, target] : routes)
            QTest::addRow("%s %s", method.c_str(), target.c_str()) << method << target << 404;
        // Each is malformed in its own way: a lead byte without its continuation, a surrogate, an
        // overlong form, and a code point beyond U+10FFFF behind a valid letter. They cover cases
        // that a check for impossible bytes alone would miss.
        for (const char* bytes : {"%C3%28", "%ED%A0%80", "%C0%AF", "a%F4%90%80%80"})
            QTest::addRow("meeting id %s", bytes)
                << std::string("PATCH")
                << "/api/rondevo/meetings/" + std::string(bytes) + "/respond" << 404;
        QTest::newRow("search query")
            << std::string("GET") << std::string("/api/geocode/search?q=BAD") << 400;
        // Here the bytes are in the parameter's name, not its value, so both sides of the equals
        // sign are covered.
        QTest::newRow("query name")
            << std::string("GET") << std::string("/api/rondevo/app-data?BAD=1") << 400;
    }
    void textThatIsNotUtf8IsRefused() {
        QFETCH(std::string, method);
        QFETCH(std::string, target);
        QFETCH(int, status);
        RondevoWorld& world = sharedWorld();
        // The bytes FF and FE never occur in UTF-8. Rows that bring their own escapes have no BAD
        // in them and are sent as they stand.
        if (const auto at = target.find("BAD"); at != std::string::npos)
            target.replace(at, 3, "%FF%FE");
        // The same body goes to every route, even where another field is wanted, as for a
        // profile's name. The 404 therefore has to come from the id and not from the body.
        const Reply reply =
            world.server.call(method, target, world.owner.token, R"({"status":"accepted"})");
        QVERIFY2(reply.status == status, reply.body.c_str());
    }

    void bodiesThatAreNotUtf8AreRefused_data() {
        QTest::addColumn<std::string>("field");
        QTest::addColumn<std::string>("value"); // JSON, but for its bytes
        // The label shows the first two bytes in hex, for example "message: c328". The cast to
        // unsigned char matters where char is signed: without it a byte above 7f would print as a
        // negative int with leading f digits. The bytes sit between A and B inside a JSON string,
        // so nothing but the encoding is wrong.
        for (const char* field : {"meeting title", "profile name", "message", "edited message",
                                  "squad name", "home address", "reaction", "account name"})
            for (const char* bytes : {"\xff\xfe", "\xc3\x28", "\xed\xa0\x80", "\xc0\xaf"})
                QTest::addRow("%s: %02x%02x", field, static_cast<unsigned char>(bytes[0]),
                              static_cast<unsigned char>(bytes[1]))
                    << std::string(field) << "\"A" + std::string(bytes) + "B\"";
    }
    void bodiesThatAreNotUtf8AreRefused() {
        QFETCH(std::string, field);
        QFETCH(std::string, value);
        RondevoWorld& world = sharedWorld();
        const Field& where = fields().at(field);
        const Reply reply = world.server.call(where.method, world.fill(where.target),
                                              world.owner.token, where.body(world, value));
        QCOMPARE(reply.status, 400);
        // The exact text shows that the refusal comes from the check on the whole body; a field's
        // own limit would answer 400 too.
        QCOMPARE(reply.body, std::string(R"({"error":"Request body must be UTF-8 text"})"));
    }

    void signUpNamesAreBounded_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("at the limit") << text(100) << 200;
        // A name of 100 is the limit here too, the same as for "profile name", so sign-up cannot
        // store a name that a later edit would refuse.
        QTest::newRow("over the limit") << text(101) << 400;
        QTest::newRow("a line break") << R"("Mai\nTran")" << 400;
    }
    void signUpNamesAreBounded() {
        QFETCH(QString, name);
        QFETCH(int, status);
        // Each row gets its own server, so the address it signs up with has not been used by an
        // earlier row.
        RondevoHarness harness;
        const Reply reply = harness.server().request(
            "POST", "/api/auth/signup",
            R"({"email":"mai@example.test","password":"correct horse","fullName":)" +
                name.toStdString() + "}");
        QVERIFY2(reply.status == status, reply.body.c_str());
    }

private:
    // For the cases that change nothing.
    RondevoWorld& sharedWorld() {
        // Built at the first call and then kept as long as the test object, so the rows of both
        // UTF-8 tests reuse it. A request that succeeds in changing data would be seen by the rows
        // after it; such cases need a world of their own.
        if (!world_)
            world_ = std::make_unique<RondevoWorld>();
        return *world_;
    }
    std::unique_ptr<RondevoWorld> world_;
};

QTEST_GUILESS_MAIN(InputLimitsTest)
#include "tst_input_limits.moc"
