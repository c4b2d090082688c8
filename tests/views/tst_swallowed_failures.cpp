/*
 * Checks that failures kept off the screen still reach the log without personal data. Each data
 * row pairs a scenario, a function that provokes one failure on a loaded fixture, with the exact
 * log line it must leave. The test starts capturing, runs the scenario, waits for that line, and
 * then searches the captured lines for the name in the server's message.
 */
#include "ViewFixture.h"
#include "calendar/CalendarFeedModel.h"
#include "squads/CreateSquadViewModel.h"
#include "support/LogCapture.h"

#include <QtTest>

#include <functional>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// The server's answer to every failing request: a message that names the user.
const ScriptedReply refused{500, "{\"error\":\"Nothing for alice@example.com\"}"};

using Scenario = std::function<void(ViewFixture&)>;

} // namespace

// QTest columns carry values as meta types, so the function type has to be declared as one. The
// macro specialises a Qt template and must therefore stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scenario)

// A failure the app does not show still leaves its cause in the log, under its category, and
// nothing of the person it concerns.
class TestSwallowedFailures : public QObject {
    Q_OBJECT

private slots:
    void loggedUnderItsCategory_data() {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QString>("line");

        QTest::newRow("calendar feed looked up as the profile opens")
            << Scenario([](ViewFixture& f) {
                   f.routes["GET /api/rondevo/calendar-feed"] = refused;
                   CalendarFeedModel feed;
                   feed.setStore(f.store.get());
                   feed.load();
                   // The feed is a local object, so the scenario waits here for the reply before
                   // the feed goes out of scope. A failing check returns from the lambda alone;
                   // the test function still goes on.
                   QTRY_VERIFY(!feed.busy());
                   QVERIFY(!f.store->hasError());
               })
            << "rondevo.store: the calendar feed did not load: HTTP 500";

        QTest::newRow("squad sheet closed before the server refused")
            << Scenario([](ViewFixture& f) {
                   f.routes["POST /api/rondevo/squads"] = refused;
                   // Holds back the refusal so that it cannot reach the form while the form still
                   // exists.
                   f.server.pause();
                   auto form = std::make_unique<CreateSquadViewModel>();
                   form->setStore(f.store.get());
                   form->setName("Runners");
                   form->submit();
                   // The request must have reached the server before the form is destroyed;
                   // otherwise there might be no write left to fail.
                   QTRY_COMPARE(f.server.log().count("POST /api/rondevo/squads"), 1);
                   form.reset();
                   // Resumed after the reset, so the 500 arrives with no form to show it. It may
                   // come after this lambda returns, which is why the caller waits for the line.
                   f.server.resume();
               })
            << "rondevo.store: a write ended after its screen closed: HTTP 500";
    }

    void loggedUnderItsCategory() {
        QFETCH(Scenario, scenario);
        QFETCH(QString, line);
        ViewFixture f;
        f.load();
        // Created after load(), so lines logged while loading do not count, and before the
        // scenario, so none of its lines are missed.
        LogCapture log;
        scenario(f);
        QTRY_VERIFY2(log.lines.contains(line), qPrintable(log.lines.join('\n')));
        for (const QString& logged : log.lines)
            QVERIFY2(!logged.contains("alice"), qPrintable(logged));
    }
};

QTEST_MAIN(TestSwallowedFailures)
#include "tst_swallowed_failures.moc"
