/*
 * Runs the application's QML screens in a real window and works them with synthesised mouse,
 * wheel, keyboard and accessibility input, then checks what they show and which requests the
 * fixture's server counted. A test builds a fresh ViewFixture, scripts its JSON and routes, and
 * calls show(), which puts one screen on a stack inside a host window and creates the ScreenDriver
 * used to find and work controls by object name. After every test or data row, cleanup() takes
 * driver, window, engine and fixture down in that order. The language and appearance settings live
 * in the test object and carry over from one test to the next, so tests that change them must mind
 * what they leave behind.
 */
#include "ViewFixture.h"
#include "auth/AuthViewModel.h"
#include "components/CircleImage.h"
#include "images/BoundedImageLoader.h"
#include "shell/AppAssembly.h"
#include "shell/InterfacePreferences.h"
#include "social/ScriptedSignInSheets.h"
#include "store/DesktopNewsSingleton.h"
#include "store/SignInSheetsSingleton.h"
#include "store/StoreSingleton.h"
#include "support/PictureBytes.h"
#include "tour/ScreenDriver.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

// Refers to the statically linked QML plugin by class name so that the linker keeps it and Qt
// registers it at start. Without such a reference a static plugin can be dropped from the
// executable, and the module's types would then be unknown to the engine.
Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using namespace rondevo::test;

namespace {

using Mode = AuthViewModel::Mode;

// Written as method, space, path, the same form the tests use as keys of f.routes and pass to
// f.count(). A mistyped key would simply count zero, so the tests that expect 0 for it also expect
// 1 later on.
const QString readN1 = "PATCH /api/rondevo/notifications/n1/read";

// Makes the JSON of one message whose id, sender and time all follow from n. Odd numbers are from
// u1 and even ones from u2, and the time is 05:00 UTC plus n minutes: n = 31 gives m31, sent by u1
// at 05:31. Rising numbers therefore also mean rising times, which the conversation tests rely on
// when they call the highest number the newest.
QJsonObject squadMessage(int n, const QString& type, const QString& content) {
    return {
        {"id", QString("m%1").arg(n)},
        {"squadId", "s1"},
        {"userId", n % 2 ? "u1" : "u2"},
        {"type", type},
        {"content", content},
        {"timestamp",
         QDateTime(QDate(2025, 3, 1), QTime(5, 0), Qt::UTC).addSecs(60 * n).toString(Qt::ISODate)}};
}

// n places a few metres apart north of the city centre, p0 southmost.
QJsonArray manyPlaces(int n) {
    QJsonArray places;
    // One step of 0.00009 degrees of latitude is about 10 metres, so with 25 places p24 lies some
    // 240 metres north of p0. The longitude stays the same, which keeps the places in a straight
    // line with ids in order of latitude.
    for (int i = 0; i < n; ++i)
        places.append(QJsonObject{{"id", QString("p%1").arg(i)},
                                  {"name", QString("Place %1").arg(i)},
                                  {"address", "1 Đồng Khởi"},
                                  {"category", "Quán ăn"},
                                  {"lat", 10.7769 + i * 0.00009},
                                  {"lng", 106.7009},
                                  {"image", ""},
                                  {"rating", 4.5},
                                  {"avgDistance", "1 km"}});
    return places;
}

} // namespace

// The real screens in a real window, worked with the mouse and the keyboard as a person does.
class TestQmlInteraction : public QObject {
    Q_OBJECT

    QSettings settings{QDir::temp().filePath("tst_qml_interaction.ini"), QSettings::IniFormat};
    // Built from settings, and interface is built from this in turn. C++ initialises members in
    // the order they are declared, so the three must stay in this order. The preferences a test
    // reads through f.preferences belong to the fixture and are a different object.
    Preferences preferences{settings};
    InterfacePreferences interface { preferences };
    // Registered once in initTestCase() by address, so it has to live as long as the test object
    // and not just for one test.
    ScriptedSignInSheets sheets;
    // The window goes before the store its screens point at.
    std::unique_ptr<ViewFixture> fixture;
    // Declared before the window so that, when the members are destroyed in reverse order, the
    // objects the engine created go first. cleanup() keeps the same order by hand.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Made from a raw pointer to the window and owning nothing of it, so it is replaced whenever
    // show() makes a new window and is the first to go in cleanup().
    std::unique_ptr<ScreenDriver> driver;

    // Shows the screen of the module on a stack in a 360-pixel-wide window.
    ViewFixture& freshFixture() {
        // Replaces the fixture, so the reference returned here is good until cleanup() or the next
        // call. It must be called before show(), which hands the fixture's store to the QML side.
        fixture = std::make_unique<ViewFixture>();
        return *fixture;
    }

    // Loads InteractionHost.qml and passes it the screen's address, its properties and whether it
    // should lie on top of another page. A screen is named by its path in the module:
    // "home/HomeView.qml" becomes "qrc:/qt/qml/Rondevo/home/HomeView.qml". With pushed set the
    // stack starts at depth 2, otherwise at 1. The result is false if the host could not be
    // created or was not exposed in time, so callers wrap it in QVERIFY before touching driver or
    // window.
    bool show(StoreFixture& f, const QString& screen, const QVariantMap& properties = {},
              bool pushed = false) {
        // Both singletons are pointed at this fixture before the engine exists, so that the first
        // bindings of the screen already see this test's data.
        StoreSingleton::setInstance(f.store.get());
        DesktopNewsSingleton::setInstance(&f.desktopNews());
        engine = std::make_unique<QQmlEngine>();
        // The import path has to be known before the host component is loaded, because imports are
        // resolved while its file is compiled.
        engine->addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(engine.get(),
                                QUrl::fromLocalFile(QFINDTESTDATA("InteractionHost.qml")));
        // The initial properties are set before the host's creation is completed, so the screen
        // can be loaded with them straight away. The caller owns the object that is returned; the
        // cast gives null both when creation failed and when the root is not a window.
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"screen", QUrl("qrc:/qt/qml/Rondevo/" + screen)},
             {"screenProperties", properties},
             {"pushed", pushed}})));
        // The errors are printed here because the QVERIFY around show() would say no more than
        // that it returned false.
        if (!window) {
            qWarning() << component.errorString();
            return false;
        }
        driver = std::make_unique<ScreenDriver>(window.get());
        // Mouse events and focus depend on a window that is on screen, so nothing is clicked until
        // it has been exposed. The wait gives up after Qt's default timeout and returns false.
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Counts the pages on the host's stack: 1 for a screen shown alone, one more for each page
    // opened over it. The stack is dereferenced without a null check, so call this only after
    // show() has succeeded, and only for screens in the host's stack; MainTabs keeps further
    // stacks of its own under other names.
    int stackDepth() const { return driver->find("host.stack")->property("depth").toInt(); }

private slots:
    // Runs once, before the first test. Qt Quick Controls fixes its style when the first QML that
    // imports it is loaded, so the style has to be chosen before any show(). The two singletons
    // set here outlive the single tests, unlike those set in show().
    void initTestCase() {
        AppAssembly::useControlsStyle();
        SignInSheetsSingleton::setInstance(&sheets);
        InterfacePreferences::setInstance(&interface);
    }

    // Qt Test calls this after every test function and data row, also when a check has failed and
    // returned early, so no test has to tidy its window away itself. The driver points at the
    // window, the window's objects need their engine, and the screens use the fixture's store:
    // each goes before what it depends on.
    void cleanup() {
        driver.reset();
        window.reset();
        engine.reset();
        fixture.reset();
    }

    // A right click opens the row's menu and nothing else: the notification stays unopened and
    // unread until "Read" is chosen in the menu.
    void rightClickOpensOnlyTheContextMenu() {
        ViewFixture& f = freshFixture();
        f.setNotifications(
            {notificationJson("n1", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue())});
        f.load();
        QVERIFY(show(f, "notifications/NotificationsView.qml"));

        // find() looks once and gives null when there is no such item, which makes it the call for
        // proving absence; waitFor() keeps looking for a while and suits things that are about to
        // appear.
        QVERIFY(!driver->find("notification.n1.menu.read"));
        QVERIFY(driver->click("notification.n1", Qt::RightButton));
        // The open menu shows its items in the window's overlay.
        QVERIFY(driver->waitFor("notification.n1.menu.read", std::chrono::seconds(3)));
        // Checked once the menu is up, when the click has certainly been handled. A row that had
        // also taken the right click as an ordinary one would show here as a depth of 2 or as a
        // counted request.
        QCOMPARE(stackDepth(), 1);
        QCOMPARE(f.count(readN1), 0);

        QVERIFY(driver->click("notification.n1.menu.read"));
        // The request travels through the event loop to the fixture's server, so the count is
        // polled instead of read once. The depth checked after it shows that choosing "Read" marks
        // the notification without opening it.
        QTRY_COMPARE(f.count(readN1), 1);
        QCOMPARE(stackDepth(), 1);
    }

    // A left click opens the notification, which marks it read.
    void leftClickOpensTheNotification() {
        ViewFixture& f = freshFixture();
        f.setNotifications(
            {notificationJson("n1", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue())});
        f.load();
        QVERIFY(show(f, "notifications/NotificationsView.qml"));

        QVERIFY(driver->click("notification.n1"));
        // The page pushed on the stack and the request that marks the notification read are two
        // separate results of one click, and each is waited for on its own since either may come
        // first.
        QTRY_COMPARE(stackDepth(), 2);
        QTRY_COMPARE(f.count(readN1), 1);
    }

    // Swiping an unread row to the left uncovers "Read".
    void swipeUncoversRead() {
#if defined(__SANITIZE_ADDRESS__)
        // After a drag across a list row, the engine's objects are reported as leaked when the
        // program ends (a press and release alone are not); until that is understood, the
        // swipe is checked in the plain suite only.
        QSKIP("a drag leaves the QML engine's objects unreleased at exit under LeakSanitizer");
#endif
        ViewFixture& f = freshFixture();
        f.setNotifications(
            {notificationJson("n1", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue())});
        f.load();
        QVERIFY(show(f, "notifications/NotificationsView.qml"));

        QVERIFY(!driver->find("notification.n1.read"));
        // The row is kept in a variable because the drag needs the item itself and its swipe state
        // is read from it afterwards.
        QQuickItem* row = driver->waitFor("notification.n1");
        QVERIFY(driver->drag(row, QPointF(-220, 0)));
        // The delegate's swipe property is an object of its own. Its complete flag turns true only
        // when the row has come to rest fully open; clicking the button while it still slides
        // could miss it.
        const auto* swipe = row->property("swipe").value<QObject*>();
        QVERIFY(driver->waitUntil([&] { return swipe->property("complete").toBool(); }));
        QQuickItem* read = driver->waitFor("notification.n1.read", std::chrono::seconds(3));
        QVERIFY(read);
        QVERIFY(driver->click(read));
        QTRY_COMPARE(f.count(readN1), 1);
        // The click on the uncovered button must not reach the row beneath it, which would have
        // opened the notification and made the depth 2.
        QCOMPARE(stackDepth(), 1);
    }

    // The conversation opens on its newest message, and stays there when a photo that arrives
    // after its row was made makes the row taller.
    void conversationStaysOnTheNewestWhenAPhotoArrives() {
        ViewFixture& f = freshFixture();
        // The photo is served by the fixture's own server. Message 31 carries its address, so
        // pausing that server is enough to hold the picture back while the rest of the
        // conversation is already loaded.
        f.routes["GET /photo.png"] = ScriptedReply{200, pngBytes(QSize(640, 480)), "image/png"};
        QJsonArray messages;
        for (int n = 1; n <= 30; ++n)
            messages.append(squadMessage(n, "text", QString("Message %1").arg(n)));
        messages.append(squadMessage(31, "image", f.server.baseUrl("/photo.png").toString()));
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.squadsData["messages"] = messages;
        f.load();
        // The picture is held back until the list has jumped to the end.
        f.server.pause();
        QVERIFY(show(f, "squads/SquadDetailView.qml", {{"squadID", "s1"}}));

        QQuickItem* list = driver->waitFor("chat.list");
        QVERIFY(list);
        // The whole of the newest row, the bottom margin aside, is in the list's view.
        const auto newestInView = [&] {
            // Looked up anew on each call, because a list creates and drops its rows as it scrolls
            // and a kept pointer could go stale. A row that does not exist yet counts as not in
            // view. The half pixel allows for fractional positions in the layout.
            QQuickItem* row = driver->find("chat.message.m31");
            if (!row)
                return false;
            const QRectF shown = row->mapRectToItem(list, row->boundingRect());
            return shown.top() >= 0 && shown.bottom() <= list->height() + 0.5;
        };
        QTRY_VERIFY(newestInView());
        // Measured while the picture is still missing, which the next check confirms; this is the
        // height that the row must outgrow.
        const qreal loadingHeight = driver->find("chat.message.m31")->height();
        QVERIFY(!driver->find("chat.photo.m31")); // still loading
        f.server.resume();
        QQuickItem* picture = driver->waitFor("chat.photo.m31", std::chrono::seconds(5));
        QVERIFY(picture);
        // The growth is waited for first. Without this step the next check could pass on the old
        // layout, before the taller row has had a chance to push its lower edge out of view.
        QTRY_VERIFY(driver->find("chat.message.m31")->height() > loadingHeight);
        QTRY_VERIFY(newestInView());
    }

    // Up in the history the list stays where the reader is when new messages arrive, and
    // offers the way down with their count; taken, it shows the newest again.
    void conversationKeepsThePlaceInTheHistory() {
        ViewFixture& f = freshFixture();
        QJsonArray messages;
        for (int n = 1; n <= 30; ++n)
            messages.append(squadMessage(n, "text", QString("Message %1").arg(n)));
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.squadsData["messages"] = messages;
        f.load();
        QVERIFY(show(f, "squads/SquadDetailView.qml", {{"squadID", "s1"}}));
        QQuickItem* list = driver->waitFor("chat.list");
        QVERIFY(list);
        // Tells whether the whole row lies between the list's upper and lower edge. The row's
        // rectangle is mapped into the list's coordinates, where 0 is the top of what is visible,
        // so contentY need not be taken into account.
        const auto inView = [&](const char* name) {
            QQuickItem* row = driver->find(name);
            if (!row)
                return false;
            const QRectF shown = row->mapRectToItem(list, row->boundingRect());
            return shown.top() >= 0 && shown.bottom() <= list->height() + 0.5;
        };
        QTRY_VERIFY(inView("chat.message.m30"));
        // Lets the opening jump to the newest message finish, so that the list does not move by
        // itself while the drag below is under way.
        driver->settle(std::chrono::milliseconds(300));

        // A drag down the list reads back into the history.
        const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 3));
        // The drag is played by hand: a press, six moves of 40 pixels with 8 ms before each, and a
        // release 240 pixels lower. Pulling the content down lowers contentY and so brings older
        // messages in. It starts a third of the way down the list to leave room for the distance.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, middle.toPoint());
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(window.get(), (middle + QPointF(0, 40 * step)).toPoint(), 8);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, (middle + QPointF(0, 240)).toPoint(),
                            8);
        // The list may glide on after the release. Its position is recorded further down and
        // compared later, so it has to be at rest first.
        QTRY_VERIFY(!list->property("moving").toBool());
        QVERIFY(!inView("chat.message.m30"));
        QQuickItem* jump = driver->find("chat.jumpToNewest");
        QVERIFY(jump && jump->isVisible());
        // The place the reader has chosen. New messages go in at the far end, so keeping this
        // value means that the same rows stay on screen.
        const qreal readingAt = list->property("contentY").toReal();

        // Two of the other member's (even numbers are theirs).
        messages.append(squadMessage(32, "text", "New one"));
        messages.append(squadMessage(34, "text", "And another"));
        f.squadsData["messages"] = messages;
        f.reload();
        // Thirty messages plus the two new ones make 32 rows; that this equals the id of the first
        // new one is chance. The count shows that the list has taken the new data, and the pause
        // after it gives a late, unwanted jump time to happen before the position is compared.
        QTRY_COMPARE(list->property("count").toInt(), 32);
        driver->settle(std::chrono::milliseconds(400));
        QCOMPARE(list->property("contentY").toReal(), readingAt);
        QVERIFY(!inView("chat.message.m34"));
        // The number of unread messages is read from the button's accessible name, which ties the
        // test to what a screen reader says and not to how the button is drawn.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(jump);
        QVERIFY(accessible);
        QTRY_VERIFY(accessible->text(QAccessible::Name).contains("2"));

        QVERIFY(driver->click(jump));
        // Reaching the newest message also has to put the button away, since there is nothing left
        // below to jump to.
        QTRY_VERIFY(inView("chat.message.m34"));
        QTRY_VERIFY(!jump->isVisible());
    }

    // The place list under the map moves with the wheel and with a quick drag, as any list
    // does, also in the picker's sheet over the create form's sheet.
    void placeListScrollsByWheelAndDrag_data() {
        // The single column chooses the kind of input; both rows go through the same opening of
        // the sheets and share the final check.
        QTest::addColumn<bool>("wheel");
        QTest::newRow("wheel") << true;
        QTest::newRow("quick drag") << false;
    }

    void placeListScrollsByWheelAndDrag() {
        // Gets to the picker through the controls a user would press: the create button, then
        // "choose on map". The pauses between the clicks let each sheet finish opening, so that
        // the next click lands where the control comes to rest.
        QFETCH(bool, wheel);
        ViewFixture& f = freshFixture();
        f.appData["locations"] = manyPlaces(25);
        f.load();
        // In the sheet over the create form's sheet, as a person meets it.
        QVERIFY(show(f, "home/HomeView.qml"));
        QVERIFY(driver->click("home.create"));
        QVERIFY(driver->waitFor("meeting.choose-map"));
        driver->settle(std::chrono::milliseconds(300));
        QVERIFY(driver->click("meeting.choose-map"));
        QQuickItem* list = driver->waitFor("picker.list");
        QVERIFY(list);
        // Waits until the places have filled the list at least 100 pixels beyond its height.
        // Before that there would be nothing to scroll and the test would fail for the wrong
        // reason.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 100);
        driver->settle(std::chrono::milliseconds(300));
        const qreal before = list->property("contentY").toReal();
        const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        if (wheel) {
            // An angle delta of -120 is one notch of an ordinary mouse wheel turned towards the
            // user, which scrolls down. The pixel delta stays empty, as it does for a wheel
            // without fine steps, and the event goes to the window, which passes it to the item
            // under the pointer.
            QWheelEvent event(middle, window->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(window.get(), &event);
        } else {
            // Four moves of 25 pixels upwards, 100 in all, follow each other at 8 ms. The short
            // distance and the quick pace are the point: the list must take the gesture over from
            // the rows and the sheets around it.
            QTest::mousePress(window.get(), Qt::LeftButton, {}, middle.toPoint());
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(window.get(), (middle - QPointF(0, 25 * step)).toPoint(), 8);
            QTest::mouseRelease(window.get(), Qt::LeftButton, {},
                                (middle - QPointF(0, 100)).toPoint(), 8);
        }
        // More than 20 pixels is asked for, so that a tremor of the layout does not pass for
        // scrolling. The position is put in the failure message because a plain "false" would not
        // tell whether the list stood still or moved too little.
        QTRY_VERIFY2(list->property("contentY").toReal() > before + 20,
                     qPrintable(QString::number(list->property("contentY").toReal())));
    }

    // A bill card keeps no room for buttons it does not show: with nothing left to pay, the
    // reactions follow the last share.
    void aPaidBillCardKeepsNoEmptySpace_data() {
        // The two rows give the card a different last line: the split of u2 when all is paid, the
        // "mark paid" button while u1 still owes a share.
        QTest::addColumn<bool>("myShareOpen");
        QTest::newRow("all paid") << false;
        QTest::newRow("my share open") << true;
    }

    void aPaidBillCardKeepsNoEmptySpace() {
        QFETCH(bool, myShareOpen);
        ViewFixture& f = freshFixture();
        // Two shares of 50000 add up to the bill's total of 100000. The share of u2, who paid the
        // bill, is settled in both rows; just the one of u1 varies.
        const auto split = [](const QString& userId, bool paid) {
            return QJsonObject{{"userId", userId}, {"amount", 50000}, {"paid", paid}};
        };
        // Number 2 makes the message one of u2, the same member as in paidBy, so the open share of
        // u1 is owed to somebody else.
        QJsonObject bill = squadMessage(2, "bill", "Lẩu");
        bill["bill"] =
            QJsonObject{{"title", "Lẩu"},
                        {"total", 100000},
                        {"currency", "VND"},
                        {"paidBy", "u2"},
                        {"splits", QJsonArray{split("u1", !myShareOpen), split("u2", true)}}};
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.squadsData["messages"] = QJsonArray{bill};
        f.load();
        QVERIFY(show(f, "squads/SquadDetailView.qml", {{"squadID", "s1"}}));
        QQuickItem* card = driver->waitFor("chat.message.m2");
        QVERIFY(card);
        driver->settle(std::chrono::milliseconds(300));
        // Picks the item that stands directly above the reactions in this case; the gap is
        // measured from its lower edge.
        QQuickItem* last =
            myShareOpen ? driver->find("chat.markPaid.m2") : driver->find("chat.split.m2.u2");
        // The bill's last line, then the card's spacing, then the reactions.
        const auto gapBeforeReactions = [&](QQuickItem* last) {
            // A missing item gives -1, which can never equal the expected 10, so the comparison
            // fails with a clear number instead of the test crashing on a null pointer.
            QQuickItem* react = driver->find("chat.react.m2");
            if (!last || !react)
                return qreal(-1);
            // Both edges are mapped into the card's coordinates, since the two items may have
            // different parents. With a last line ending at y = 200 and reactions starting at y =
            // 210 the gap is 10.
            const qreal lastBottom = last->mapToItem(card, QPointF(0, last->height())).y();
            return react->mapToItem(card, QPointF(0, 0)).y() - lastBottom;
        };
        // Ten pixels is one spacing of the card. A hidden button that still held its place would
        // add its height and a second spacing to this.
        QCOMPARE(gapBeforeReactions(last), 10.0);
        if (!myShareOpen)
            return;
        // Paid since: the button goes, and the room it took with it.
        bill["bill"] = QJsonObject{{"title", "Lẩu"},
                                   {"total", 100000},
                                   {"currency", "VND"},
                                   {"paidBy", "u2"},
                                   {"splits", QJsonArray{split("u1", true), split("u2", true)}}};
        f.squadsData["messages"] = QJsonArray{bill};
        // Loads the same message id again with changed splits, so this checks a card already on
        // screen and not a newly opened conversation.
        f.reload();
        // The button must be gone before the gap is measured, and the pause lets the card's layout
        // settle at its new height.
        QTRY_VERIFY(!driver->find("chat.markPaid.m2"));
        driver->settle(std::chrono::milliseconds(300));
        QCOMPARE(gapBeforeReactions(driver->find("chat.split.m2.u2")), 10.0);
    }

    // Calling a meet off asks first: keeping it sends nothing, confirming sends the cancel.
    void cancellingAMeetAsksFirst() {
        // The meeting is created by u1, the user these screens are shown for, and lists u1 as an
        // accepted member, which gives the page its cancel control. The page is pushed over
        // another one, as it is when reached in the app.
        ViewFixture& f = freshFixture();
        QJsonObject meeting = meetingJson("m1", "Ăn tối");
        meeting["createdBy"] = "u1";
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.setMeetings({meeting});
        f.load();
        QVERIFY(show(f, "meetings/MeetingDetailView.qml", {{"meetingID", "m1"}}, true));
        const QString cancel = "POST /api/rondevo/meetings/m1/cancel";
        f.routes[cancel] = {200, "{\"ok\":true}"};
        QVERIFY(driver->waitFor("meeting.cancelMeeting"));
        driver->settle(std::chrono::milliseconds(300));
        QVERIFY(driver->click("meeting.cancelMeeting"));
        QVERIFY(driver->waitFor("meeting.cancelConfirm.keep"));
        QVERIFY(driver->click("meeting.cancelConfirm.keep"));
        QTRY_VERIFY(!driver->find("meeting.cancelConfirm.keep"));
        // Read after the question has closed, so a request sent by "keep" by mistake would have
        // been started by then.
        QCOMPARE(f.count(cancel), 0);

        // The fixture's answer is changed before the confirming click, not after it: the page
        // refreshes following the request, and that refresh must already find the cancelled
        // meeting.
        meeting["status"] = "cancelled";
        f.setMeetings({meeting});
        // The question is opened a second time from the start, which also shows that keeping the
        // meeting left the cancel control usable.
        QVERIFY(driver->click("meeting.cancelMeeting"));
        QVERIFY(driver->waitFor("meeting.cancelConfirm.confirm"));
        QVERIFY(driver->click("meeting.cancelConfirm.confirm"));
        QTRY_COMPARE(f.count(cancel), 1);
        // The refreshed meeting reads as cancelled and offers no more changes.
        QTRY_VERIFY(!driver->find("meeting.cancelMeeting"));
        QTRY_VERIFY(
            driver->find("meeting.typeStatus")->property("text").toString().endsWith("Cancelled"));
    }

    // "Add to poll" pressed at the foot of a long catalogue: the vote it made comes into view,
    // so that something confirms it.
    void addingToThePollShowsTheVote() {
        ViewFixture& f = freshFixture();
        // Thirty places make the catalogue several windows long, so that its foot and the place of
        // the vote cannot be in view together.
        f.appData["locations"] = manyPlaces(30);
        QJsonObject meeting = meetingJson("m1", "Ăn tối");
        meeting["createdBy"] = "u1";
        f.setMeetings({meeting});
        f.load();
        QVERIFY(show(f, "planning/PollView.qml", {{"meetingID", "m1"}}));
        QQuickItem* list = driver->waitFor("poll.list");
        QVERIFY(list);
        f.clock.advance(std::chrono::milliseconds(300));
        QTRY_VERIFY(driver->find("poll.suggest.p0"));
        // Chooses p0 for the poll that is about to be made; it is the same place that the scripted
        // poll below holds as its single option.
        QVERIFY(driver->click("poll.suggest.p0"));
        // Down at the foot of the catalogue, where the vote's place is out of sight.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() * 2);
        // Called by name through the meta-object, because the C++ class behind ListView is private
        // to Qt.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        driver->settle(std::chrono::milliseconds(200));

        // Both the answer to the request and the meeting as it will be afterwards are set before
        // the click. The poll id matches in the two, as it would from a server that had stored the
        // new poll.
        f.routes["POST /api/rondevo/meetings/m1/poll"] = {200, "{\"pollId\":\"poll1\"}"};
        meeting["poll"] = QJsonObject{
            {"id", "poll1"},
            {"meetingId", "m1"},
            {"options", QJsonArray{QJsonObject{{"locationId", "p0"}, {"votes", QJsonArray{}}}}},
            {"endsAt", "2025-03-02T00:00:00Z"},
            {"createdBy", "u1"}};
        f.setMeetings({meeting});
        QVERIFY(driver->click("poll.add"));
        QQuickItem* vote = driver->waitFor("poll.voteHeader", std::chrono::seconds(5));
        QVERIFY(vote);
        // The vote's header is mapped into the list, where the visible part runs from 0 to the
        // list's height. Half a pixel is allowed at both ends.
        const auto voteInView = [&] {
            const QRectF shown = vote->mapRectToItem(list, vote->boundingRect());
            return shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5;
        };
        // The message includes originY next to contentY, since the content of a ListView does not
        // have to start at 0 and contentY alone could mislead whoever reads the failure.
        QTRY_VERIFY2(voteInView(),
                     qPrintable(QString("vote at %1, list %2 high, contentY %3 originY %4")
                                    .arg(vote->mapRectToItem(list, vote->boundingRect()).top())
                                    .arg(list->height())
                                    .arg(list->property("contentY").toReal())
                                    .arg(list->property("originY").toReal())));
    }

    // A meeting row writes its day as the interface language does, and follows a change of
    // language at once.
    void meetingRowsWriteTheDayInTheInterfaceLanguage() {
        ViewFixture& f = freshFixture();
        f.setMeetings({meetingJson("m1", "Phở", "2025-03-07", "19:30")});
        f.load();
        // Set before the screen is shown, because the shared interface object may still hold the
        // language of an earlier test.
        interface.setLanguage("en");
        QVERIFY(show(f, "meetings/MeetingsView.qml"));
        QQuickItem* when = driver->waitFor("meetingRow.when.m1");
        QVERIFY(when);
        QCOMPARE(when->property("text").toString(), QString("Fri, Mar 7, 2025 · 19:30"));
        // The row stays the same object and only its text is read again, so this fails if a
        // language change would reach the row just by reopening the screen. 7 March 2025 is a
        // Friday, "Th 6" in Vietnamese.
        interface.setLanguage("vi");
        QTRY_COMPARE(when->property("text").toString(), QString("Th 6, 7 thg 3, 2025 · 19:30"));
    }

    // The list's header says how many places are shown; when its words change and it takes
    // another line, it stays whole at the top of the list instead of sliding under the map.
    void placeListHeaderStaysWhole() {
        ViewFixture& f = freshFixture();
        f.appData["locations"] = manyPlaces(25);
        f.load();
        interface.setLanguage("vi");
        QVERIFY(show(f, "home/HomeView.qml"));
        QVERIFY(driver->click("home.create"));
        QVERIFY(driver->waitFor("meeting.choose-map"));
        driver->settle(std::chrono::milliseconds(300));
        QVERIFY(driver->click("meeting.choose-map"));
        QQuickItem* list = driver->waitFor("picker.list");
        QVERIFY(list);
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 100);
        // The view model is found by the end of its class name among the objects below the picker,
        // which spares this test its header. The name is matched as text, so renaming the class
        // would show up as a failed QVERIFY and not as a compile error.
        QObject* picker = nullptr;
        for (QObject* child : driver->find("picker")->findChildren<QObject*>())
            if (QByteArray(child->metaObject()->className()).endsWith("PickerViewModel"))
                picker = child;
        QVERIFY(picker);
        // Putting the focus on a place and then taking it away changes the words of the header
        // twice, which can change its number of lines. Doing so through the model avoids depending
        // on where p3 is drawn on the map.
        QMetaObject::invokeMethod(picker, "focus", Q_ARG(QString, "p3"));
        QVERIFY(driver->waitFor("picker.focused"));
        driver->settle(std::chrono::milliseconds(300));
        QMetaObject::invokeMethod(picker, "focus", Q_ARG(QString, QString()));
        driver->settle(std::chrono::milliseconds(300));
        QQuickItem* header = driver->find("picker.header");
        QVERIFY(header);
        // Both tops are taken in window coordinates, because the header belongs to the list's
        // scrolling content. A header that has slid up has a smaller y than the list: a list at
        // 300 with its header at 280 would fail, as 20 pixels would be hidden.
        const qreal listTop = list->mapToScene(QPointF(0, 0)).y();
        const qreal headerTop = header->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(headerTop >= listTop - 0.5,
                 qPrintable(QString("the list starts at %1, its header at %2 (\"%3\")")
                                .arg(listTop)
                                .arg(headerTop)
                                .arg(header->property("text").toString())));
    }

    // "Share bill" stays in sight whatever the window leaves for the form: the live-sharing
    // strip above the tabs takes its room from the form.
    void shareBillStaysInSight() {
        ViewFixture& f = freshFixture();
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.load();
        QVERIFY(show(f, "squads/BillComposer.qml", {{"squadID", "s1"}}));
        QQuickItem* submit = driver->waitFor("bill.submit");
        QVERIFY(submit);
        // What the page keeps under the strip and the tab bar of a short window.
        window->resize(360, 420);
        // Resizing is followed by new layout passes, and the button's place is only meaningful
        // after them.
        driver->settle(std::chrono::milliseconds(300));
        // Mapped to the scene, so the numbers can be compared directly with the window's height of
        // 420: a lower edge at 420.4 passes, one at 421 does not.
        const QRectF shown = submit->mapRectToScene(submit->boundingRect());
        QVERIFY2(shown.top() >= 0 && shown.bottom() <= window->height() + 0.5,
                 qPrintable(QString("\"Share bill\" from %1 to %2 in a window %3 high")
                                .arg(shown.top())
                                .arg(shown.bottom())
                                .arg(window->height())));
    }

    // Every control of a form fits the smallest window: none runs past its right edge.
    void formsFitTheSmallestWindow_data() {
        // The prefix limits the check to the screen's own named controls. Helpers without a name,
        // or with another prefix, may reach past the edge without counting.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("create a meet") << "planning/CreateMeetingView.qml"
                                       << "meeting.";
        QTest::newRow("choose on map") << "planning/MeetingPlacePickerView.qml"
                                       << "picker.";
        QTest::newRow("sign in") << "auth/AuthView.qml"
                                 << "auth.";
        QTest::newRow("home") << "home/HomeView.qml"
                              << "home.";
        QTest::newRow("public events") << "events/PublicEventsView.qml"
                                       << "events.";
    }

    void formsFitTheSmallestWindow() {
        QFETCH(QString, screen);
        QFETCH(QString, prefix);
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, screen));
        driver->settle(std::chrono::milliseconds(300));
        QStringList outside;
        // Held in a std::function because the lambda calls itself for the children, and a plain
        // lambda has no name to call itself by.
        const std::function<void(QQuickItem*)> check = [&](QQuickItem* item) {
            // An invisible item hides its children as well, so the whole branch can be left out.
            if (!item->isVisible())
                return;
            // Compared by the right edge in window coordinates. In a window 360 wide a box ending
            // at 360.4 is accepted and one ending at 361 is reported.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (item->objectName().startsWith(prefix) && box.right() > window->width() + 0.5)
                outside << QString("%1 ends at %2").arg(item->objectName()).arg(box.right());
            for (QQuickItem* child : item->childItems())
                check(child);
        };
        check(window->contentItem());
        // Offenders are collected during the walk and reported together, so that one run names all
        // the controls that are too wide.
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(", ")));
    }

    // No top bar cuts its title or its text buttons short at the smallest window, in either
    // language.
    void topBarsAreWholeAtTheSmallestWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");
        const QStringList screens{"home/HomeView.qml",
                                  "notifications/NotificationsView.qml",
                                  "events/PublicEventsView.qml",
                                  "meetings/MeetingsView.qml",
                                  "meetings/MeetingDetailView.qml",
                                  "meetingmap/MeetingMapView.qml",
                                  "map/PlacesMapView.qml",
                                  "planning/CreateMeetingView.qml",
                                  "planning/MeetingPlacePickerView.qml",
                                  "planning/PollView.qml",
                                  "squads/SquadsView.qml",
                                  "squads/CreateSquadView.qml",
                                  "squads/SquadDetailView.qml",
                                  "squads/BillComposer.qml",
                                  "squads/BankAccountView.qml",
                                  "squads/SettleUpView.qml",
                                  "squads/BalancesView.qml"};
        // Pairs both languages with each of the 17 screens, which makes 34 rows. The row's name
        // holds both, as in "vi squads/SquadsView.qml", so a single case can be run from the
        // command line.
        for (const char* language : {"en", "vi"})
            for (const QString& screen : screens)
                QTest::newRow(qPrintable(QString("%1 %2").arg(language, screen)))
                    << QString(language) << screen;
    }

    void topBarsAreWholeAtTheSmallestWindow() {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        // The language is set before show(), so the bar is laid out with its final words from the
        // start.
        interface.setLanguage(language);
        ViewFixture& f = freshFixture();
        f.load();
        // The first screens of the tabs show no "back"; every other screen is reached from one.
        const bool pushed =
            !QStringList{"home/HomeView.qml", "meetings/MeetingsView.qml", "squads/SquadsView.qml"}
                 .contains(screen);
        QVERIFY(show(f, screen, {}, pushed));
        driver->settle(std::chrono::milliseconds(500));
        QStringList cut;
        // inBar is handed down by value: once the walk has passed a tool bar, everything below it
        // counts as part of the bar, while its siblings are not affected.
        const std::function<void(QQuickItem*, bool)> check = [&](QQuickItem* item, bool inBar) {
            if (!item->isVisible())
                return;
            // The class is asked for by name because the C++ types of Qt Quick Controls are
            // private. A subclass made in QML still inherits from it and is recognised too.
            inBar = inBar || item->inherits("QQuickToolBar");
            // Text items say themselves whether they were shortened. Items without such a property
            // give an invalid value, which reads as false, so no check of the type is needed.
            if (inBar && item->property("truncated").toBool())
                cut << item->property("text").toString();
            // A tab's label is cut when it needs more room than the tab leaves it.
            if (item->inherits("QQuickTabButton") &&
                item->property("implicitContentWidth").toReal() >
                    item->property("availableWidth").toReal() + 0.5)
                cut << item->property("text").toString();
            for (QQuickItem* child : item->childItems())
                check(child, inBar);
        };
        check(window->contentItem(), false);
        // Put back before the verdict, because a failing QVERIFY2 returns at once. Left in
        // Vietnamese, the shared object would upset later tests that compare English names without
        // setting the language themselves.
        interface.setLanguage("en");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }

    // A language change keeps what the screen shows chosen: the open tab and the theme.
    void aLanguageChangeKeepsTheChoicesOnScreen() {
        // Theme and language are chosen before the screen exists, which gives the test a known
        // start: dark, shown as "Tối".
        interface.setAppearance("dark");
        interface.setLanguage("vi");
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, "shell/MainTabs.qml"));
        // show() makes a new engine each time, so the language chosen before has to be applied to
        // this one explicitly.
        interface.applyLanguage(engine.get());
        QVERIFY(driver->click("tabs.profile"));
        QQuickItem* bar = driver->waitFor("tabs.bar");
        QQuickItem* theme = driver->waitFor("profile.theme");
        QVERIFY(bar && theme);
        // Index 3 is the profile tab. It is compared again after the change of language, when
        // rebuilt labels might have thrown the bar back to its first tab.
        QTRY_COMPARE(bar->property("currentIndex").toInt(), 3);
        QCOMPARE(theme->property("displayText").toString(), QString("Tối"));

        interface.setLanguage("en");
        // The three results are copied into variables first and checked after the theme has been
        // reset. A failing check leaves the function, and the dark theme would otherwise stay with
        // the tests that follow.
        const bool profileShown = driver->find("tabs.profile")->property("checked").toBool();
        const int tab = bar->property("currentIndex").toInt();
        const QString themeShown = theme->property("displayText").toString();
        interface.setAppearance("system");
        QVERIFY(profileShown);
        QCOMPARE(tab, 3);
        QCOMPARE(themeShown, QString("Dark"));
    }

    // An avatar link is any user's: a picture within the download cap fills the circle; one
    // past it is never taken whole, and the initials stay.
    void avatarsLoadWithinLimits_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The status is passed as an int, a type that QFETCH knows without further registration.
        // In the row after this one the picture itself is valid: a PNG reader stops at the end
        // marker and ignores the padding, so the size is the sole reason for the expected error.
        QTest::newRow("a photo") << pngBytes(QSize(1200, 900)) << int(CircleImage::Ready);
        // A picture that decodes, padded past the cap after its end.
        QTest::newRow("past the cap")
            << pngBytes(QSize(64, 64)) + QByteArray(BoundedImageLoader::defaultMaxBytes, '\0')
            << int(CircleImage::Error);
    }
    void avatarsLoadWithinLimits() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        ViewFixture& f = freshFixture();
        f.routes["GET /avatar.png"] = ScriptedReply{200, body, "image/png"};
        QJsonObject me = profileJson("u1", "Linh");
        // The address points at the fixture's server, so the download is counted there. The
        // profile is set both as the current user and in the list of users, which keeps the two in
        // agreement.
        me["avatar"] = f.server.baseUrl("/avatar.png").toString();
        f.appData["currentUser"] = me;
        f.appData["users"] = QJsonArray{me};
        f.load();
        QVERIFY(show(f, "profile/ProfileView.qml"));
        QQuickItem* avatar = driver->waitFor("profile.avatar");
        QVERIFY(avatar);
        // Looked up by its C++ type below the avatar control, since the picture has no object name
        // that this test relies on.
        CircleImage* picture = avatar->findChild<CircleImage*>();
        QVERIFY(picture);
        QTRY_COMPARE(int(picture->status()), status);
        // Exactly one download, also in the row where it fails: a picture that is too large must
        // not be fetched again and again.
        QCOMPARE(f.count("GET /avatar.png"), 1);
    }

    // Each file dialog the app has opens under the app's own style (the fallback dialog needs a
    // QML module of its own at run time; without it the first click crashed the app) and closes
    // again with Escape.
    void fileDialogsOpenAndClose_data() {
        // The clicks are carried out in the order given. The calendar file needs two, one that
        // opens the menu and one that chooses saving from it; the avatar opens its dialog
        // directly.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("avatar") << "profile/ProfileView.qml" << QStringList{"profile.avatar"}
                                << "profile.photoDialog" << QVariantMap{};
        QTest::newRow("calendar file")
            << "meetings/MeetingDetailView.qml"
            << QStringList{"meeting.addToCalendar", "meeting.calendarSave"}
            << "meeting.calendarDialog" << QVariantMap{{"meetingID", "m1"}};
    }
    void fileDialogsOpenAndClose() {
        QFETCH(QString, screen);
        QFETCH(QStringList, clicks);
        QFETCH(QString, dialog);
        QFETCH(QVariantMap, properties);
        ViewFixture& f = freshFixture();
        QJsonObject meeting = meetingJson("m1");
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.appData["meetings"] = QJsonArray{meeting};
        f.load();
        QVERIFY(show(f, screen, properties));

        for (const QString& control : clicks)
            QVERIFY2(driver->click(control), qPrintable(control));
        // Searched in the tree of QObjects, because a file dialog is not an item in the scene and
        // the driver's search for items is no help here.
        auto* fileDialog = window->findChild<QObject*>(dialog);
        QVERIFY(fileDialog);
        QTRY_VERIFY(fileDialog->property("visible").toBool());
        // The dialog is drawn in the window: a popup of the dialogs module is shown there.
        const auto popupShown = [&] {
            const auto popups = window->findChildren<QObject*>();
            return std::any_of(popups.begin(), popups.end(), [](QObject* object) {
                // This is the class of the dialog Qt draws itself when no native one is used.
                // Asking for it, and not just for the visible flag of the dialog object, shows
                // that something was really put on screen.
                return object->inherits("QQuickFileDialogImpl") &&
                       object->property("visible").toBool();
            });
        };
        QTRY_VERIFY(popupShown());

        driver->key(Qt::Key_Escape);
        // Waited for on the dialog object, whose state must follow the popup when Escape closes
        // it.
        QTRY_VERIFY(!fileDialog->property("visible").toBool());
    }

    // Escape and Alt+Left leave a pushed screen as its back button does; with a menu open,
    // Escape closes the menu and the screen stays.
    void keyboardGoesBack_data() {
        QTest::addColumn<QKeySequence>("keys");
        // One row for each way back; Qt::Key_Escape stands alone while the other is a chord, which
        // is why the column holds a key sequence and not a single key.
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Alt+Left") << QKeySequence(Qt::AltModifier | Qt::Key_Left);
    }
    void keyboardGoesBack() {
        QFETCH(QKeySequence, keys);
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, "notifications/NotificationsView.qml", {}, true));
        QCOMPARE(stackDepth(), 2);
        // A stack is busy while a page slides in, and input that arrives then may be lost or act
        // on a half-finished change. The key is sent once the stack has come to rest.
        QTRY_VERIFY(!driver->find("host.stack")->property("busy").toBool());
        QTest::keySequence(window.get(), keys);
        QTRY_COMPARE(stackDepth(), 1);
    }
    void escapeClosesAMenuFirst() {
        ViewFixture& f = freshFixture();
        f.setNotifications(
            {notificationJson("n1", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue())});
        f.load();
        QVERIFY(show(f, "notifications/NotificationsView.qml", {}, true));
        QTRY_VERIFY(!driver->find("host.stack")->property("busy").toBool());
        QVERIFY(driver->click("notification.n1", Qt::RightButton));
        QVERIFY(driver->waitFor("notification.n1.menu.read", std::chrono::seconds(3)));
        driver->key(Qt::Key_Escape);
        QTRY_VERIFY(!driver->find("notification.n1.menu.read"));
        // Escape has been used up by the menu. Had it also reached the screen, the pushed page
        // would have been left and the depth would be 1.
        QCOMPARE(stackDepth(), 2);
    }

    // Tab alone reaches every control of a screen, in the order the screen shows them, and the
    // control it reached is ringed and in sight.
    void tabReachesEveryControl_data() {
        QTest::addColumn<QString>("screen");
        // Names the controls that must be reached, in the order expected. Other stops may lie
        // between them; they are recorded but not required.
        QTest::addColumn<QStringList>("reached");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("home") << "home/HomeView.qml"
                              << QStringList{"home.publicEvents", "home.placesMap",
                                             "home.meeting.m1"}
                              << QVariantMap{};
        QTest::newRow("meets") << "meetings/MeetingsView.qml" << QStringList{"meetings.meeting.m1"}
                               << QVariantMap{};
        QTest::newRow("meeting detail")
            << "meetings/MeetingDetailView.qml"
            << QStringList{"meeting.mapLink", "meeting.share", "meeting.addToCalendar"}
            << QVariantMap{{"meetingID", "m1"}};
        QTest::newRow("notifications") << "notifications/NotificationsView.qml"
                                       << QStringList{"notification.n1"} << QVariantMap{};
        QTest::newRow("profile")
            << "profile/ProfileView.qml"
            << QStringList{"profile.shareMyLocation",     "profile.meetingInvites",
                           "profile.pollReminders",       "profile.privateAccount",
                           "profile.desktop.reminders",   "profile.desktop.messages",
                           "profile.desktop.invitations", "profile.desktop.pollResults",
                           "profile.desktop.arrivals"}
            << QVariantMap{};
        QTest::newRow("sign-in") << "auth/AuthView.qml"
                                 << QStringList{"auth.email",  "auth.password", "auth.forgot",
                                                "auth.submit", "auth.google",   "auth.apple",
                                                "auth.signup"}
                                 << QVariantMap{};
        QTest::newRow("squads") << "squads/SquadsView.qml"
                                << QStringList{"squads.create", "squads.squad.s1"} << QVariantMap{};
        QTest::newRow("conversation")
            << "squads/SquadDetailView.qml"
            << QStringList{"chat.members", "chat.attachments", "chat.message"}
            << QVariantMap{{"squadID", "s1"}};
        QTest::newRow("poll") << "planning/PollView.qml"
                              << QStringList{"poll.option.p1", "poll.choose-map", "poll.search",
                                             "poll.suggest.p1"}
                              << QVariantMap{{"meetingID", "m2"}};
        QTest::newRow("public events")
            << "events/PublicEventsView.qml" << QStringList{"events.search"} << QVariantMap{};
        QTest::newRow("create a meet") << "planning/CreateMeetingView.qml"
                                       << QStringList{"meeting.cancel",
                                                      "meeting.title",
                                                      "meeting.descriptionField",
                                                      "meeting.emojiPicker",
                                                      "meeting.month.next",
                                                      "meeting.hour",
                                                      "meeting.minute",
                                                      "meeting.visibility.private",
                                                      "meeting.visibility.public",
                                                      "meeting.choose-map",
                                                      "meeting.venue",
                                                      "meeting.address",
                                                      "memberPicker.email"}
                                       << QVariantMap{};
        QTest::newRow("create a squad")
            << "squads/CreateSquadView.qml"
            << QStringList{"squad.cancel", "squad.name", "squad.description", "squad.emoji",
                           "memberPicker.email"}
            << QVariantMap{};
        QTest::newRow("places map")
            << "map/PlacesMapView.qml"
            << QStringList{"places.search", "map.zoomIn", "map.zoomOut", "places.midpointOnly"}
            << QVariantMap{};
        QTest::newRow("meeting map")
            << "meetingmap/MeetingMapView.qml"
            << QStringList{"map.zoomIn", "map.zoomOut", "meeting.map.share"}
            << QVariantMap{{"meetingID", "m1"}};
    }
    void tabReachesEveryControl() {
        // One set of data serves all rows: a confirmed meeting m1, a meeting m2 still being
        // planned with a poll on place p1, a squad, a notification and one place. Each screen
        // takes from it what it needs, so a new row seldom calls for new data.
        QFETCH(QString, screen);
        QFETCH(QStringList, reached);
        QFETCH(QVariantMap, properties);
        ViewFixture& f = freshFixture();
        QJsonObject meeting = meetingJson("m1", "Meet", "2025-03-07", "19:30", "confirmed");
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.appData["meetings"] = QJsonArray{meeting};
        QJsonObject planning = meetingJson("m2", "Cà phê", "2025-03-08", "09:00", "planning");
        planning["members"] = QJsonArray{memberJson("u1", "accepted")};
        planning["poll"] = QJsonObject{
            {"id", "poll/1"},
            {"meetingId", "m2"},
            {"options", QJsonArray{QJsonObject{{"locationId", "p1"}, {"votes", QJsonArray{}}}}},
            {"endsAt", "2025-03-05T00:00:00Z"},
            {"createdBy", "u2"}};
        f.appData["meetings"] = QJsonArray{meeting, planning};
        f.appData["locations"] = QJsonArray{QJsonObject{{"id", "p1"},
                                                        {"name", "Cộng"},
                                                        {"address", "1 Lê Lợi"},
                                                        {"category", "Cà phê"},
                                                        {"lat", 10.77},
                                                        {"lng", 106.70},
                                                        {"image", ""},
                                                        {"rating", 4.5},
                                                        {"avgDistance", "1 km"}}};
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.setNotifications(
            {notificationJson("n1", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue())});
        f.load();
        QVERIFY(show(f, screen, properties));

        QStringList seen;
        QObject* ring = window->findChild<QObject*>("host.focusRing");
        QVERIFY(ring);
        // Tab goes round in a circle, so 80 presses pass through a shorter chain more than once.
        // The number has to stay above the length of the longest chain, or controls near its end
        // would be reported as never reached.
        for (int step = 0; step < 80; ++step) {
            driver->key(Qt::Key_Tab);
            QQuickItem* focused = window->activeFocusItem();
            // What the keyboard reached is ringed and in sight.
            if (focused && focused->property("visualFocus").toBool()) {
                // The ring is attached to the focused control by making it its parent, so
                // comparing the parent tells what is ringed. The outer condition leaves out items
                // that do not report focus gained from the keyboard.
                QCOMPARE(ring->property("parent").value<QQuickItem*>(), focused);
                // Polled, because bringing a control into sight may be an animated scroll. The
                // lambda maps the rectangle again on each try.
                QTRY_VERIFY2(
                    [&] {
                        const QRectF shown = focused->mapRectToScene(focused->boundingRect());
                        return shown.top() >= -0.5 && shown.bottom() <= window->height() + 0.5;
                    }(),
                    qPrintable(focused->objectName() + " is out of sight"));
            }
            // The focus may sit in an unnamed inner part, such as the text input of a field. The
            // walk goes up to the nearest named ancestor and records that one, a name being
            // entered at its first visit only, so that its index in seen tells when it was first
            // reached.
            for (QQuickItem* item = focused; item; item = item->parentItem()) {
                if (!item->objectName().isEmpty()) {
                    if (!seen.contains(item->objectName()))
                        seen << item->objectName();
                    break;
                }
            }
        }
        for (const QString& control : reached)
            QVERIFY2(seen.contains(control),
                     qPrintable(control + " never had the focus; reached: " + seen.join(", ")));
        // In the order listed, wherever the chain started: going round once, the order
        // turns back at most once.
        int turns = 0;
        // Compares each expected control with the next, and the last with the first. With a, b, c
        // expected and b, c, a seen, the positions are 2, 0, 1: a to b goes back, b to c and c to
        // a go forward, one turn. Seen as a, c, b the positions are 0, 2, 1, so b to c and c to a
        // both go back, two turns, and the test fails.
        for (qsizetype i = 0; i < reached.size(); ++i) {
            if (seen.indexOf(reached[(i + 1) % reached.size()]) < seen.indexOf(reached[i]))
                ++turns;
        }
        QVERIFY2(turns <= 1, qPrintable("out of order: " + seen.join(", ")));
    }

    // What Tab reached works from the keyboard: Space on any control, Return on rows and links
    // as well, as a click does.
    void keyboardWorksTheControl_data() {
        // Qt Test joins these rows to keyboardWorksTheControl() by name, so it does not matter
        // that the function itself stands further down, after other tests.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        // What shows it worked: a page opened over the screen, the control's switch turned,
        // or this identifier appeared.
        QTest::addColumn<QString>("outcome");
        const QVariantMap none;
        const QVariantMap m1{{"meetingID", "m1"}};
        // Plain ints match the type of the key column; the test function turns them back into
        // Qt::Key.
        const int space = Qt::Key_Space, ret = Qt::Key_Return;
        QTest::newRow("home row, Return")
            << "home/HomeView.qml" << none << "home.publicEvents" << ret << "opens";
        QTest::newRow("home row, Space")
            << "home/HomeView.qml" << none << "home.placesMap" << space << "opens";
        QTest::newRow("meeting row, Return")
            << "meetings/MeetingsView.qml" << none << "meetings.meeting.m1" << ret << "opens";
        QTest::newRow("meeting filter, Space") << "meetings/MeetingsView.qml" << none
                                               << "meetings.filter.planning" << space << "turns";
        QTest::newRow("notification, Return")
            << "notifications/NotificationsView.qml" << none << "notification.n1" << ret << "opens";
        QTest::newRow("meeting link, Return")
            << "meetings/MeetingDetailView.qml" << m1 << "meeting.mapLink" << ret << "opens";
        QTest::newRow("calendar menu, Space")
            << "meetings/MeetingDetailView.qml" << m1 << "meeting.addToCalendar" << space
            << "meeting.calendarOpen";
        QTest::newRow("squad row, Return")
            << "squads/SquadsView.qml" << none << "squads.squad.s1" << ret << "opens";
        QTest::newRow("switch, Space")
            << "profile/ProfileView.qml" << none << "profile.privateAccount" << space << "turns";
        QTest::newRow("sign-up, Space")
            << "auth/AuthView.qml" << none << "auth.signup" << space << "auth.name";
    }

    // Each kind of desktop notice has its own switch, named for the screen reader; the
    // keyboard turns it, and the choice is kept in the settings for the next start.
    void desktopNoticeSwitchesKeepTheChoice_data() {
        // The kind is used in three places: as the end of the switch's object name, as the key of
        // the preference and as the name of the property on the desktop news object. The three
        // have to agree for a row to pass.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("messages") << "messages"
                                  << "New messages";
        QTest::newRow("invitations") << "invitations"
                                     << "Invitations";
        QTest::newRow("poll results") << "pollResults"
                                      << "Poll results";
        QTest::newRow("arrivals") << "arrivals"
                                  << "Arrivals at the meeting place";
    }
    void desktopNoticeSwitchesKeepTheChoice() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, "profile/ProfileView.qml"));
        QQuickItem* row = driver->waitFor("profile.desktop." + kind);
        QVERIFY(row);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QVERIFY(row->property("checked").toBool()); // on until turned off
        // Presses Tab until the switch has the focus, with a limit so that a switch that cannot be
        // reached ends in the failed comparison below and not in an endless loop.
        for (int step = 0; step < 80 && window->activeFocusItem() != row; ++step)
            driver->key(Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), row);
        driver->key(Qt::Key_Space);
        // The stored preference and the live object are checked separately: the first is what the
        // next start reads, the second what decides about notices now.
        QTRY_VERIFY(!f.preferences.desktopNotices(kind));
        QVERIFY(!f.desktopNews().property(qPrintable(kind)).toBool());
        // Guards against switches that share one setting: with "messages" turned off,
        // "invitations", "pollResults" and "arrivals" must still be on.
        for (const QString& other : {"messages", "invitations", "pollResults", "arrivals"})
            QCOMPARE(f.preferences.desktopNotices(other), other != kind);
        // Turned on again from the same focus, which shows that the first press did not take the
        // keyboard away from the switch.
        driver->key(Qt::Key_Space);
        QTRY_VERIFY(f.preferences.desktopNotices(kind));
    }

    // The meeting reminders' switch asks the desktop when turned on and shows what the store
    // holds: on once allowed, off when refused.
    void remindersSwitchFollowsThePermission_data() {
        QTest::addColumn<bool>("granted");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void remindersSwitchFollowsThePermission() {
        QFETCH(bool, granted);
        ViewFixture& f = freshFixture();
        // The permission starts out undecided and the answer to the request is scripted, so
        // turning the switch on has to ask before it can take effect. Both must be set before
        // load().
        f.notifications.status = NotificationAuthorization::NotDetermined;
        f.notifications.grantOnRequest = granted;
        f.load();
        QVERIFY(show(f, "profile/ProfileView.qml"));
        QQuickItem* row = driver->waitFor("profile.desktop.reminders");
        QVERIFY(row);
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name),
                 "Meeting reminders");
        QVERIFY(!row->property("checked").toBool());
        for (int step = 0; step < 80 && window->activeFocusItem() != row; ++step)
            driver->key(Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), row);
        driver->key(Qt::Key_Space);
        // One request exactly, so the desktop does not ask the user twice for one press. The
        // switch is compared after the stored preference, since it shows what was stored and not
        // what was pressed.
        QTRY_COMPARE(f.notifications.permissionRequests, 1);
        QTRY_COMPARE(f.preferences.nativeReminders(), granted);
        QTRY_COMPARE(row->property("checked").toBool(), granted);
        // After a refusal the switch is off already, so there is nothing left to turn off. The
        // rest checks the way back from allowed to off.
        if (!granted)
            return;
        driver->key(Qt::Key_Space);
        QTRY_VERIFY(!f.preferences.nativeReminders());
        QVERIFY(!row->property("checked").toBool());
    }

    // The conversation tells the desktop notices it is on screen while it is, and no longer
    // once the user goes back.
    void theConversationOnScreenIsKnown() {
        ViewFixture& f = freshFixture();
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.load();
        QVERIFY(show(f, "squads/SquadDetailView.qml", {{"squadID", "s1"}}, true));
        // Polled for, as the screen reports itself at some point after it has been created.
        QTRY_COMPARE(f.desktopNews().squadOnScreen(), "s1");
        QTRY_VERIFY(!driver->find("host.stack")->property("busy").toBool());
        // Uses the platform's standard key for going back instead of a fixed chord, once the
        // opening transition is over. The reported squad has to be cleared when the page is left,
        // or its messages would go on being treated as already seen.
        QTest::keySequence(window.get(), QKeySequence::Back);
        QTRY_COMPARE(stackDepth(), 1);
        QTRY_COMPARE(f.desktopNews().squadOnScreen(), "");
    }

    // A chosen desktop notice opens its item in its own tab, on top of what the tab showed.
    void aChosenNoticeOpensItsItem_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tab");
        // Names the property of the opened screen that must hold the id. The meeting and the poll
        // rows share both tab and property, so it is the expected type that tells their two
        // screens apart.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("type");
        QTest::newRow("conversation") << "squad"
                                      << "s1"
                                      << "squads"
                                      << "squadID"
                                      << "SquadDetailView";
        QTest::newRow("meeting") << "meeting"
                                 << "m1"
                                 << "meets"
                                 << "meetingID"
                                 << "MeetingDetailView";
        QTest::newRow("poll") << "poll"
                              << "m1"
                              << "meets"
                              << "meetingID"
                              << "PollView";
    }
    void aChosenNoticeOpensItsItem() {
        QFETCH(QString, screen);
        QFETCH(QString, id);
        QFETCH(QString, tab);
        QFETCH(QString, property);
        QFETCH(QString, type);
        ViewFixture& f = freshFixture();
        QJsonObject meeting = meetingJson("m1");
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.setMeetings({meeting});
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.load();
        QVERIFY(show(f, "shell/MainTabs.qml"));
        QObject* tabs = driver->waitFor("tabs");
        QVERIFY(tabs);
        QCOMPARE(tabs->property("selectedTab").toString(), "home");

        // The signal is emitted as if the user had picked the notice. Sender and receiver share a
        // thread, so the handlers run before emit returns, and the selected tab can be compared at
        // once without waiting.
        emit f.desktopNews().openRequested(screen, id);
        QCOMPARE(tabs->property("selectedTab").toString(), tab);
        // The tab's own first screen stays beneath.
        QQuickItem* stack = driver->waitFor("tabs." + tab + ".stack");
        QVERIFY(stack);
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QObject* opened = stack->property("currentItem").value<QObject*>();
        QVERIFY(opened);
        // The class name of a type written in QML carries a generated ending after the type's own
        // name, so only the beginning is compared.
        QVERIFY2(QString(opened->metaObject()->className()).startsWith(type),
                 opened->metaObject()->className());
        QCOMPARE(opened->property(qPrintable(property)).toString(), id);

        // Chosen again, it is already in front; what the app cannot open changes nothing.
        emit f.desktopNews().openRequested(screen, id);
        emit f.desktopNews().openRequested("elsewhere", id);
        // A second copy of the screen would make the depth 3. The pointer compared next also rules
        // out that the screen was exchanged for an equal one.
        QCOMPARE(stack->property("depth").toInt(), 2);
        QCOMPARE(stack->property("currentItem").value<QObject*>(), opened);
    }
    void keyboardWorksTheControl() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        ViewFixture& f = freshFixture();
        // The meeting is confirmed and has u1 as an accepted member, and there is one squad and
        // one notification, so that every row named in the data has something to act on.
        QJsonObject meeting = meetingJson("m1", "Meet", "2025-03-07", "19:30", "confirmed");
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.appData["meetings"] = QJsonArray{meeting};
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.setNotifications(
            {notificationJson("n1", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue())});
        f.load();
        QVERIFY(show(f, screen, properties));
        QQuickItem* target = driver->waitFor(control);
        QVERIFY(target);
        // The focus counts as reached when it is on the control or on anything inside it, because
        // a compound control may pass the focus to an inner part.
        const auto reached = [&] {
            for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
                if (item == target)
                    return true;
            return false;
        };
        for (int step = 0; step < 80 && !reached(); ++step)
            driver->key(Qt::Key_Tab);
        QVERIFY2(reached(), qPrintable(control + " never had the focus"));
        // State and depth are taken just before the key is pressed, so the outcome is judged as a
        // change: one page more, or the switch in the opposite position, whatever it was at the
        // start.
        const bool checked = target->property("checked").toBool();
        const int depth = stackDepth();
        driver->key(Qt::Key(key));
        // Two outcomes are key words; any other text is taken as the object name of something that
        // has to appear. A misspelt key word would therefore be waited for as a control and fail
        // after three seconds.
        if (outcome == "opens")
            QTRY_COMPARE(stackDepth(), depth + 1);
        else if (outcome == "turns")
            QTRY_COMPARE(target->property("checked").toBool(), !checked);
        else
            QVERIFY(driver->waitFor(outcome, std::chrono::seconds(3)));
    }

    // A screen reader's "press" works a row, a switch and a button as a click does.
    void pressActionWorksTheControl() {
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, "home/HomeView.qml"));
        // Does what assistive software does: asks for the item's accessible interface and triggers
        // its press action, without a mouse event. It gives false when the control is missing, has
        // no such interface or offers no actions, so a control that cannot be pressed fails here
        // and not later.
        const auto press = [&](const QString& identifier) {
            QQuickItem* control = driver->waitFor(identifier);
            QAccessibleInterface* accessible =
                control ? QAccessible::queryAccessibleInterface(control) : nullptr;
            if (!accessible || !accessible->actionInterface())
                return false;
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        };
        QVERIFY(press("home.publicEvents"));
        QTRY_COMPARE(stackDepth(), 2);

        // The second screen is shown for the same fixture in a new window. The helper reads the
        // member driver when it is called, so from here on it works the new window; pointers to
        // items of the first one must not be used any more.
        QVERIFY(show(f, "profile/ProfileView.qml"));
        QQuickItem* privateAccount = driver->waitFor("profile.privateAccount");
        QVERIFY(privateAccount);
        const bool before = privateAccount->property("checked").toBool();
        QVERIFY(press("profile.privateAccount"));
        QTRY_COMPARE(privateAccount->property("checked").toBool(), !before);

        // Pressing the button does not log out but asks first, so the flag that shows the question
        // is what is expected to change. It is checked to be off beforehand, as the same store
        // served the previous screen.
        QVERIFY(!f.store->confirmLogout());
        QVERIFY(press("profile.logout"));
        QTRY_VERIFY(f.store->confirmLogout());
    }

    // After a message goes, by Return or by the send button, the field keeps the keyboard for
    // the next one.
    void messageFieldKeepsTheFocusAfterASend_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Return") << false;
        QTest::newRow("send button") << true;
    }
    void messageFieldKeepsTheFocusAfterASend() {
        QFETCH(bool, byButton);
        ViewFixture& f = freshFixture();
        const QString sent = "POST /api/rondevo/squads/s1/messages/text";
        // The send is answered with success. What happens to the text after a refused message is
        // not covered by this test.
        f.routes[sent] = {200, "{\"ok\":true}"};
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.load();
        QVERIFY(show(f, "squads/SquadDetailView.qml", {{"squadID", "s1"}}));
        QVERIFY(driver->type("chat.message", "See you there"));
        if (byButton)
            QVERIFY(driver->click("chat.send"));
        else
            driver->key(Qt::Key_Return);
        QTRY_COMPARE(f.count(sent), 1);
        QQuickItem* field = driver->find("chat.message");
        // The field is emptied when the send has gone through, possibly later than the request is
        // counted. Only then is the focus checked, so that a focus lost while the field is cleared
        // is noticed too.
        QTRY_COMPARE(field->property("text").toString(), QString());
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // Tab and Shift+Tab leave a many-line field for the controls beside it; they type no tab.
    void tabLeavesAManyLineField_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("meeting description") << "planning/CreateMeetingView.qml"
                                             << "meeting.descriptionField" << QVariantMap{};
        QTest::newRow("squad description") << "squads/CreateSquadView.qml"
                                           << "squad.description" << QVariantMap{};
        QTest::newRow("chat message") << "squads/SquadDetailView.qml"
                                      << "chat.message" << QVariantMap{{"squadID", "s1"}};
    }
    void tabLeavesAManyLineField() {
        QFETCH(QString, screen);
        QFETCH(QString, field);
        QFETCH(QVariantMap, properties);
        ViewFixture& f = freshFixture();
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.load();
        QVERIFY(show(f, screen, properties));
        // Goes through both directions on one screen. The second round types into the field again,
        // which gives it back the focus that the first round took away.
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            QVERIFY(driver->type(field, "Two words"));
            QQuickItem* box = driver->find(field);
            QVERIFY(box->hasActiveFocus());
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, together with the Shift
            // modifier. Sending Key_Tab with Shift would not be what a keyboard produces.
            QTest::keyClick(window.get(), modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            QTRY_VERIFY(!box->hasActiveFocus());
            // Leaving the field is not enough: it could move the focus and still have put a tab
            // character into the text.
            QVERIFY(!box->property("text").toString().contains('\t'));
        }
    }

    // The month grid is one stop of the Tab chain; the arrows, Home, End and the page keys move
    // between its days, and Return or Space picks the day, which keeps the keyboard.
    void monthGridByKeyboard_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("days");    // from Thursday of the month's third week
        QTest::addColumn<bool>("picked"); // the day is chosen
        // The weeks run from Monday to Sunday, so from a Thursday Home goes back three days and
        // End goes forward three, while Down and Up move a whole week. The rows with Return and
        // Space move by nothing or by the arrow before them, and alone expect the day to be
        // chosen.
        QTest::newRow("Right") << QKeySequence(Qt::Key_Right) << 1 << false;
        QTest::newRow("Left") << QKeySequence(Qt::Key_Left) << -1 << false;
        QTest::newRow("Down") << QKeySequence(Qt::Key_Down) << 7 << false;
        QTest::newRow("Up") << QKeySequence(Qt::Key_Up) << -7 << false;
        QTest::newRow("Home") << QKeySequence(Qt::Key_Home) << -3 << false;
        QTest::newRow("End") << QKeySequence(Qt::Key_End) << 3 << false;
        QTest::newRow("Return") << QKeySequence(Qt::Key_Return) << 0 << true;
        QTest::newRow("Space") << QKeySequence(Qt::Key_Space) << 0 << true;
        QTest::newRow("Right, Return") << QKeySequence(Qt::Key_Right, Qt::Key_Return) << 1 << true;
    }
    void monthGridByKeyboard() {
        QFETCH(QKeySequence, keys);
        QFETCH(int, days);
        QFETCH(bool, picked);
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, "planning/CreateMeetingView.qml"));
        const QString prefix = "meeting.day.";
        // Reads the date from the name of the focused item: "meeting.day.2025-04-17" gives 17
        // April 2025. With the focus elsewhere, or nowhere, the result is an invalid date, which
        // the loops below use as "not in the grid".
        const auto focusedDay = [&] {
            QQuickItem* item = window->activeFocusItem();
            const QString name = item ? item->objectName() : QString();
            return name.startsWith(prefix) ? QDate::fromString(name.mid(prefix.size()), Qt::ISODate)
                                           : QDate();
        };
        // Collects the days that Tab stops at. Sixty presses may go round the chain more than
        // once, but the set keeps a repeated day just once; more than one entry would mean that
        // Tab walks through the days.
        QSet<QDate> stops;
        for (int step = 0; step < 60; ++step) {
            driver->key(Qt::Key_Tab);
            if (focusedDay().isValid())
                stops.insert(focusedDay());
        }
        QCOMPARE(stops.size(), 1);
        // Needs no limit, because the check before it has shown that Tab does arrive at a day.
        while (!focusedDay().isValid())
            driver->key(Qt::Key_Tab);
        QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());

        // Next month, where every day can be chosen: the keyboard goes along, on the same row.
        const QString monthBefore =
            driver->find("meeting.month.title")->property("text").toString();
        driver->key(Qt::Key_PageDown);
        QTRY_VERIFY(focusedDay().isValid());
        QVERIFY(driver->find("meeting.month.title")->property("text").toString() != monthBefore);
        // Brings the focus to a known place, whatever day the page key landed on. Six steps up are
        // enough to reach the top of a month, two down lead to the third week, Home goes to its
        // Monday and three steps right to Thursday.
        for (int i = 0; i < 6; ++i)
            driver->key(Qt::Key_Up);
        driver->key(Qt::Key_Down);
        driver->key(Qt::Key_Down);
        driver->key(Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            driver->key(Qt::Key_Right);
        const QDate start = focusedDay();
        // QDate counts Monday as 1, so 4 is Thursday. A Thursday in the third row falls on the
        // 12th to the 18th, so a week in either direction, the longest move in the data, stays
        // within the month.
        QCOMPARE(start.dayOfWeek(), 4);

        // A key sequence can hold several keys; they are sent one after another, as in "Right,
        // Return", which moves a day on and then chooses it.
        for (int i = 0; i < keys.count(); ++i)
            QTest::keyClick(window.get(), keys[i].key(), keys[i].keyboardModifiers());
        const QDate expected = start.addDays(days);
        QTRY_COMPARE(focusedDay(), expected);
        QQuickItem* day = driver->find(prefix + expected.toString(Qt::ISODate));
        // Whether the day is chosen is read from the model data behind it and not from its
        // colours. In rows that only move, this must be false: walking through the days does not
        // pick any.
        QTRY_COMPARE(day->property("modelData").toMap().value("selected").toBool(), picked);
        // The day must still hold the keyboard focus after it was picked; if the grid were rebuilt
        // without giving the focus back, this would fail.
        QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
    }

    // The empty card sits in the list's header; the driver reaches it without scrolling it away.
    void controlsInAListHeaderAreReached() {
        // No notifications are set, so the screen shows the card for an empty list.
        ViewFixture& f = freshFixture();
        f.load();
        QVERIFY(show(f, "notifications/NotificationsView.qml"));
        QQuickItem* empty = driver->waitFor("notifications.empty");
        QVERIFY(empty);
        QVERIFY(driver->click(empty));
        // Measured after the click, because the driver may scroll to reach a control. The whole
        // card has to be inside the window still, in its own full size.
        const QRectF inWindow =
            empty->mapRectToScene(QRectF(0, 0, empty->width(), empty->height()));
        QVERIFY2(inWindow.top() >= 0 && inWindow.bottom() <= window->height(),
                 qPrintable(QString("the header moved to %1").arg(inWindow.top())));
    }

    // Enter in any box of any mode sends the form, as the main button does.
    void enterSubmitsFromEveryField_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("request");
        const QString login = "POST /api/auth/login", signup = "POST /api/auth/signup",
                      verify = "POST /api/auth/verify", forgot = "POST /api/auth/forgot-password",
                      reset = "POST /api/auth/reset-password";
        // Eleven rows cover the boxes that each mode shows. The request differs by mode, so a row
        // also proves that the form was sent to the right place.
        QTest::newRow("sign-in, e-mail") << int(Mode::Login) << "auth.email" << login;
        QTest::newRow("sign-in, password") << int(Mode::Login) << "auth.password" << login;
        QTest::newRow("sign-up, name") << int(Mode::Signup) << "auth.name" << signup;
        QTest::newRow("sign-up, e-mail") << int(Mode::Signup) << "auth.email" << signup;
        QTest::newRow("sign-up, password") << int(Mode::Signup) << "auth.password" << signup;
        QTest::newRow("verify, e-mail") << int(Mode::Verify) << "auth.email" << verify;
        QTest::newRow("verify, code") << int(Mode::Verify) << "auth.code" << verify;
        QTest::newRow("forgot, e-mail") << int(Mode::Forgot) << "auth.email" << forgot;
        QTest::newRow("reset, e-mail") << int(Mode::Reset) << "auth.email" << reset;
        QTest::newRow("reset, code") << int(Mode::Reset) << "auth.code" << reset;
        QTest::newRow("reset, password") << int(Mode::Reset) << "auth.password" << reset;
    }

    void enterSubmitsFromEveryField() {
        QFETCH(int, mode);
        QFETCH(QString, field);
        QFETCH(QString, request);
        ViewFixture& f = freshFixture();
        // The refusal is deliberate: the form stays as it is, and the text of the error arriving
        // in the store shows that the answer to this request came back.
        f.routes[request] = {400, R"({"error":"Refused"})"};
        QVERIFY(show(f, "auth/AuthView.qml"));
        // The model is found by type inside the window and switched to the wanted mode directly,
        // which keeps the test independent of the links between the modes.
        auto* model = window->findChild<AuthViewModel*>();
        QVERIFY(model);
        model->setMode(Mode(mode));

        const QStringList boxes{"auth.name", "auth.email", "auth.code", "auth.password"};
        // Fills whatever boxes the mode shows and passes over the others, so the rows differ only
        // in the box from which Return is pressed.
        for (const QString& box : boxes) {
            if (driver->find(box))
                QVERIFY(driver->type(box, box == "auth.email"  ? "mai@example.com"
                                          : box == "auth.code" ? "123456"
                                                               : "correct horse"));
        }
        // Typing has left the focus in the last box that was filled; the click moves it to the one
        // under test before the key is sent.
        QVERIFY(driver->click(field));
        QVERIFY(driver->find(field)->hasActiveFocus());
        driver->key(Qt::Key_Return);
        QTRY_COMPARE(f.count(request), 1);
        QTRY_COMPARE(f.store->error(), QString("Refused"));
    }

    // While a request runs, the main button shows its spinner and takes no second submit, from
    // the mouse or the keyboard.
    void busyFormTakesNoSecondSubmit() {
        ViewFixture& f = freshFixture();
        ScriptedReply hanging;
        // The server takes the request and never answers, which keeps the form busy for the rest
        // of the test without any race against a quick reply.
        hanging.hang = true;
        f.routes["POST /api/auth/login"] = hanging;
        QVERIFY(show(f, "auth/AuthView.qml"));

        QVERIFY(!driver->find("auth.submit.busy"));
        QVERIFY(driver->type("auth.email", "mai@example.com"));
        QVERIFY(driver->type("auth.password", "correct horse"));
        // This is the Enter key of the number pad, a different key code from the Return pressed
        // further down, so both are used on the form.
        driver->key(Qt::Key_Enter);
        QTRY_COMPARE(f.count("POST /api/auth/login"), 1);
        QVERIFY(driver->waitFor("auth.submit.busy", std::chrono::seconds(3)));
        QVERIFY(!driver->find("auth.submit")->isEnabled());

        // Tries all the ways again while the request is still open: Return in a box that can still
        // be clicked, then the disabled button itself.
        QVERIFY(driver->click("auth.password"));
        driver->key(Qt::Key_Return);
        QVERIFY(driver->click("auth.submit"));
        // The count is already 1, so polling for 1 would succeed at once and prove nothing. The
        // pause gives an unwanted second request time to reach the server before the count is
        // compared.
        driver->settle(std::chrono::milliseconds(200));
        QCOMPARE(f.count("POST /api/auth/login"), 1);
    }
};

// Supplies main(): it creates the application object and runs the private slots of the class as
// tests, joining each to its _data function by name. The class is defined in a .cpp file, so the
// output of moc has to be included below it.
QTEST_MAIN(TestQmlInteraction)
#include "tst_qml_interaction.moc"
