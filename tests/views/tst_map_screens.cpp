/*
 * Runs the map screens in a real window on a fixture's store and a clock moved by hand, to check
 * label text and reloads that depend on the QML around the models. Each test fills a ViewFixture,
 * loads it and calls show(), which points the QML singletons at that fixture and builds a new
 * engine and window. The test then finds items by object name, changes the language, visibility or
 * clock, and checks the text or the fixture's request count. The interface settings outlive the
 * single test, so the language is put back around each one.
 */
#include "ViewFixture.h"
#include "meetingmap/MeetingMapViewModel.h"
#include "shell/AppAssembly.h"
#include "shell/InterfacePreferences.h"
#include "store/DesktopNewsSingleton.h"
#include "store/StoreSingleton.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// Pulls the module's plugin into the executable when it is linked statically; its QML types would
// otherwise not be registered.
Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

// Used as the key for the fixture's request count, so method, path and query must match the
// request exactly.
const QString partialRefresh = "GET /api/rondevo/app-data?includeLocations=false";

// Searches depth first along the visual tree and returns the first match, or null. Visual children
// need not be QObject children, so findChild() could miss an item that is on screen.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

QJsonObject placeJson(const QString& id, double lat, double lng) {
    return {{"id", id},
            {"name", "Place " + id},
            {"address", "1 Lê Lợi"},
            {"category", "Cà phê"},
            {"lat", lat},
            {"lng", lng},
            {"image", ""},
            {"rating", 4.5},
            {"avgDistance", "1 km"}};
}

} // namespace

// The map screens in a window, as a tab's stack holds them.
class TestMapScreens : public QObject {
    Q_OBJECT

    QSettings settings{QDir::temp().filePath("tst_map_screens.ini"), QSettings::IniFormat};
    // Each of these is built from the member above it, so their order must stay.
    Preferences preferences{settings};
    InterfacePreferences interface { preferences };
    std::unique_ptr<ViewFixture> fixture;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    bool show(ViewFixture& f, const QString& screen, const QVariantMap& properties = {}) {
        // The singletons and the language are set before any QML is created, so the first bindings
        // already see them. They point into the fixture, which must therefore outlive the engine.
        StoreSingleton::setInstance(f.store.get());
        DesktopNewsSingleton::setInstance(&f.desktopNews());
        // A previous window must be gone by now, as cleanup() ensures, because this assignment
        // destroys the engine it was made with.
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(AppAssembly::moduleImportPath());
        interface.applyLanguage(engine.get());
        QQmlComponent component(engine.get(),
                                QUrl::fromLocalFile(QFINDTESTDATA("InteractionHost.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"screen", QUrl("qrc:/qt/qml/Rondevo/" + screen)},
             {"screenProperties", properties},
             {"pushed", false}})));
        // Null when the component failed to load or its root is not a window.
        if (!window) {
            qWarning() << component.errorString();
            return false;
        }
        return QTest::qWaitForWindowExposed(window.get());
    }
    QQuickItem* item(const QString& name) const { return findItem(window->contentItem(), name); }

private slots:
    void initTestCase() {
        AppAssembly::useControlsStyle();
        InterfacePreferences::setInstance(&interface);
    }
    void init() { interface.setLanguage("en"); }
    void cleanup() {
        // The window goes before its engine, and both go before the fixture whose store they use.
        window.reset();
        engine.reset();
        fixture.reset();
        // cleanup() also runs after a failed check, so a test that stopped while in Vietnamese
        // does not pass that language on.
        interface.setLanguage("en");
    }

    // The count over the places map speaks the new language as soon as it is chosen, before
    // the map moves again.
    void placesCountFollowsTheLanguage() {
        fixture = std::make_unique<ViewFixture>();
        fixture->appData["locations"] = QJsonArray{placeJson("p1", 10.7769, 106.7009)};
        fixture->load();
        QVERIFY(show(*fixture, "map/PlacesMapView.qml"));
        QQuickItem* count = nullptr;
        // The lookup is repeated until the screen has created the item; the assignment keeps the
        // one found.
        QTRY_VERIFY((count = item("map.result-count")));
        QTRY_VERIFY(count->property("text").toString().endsWith("places in this area"));
        const QString english = count->property("text").toString();
        interface.setLanguage("vi");
        // A plain compare, not a retrying one: the text must have changed by the time
        // setLanguage() returns. Only the phrase is replaced, so the number before it must stay
        // the same.
        QCOMPARE(count->property("text").toString(),
                 QString(english).replace("places in this area", "địa điểm trong khu vực này"));
    }

    // The meeting map reloads every 10 seconds only while it is on screen: once its tab is
    // left (the tab's stack hidden, the screen still on top of it) it stops, and it starts
    // again when the tab comes back.
    void meetingMapReloadsOnlyWhileShown() {
        fixture = std::make_unique<ViewFixture>();
        ViewFixture& f = *fixture;
        QJsonObject meeting = meetingJson("m1", "Meet", "2025-03-07", "19:30", "confirmed");
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.setMeetings({meeting});
        f.load();
        QVERIFY(show(f, "meetingmap/MeetingMapView.qml", {{"meetingID", "m1"}}));
        QTRY_COMPARE(f.count(partialRefresh), 1); // at once
        // Advancing the clock wakes only what already sleeps on it, so the test waits for the
        // sleepers before moving the time.
        QTRY_VERIFY(f.clock.sleepers() >= 2);
        f.clock.advance(10s);
        QTRY_COMPARE(f.count(partialRefresh), 2);

        auto* model = window->findChild<MeetingMapViewModel*>();
        QVERIFY(model);
        QQuickItem* stack = item("host.stack");
        QVERIFY(stack);
        // Hiding the stack hides the screen inside it without removing it, and the model must stop
        // at once.
        stack->setVisible(false); // another tab
        QVERIFY(!model->reloading());
        // Two full periods pass while hidden. A loop still running would add two reloads to the
        // two so far, making five with the one on return instead of the three expected below.
        f.clock.advance(10s);
        f.clock.advance(10s);

        stack->setVisible(true);
        QVERIFY(model->reloading());
        QTRY_COMPARE(f.count(partialRefresh), 3); // at once on coming back, and nothing between
    }
};

QTEST_MAIN(TestMapScreens)
#include "tst_map_screens.moc"
