/*
 * Loads the QML screens of the Rondevo module in a real engine and checks that they come up and
 * can be reached. The screens get their data from process-wide singletons, so initTestCase
 * installs those before a screen is made, and a test that swaps in its own store has to put the
 * shared one back. Table-driven tests pair a _data function with the test of the same name, which
 * runs once per row with an engine of its own. Two of them turn warnings into failures, because a
 * screen with a broken binding is still created. The last tests cover how screens open each other:
 * through the Screens singleton and not by file path.
 */
#include "SampleWeek.h"
#include "shell/AppAssembly.h"
#include "shell/InterfacePreferences.h"
#include "shell/Screens.h"
#include "social/ScriptedSignInSheets.h"
#include "store/DesktopNewsSingleton.h"
#include "store/SignInSheetsSingleton.h"
#include "store/StoreSingleton.h"
#include "support/StoreFixture.h"

#include <QDirIterator>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QWindow>
#include <QtTest>

// A statically linked QML plugin is dropped by the linker unless something refers to it; this
// reference keeps it, and with it the registration of the module's types.
Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using rondevo::test::StoreFixture;

namespace {

// Searches depth first and returns the first match, or null. It walks the visual children before
// the QObject children because the two trees differ: an item made by a view or a Repeater hangs
// below its visual parent and need not be a QObject child of it, while non-visual objects appear
// only among the QObject children. An object in both trees is visited twice, which costs time but
// does not change the result. Visibility plays no part, so a hidden item is found too.
QObject* findNamed(QObject* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        const auto children = item->childItems();
        for (QQuickItem* child : children) {
            if (QObject* found = findNamed(child, name))
                return found;
        }
    }
    const auto children = root->children();
    for (QObject* child : children) {
        if (QObject* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Every screen of the module loads on its own, with a store that holds nothing yet, and carries
// the identifiers people and tests find it by.
class TestQmlScreens : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Members are constructed in the order they are declared, and each of the next two takes the
    // one before it: settings, then preferences, then interface. Reordering them would hand over
    // an object that is not constructed yet. The file lies in the temporary directory, away from
    // the settings of an installed app.
    QSettings settings{QDir::temp().filePath("tst_qml_screens.ini"), QSettings::IniFormat};
    Preferences preferences{settings};
    InterfacePreferences interface { preferences };
    ScriptedSignInSheets sheets;

private slots:
    // Qt Test runs this once, before the first test function. The style comes first because Qt
    // Quick Controls settles on one when it is first imported, so it has to be chosen before an
    // engine loads a screen.
    void initTestCase() {
        AppAssembly::useControlsStyle();
        // The singletons are handed plain pointers to members of this test object, which outlives
        // the engines made inside the test functions.
        StoreSingleton::setInstance(f.store.get());
        DesktopNewsSingleton::setInstance(&f.desktopNews());
        SignInSheetsSingleton::setInstance(&sheets);
        InterfacePreferences::setInstance(&interface);
    }

    // A row gives the file below the module's root and the objectName values that must be found in
    // it. The row's tag selects it on the command line, as in screenLoads:home. Names are looked
    // up in one screen's own tree, so two rows may list the same one, as both maps do with
    // map.zoomIn.
    void screenLoads_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("identifiers");
        QTest::newRow("sign-in") << "auth/AuthView.qml"
                                 << QStringList{"auth.title",  "auth.email",  "auth.password",
                                                "auth.submit", "auth.google", "auth.apple",
                                                "auth.signup", "auth.name",   "auth.code"};
        QTest::newRow("tabs") << "shell/MainTabs.qml"
                              << QStringList{"tabs.home", "tabs.meets", "tabs.squads",
                                             "tabs.profile", "tabs.liveStrip"};
        QTest::newRow("loading") << "shell/LoadingView.qml" << QStringList{"root.loading"};
        QTest::newRow("home") << "home/HomeView.qml"
                              << QStringList{
                                     "home",           "home.notifications", "home.publicEvents",
                                     "home.placesMap", "home.refresh",       "home.create"};
        QTest::newRow("meets") << "meetings/MeetingsView.qml"
                               << QStringList{"meetings", "meetings.filter", "meetings.refresh",
                                              "meetings.create"};
        // Loaded without a meetingID, unlike in screenShowsAWeek_data, so the screen has to cope
        // with having no meeting to show.
        QTest::newRow("meeting detail")
            << "meetings/MeetingDetailView.qml" << QStringList{"meeting", "meeting.unavailable"};
        QTest::newRow("public events")
            << "events/PublicEventsView.qml" << QStringList{"events", "events.search"};
        QTest::newRow("notifications") << "notifications/NotificationsView.qml"
                                       << QStringList{"notifications", "notifications.readAll"};
        QTest::newRow("places map")
            << "map/PlacesMapView.qml"
            << QStringList{"places",     "places.search",    "places.locate",
                           "places.map", "map.result-count", "places.midpointOnly",
                           "map.zoomIn", "map.attribution"};
        QTest::newRow("meeting map")
            << "meetingmap/MeetingMapView.qml"
            << QStringList{"meeting.mapScreen",    "meeting.map",       "meeting.map.result-count",
                           "meeting.map.midpoint", "meeting.map.share", "map.zoomIn"};
        QTest::newRow("squads") << "squads/SquadsView.qml"
                                << QStringList{"squads", "squads.create"};
        QTest::newRow("create squad")
            << "squads/CreateSquadView.qml"
            << QStringList{"squad.create",      "squad.name",   "squad.emoji",
                           "squad.description", "squad.submit", "squad.cancel"};
        QTest::newRow("create meeting")
            << "planning/CreateMeetingView.qml"
            << QStringList{"meeting.create",      "meeting.title",      "meeting.descriptionField",
                           "meeting.emojiPicker", "meeting.when",       "meeting.hour",
                           "meeting.minute",      "meeting.visibility", "meeting.choose-map",
                           "meeting.venue",       "meeting.address",    "meeting.capacity",
                           "meeting.submit",      "meeting.cancel",     "memberPicker.email"};
        QTest::newRow("place picker")
            << "planning/MeetingPlacePickerView.qml"
            << QStringList{"picker",       "picker.search",        "picker.map",
                           "picker.done",  "picker.cancel",        "picker.header",
                           "picker.empty", "picker.selected-count"};
        QTest::newRow("place poll")
            << "planning/PollView.qml" << QStringList{"poll", "poll.list", "poll.refresh"};
        QTest::newRow("profile") << "profile/ProfileView.qml"
                                 << QStringList{"profile.theme",       "profile.language",
                                                "profile.bankAccount", "profile.logout",
                                                "profile.avatar",      "profile.name",
                                                "profile.save",        "profile.address",
                                                "profile.latitude",    "profile.longitude",
                                                "profile.refresh"};
        // This and the other squad screens get no squadID here; they must load without one and
        // without a warning.
        QTest::newRow("squad conversation")
            << "squads/SquadDetailView.qml"
            << QStringList{"chat",         "chat.list",        "chat.message",
                           "chat.send",    "chat.attachments", "chat.members",
                           "chat.balances"};
        QTest::newRow("bill composer")
            << "squads/BillComposer.qml"
            << QStringList{"bill",       "bill.title",  "bill.total", "bill.currency",
                           "bill.payer", "bill.submit", "bill.cancel"};
        QTest::newRow("bank account") << "squads/BankAccountView.qml"
                                      << QStringList{"bankAccount.bank", "bankAccount.number",
                                                     "bankAccount.name", "bankAccount.save"};
        QTest::newRow("settle up")
            << "squads/SettleUpView.qml" << QStringList{"settle", "settle.code", "settle.markPaid"};
        QTest::newRow("balances") << "squads/BalancesView.qml"
                                  << QStringList{"balances", "balances.empty", "balances.disagree"};
    }

    void screenLoads() {
        QFETCH(QString, file);
        QFETCH(QStringList, identifiers);
        // Declared before the component and the screen so that it is destroyed after them; QML
        // objects must not outlive their engine.
        QQmlEngine engine;
        engine.addImportPath(AppAssembly::moduleImportPath());
        // A screen whose parts fail to load still gets made; its warnings are the failure.
        QTest::failOnWarning(QRegularExpression(".*"));
        // For example "home/HomeView.qml" becomes qrc:/qt/qml/Rondevo/home/HomeView.qml. Resource
        // files are compiled synchronously, so the screen can be created on the next statement
        // without waiting for the component to become ready.
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Rondevo/" + file));
        // Sized as a phone-sized window would size it.
        std::unique_ptr<QObject> screen(
            component.createWithInitialProperties({{"width", 430}, {"height", 880}}));
        // Creation returns null when the file does not compile; errorString() then says where. The
        // loop below stops at the first identifier that is missing and reports its name.
        QVERIFY2(screen, qPrintable(component.errorString()));
        for (const QString& identifier : identifiers)
            QVERIFY2(findNamed(screen.get(), identifier), qPrintable(identifier));
    }

    // On a desktop the app is in the foreground while its window can be seen; losing the
    // keyboard focus to another program does not count, minimising does.
    void foregroundFollowsTheWindowNotTheFocus() {
        QQmlEngine engine;
        engine.addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Rondevo/shell/Main.qml"));
        // Main.qml must have a window as its root. The cast of a null root is null as well, so the
        // check below covers both a failed load and a root of another type.
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QWindow*>(root.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        // Windows appear asynchronously. The store's flag is read right after this without a
        // retry, so it must be set by the time the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(f.store->foreground());

        // A second window takes the focus away. Waiting until the first is no longer active
        // matters: checked earlier, the store would still be in the foreground simply because
        // nothing had happened yet.
        QWindow other;
        other.show();
        other.requestActivate();
        QTRY_VERIFY(!window->isActive());
        QVERIFY(f.store->foreground());

        // Window state changes arrive through the event loop, hence the retrying checks in both
        // directions.
        window->showMinimized();
        QTRY_VERIFY(!f.store->foreground());
        window->showNormal();
        QTRY_VERIFY(f.store->foreground());
    }

    // The screens with lists, showing a full week: every row of every list is made, and a role
    // a delegate reads that its row lacks shows as a warning, which fails the test.
    void screenShowsAWeek_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("properties");
        // Screens about one meeting or one squad learn which from an initial property; the others
        // get an empty map.
        const QVariantMap meeting{{"meetingID", "m1"}}, squad{{"squadID", "s1"}};
        QTest::newRow("home") << "home/HomeView.qml" << QVariantMap();
        QTest::newRow("meets") << "meetings/MeetingsView.qml" << QVariantMap();
        QTest::newRow("meeting detail") << "meetings/MeetingDetailView.qml" << meeting;
        QTest::newRow("public events") << "events/PublicEventsView.qml" << QVariantMap();
        QTest::newRow("notifications") << "notifications/NotificationsView.qml" << QVariantMap();
        QTest::newRow("place poll") << "planning/PollView.qml" << meeting;
        QTest::newRow("squads") << "squads/SquadsView.qml" << QVariantMap();
        QTest::newRow("squad conversation") << "squads/SquadDetailView.qml" << squad;
        QTest::newRow("bill composer") << "squads/BillComposer.qml" << squad;
        QTest::newRow("balances") << "squads/BalancesView.qml" << squad;
        QTest::newRow("create meeting") << "planning/CreateMeetingView.qml" << QVariantMap();
        QTest::newRow("place picker") << "planning/MeetingPlacePickerView.qml" << QVariantMap();
        QTest::newRow("places map") << "map/PlacesMapView.qml" << QVariantMap();
        QTest::newRow("meeting map") << "meetingmap/MeetingMapView.qml" << meeting;
        QTest::newRow("profile") << "profile/ProfileView.qml" << QVariantMap();
    }

    // Unlike screenLoads, this looks for no identifiers: a row passes when the screen is created
    // and no warning appears up to the end.
    void screenShowsAWeek() {
        QFETCH(QString, file);
        QFETCH(QVariantMap, properties);
        rondevo::test::ViewFixture week;
        rondevo::test::week::fillWeek(week, true);
        week.load();
        StoreSingleton::setInstance(week.store.get());
        DesktopNewsSingleton::setInstance(&week.desktopNews());
        // Runs on every way out, including the early return of a failed check. It is declared
        // after week and before the engine, so the screen and engine are gone first, then the
        // shared store is put back, and only then is week destroyed. Without it the singletons
        // would keep pointing at a dead store.
        const auto restore = qScopeGuard([this] {
            StoreSingleton::setInstance(f.store.get());
            DesktopNewsSingleton::setInstance(&f.desktopNews());
        });

        QQmlEngine engine;
        engine.addImportPath(AppAssembly::moduleImportPath());
        QTest::failOnWarning(QRegularExpression(".*"));
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Rondevo/" + file));
        // Merges the size into the row's own properties, so {meetingID: m1} ends up with three
        // entries. The height is 2000 instead of 880 because list views make delegates only for
        // the part in view and a margin around it; a taller screen gets more rows made.
        properties.insert({{"width", 430}, {"height", 2000}});
        std::unique_ptr<QObject> screen(component.createWithInitialProperties(properties));
        QVERIFY2(screen, qPrintable(component.errorString()));
        // Lets a second pass on the fixture's clock and delivers queued events while warnings
        // still count as failures, so trouble that shows up only after creation is caught too.
        week.clock.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    }

    // Screens open each other by type through the Screens singleton: every screen it names is
    // a type of the module and makes a screen of that type; a name the module lacks says so.
    void everyScreenOpensByType() {
        QQmlEngine engine;
        engine.addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent probe(&engine);
        // Reads the singleton from QML, as a screen does, so the instance under test is the one
        // this engine provides.
        probe.setData("import QtQml\nimport Rondevo\nQtObject { readonly property var screens: "
                      "Screens }\n",
                      QUrl("qrc:/probe.qml"));
        std::unique_ptr<QObject> holder(probe.create());
        QVERIFY2(holder, qPrintable(probe.errorString()));
        auto* screens = qobject_cast<Screens*>(holder->property("screens").value<QObject*>());
        QVERIFY(screens);

        const QMetaObject& meta = Screens::staticMetaObject;
        // Guards the loop below, which would pass without checking anything if Screens had no
        // properties of its own.
        QVERIFY(meta.propertyCount() > meta.propertyOffset());
        // Walking the meta-object means a screen added to Screens is covered without touching this
        // test. Starting at propertyOffset() skips the properties inherited from QObject, such as
        // objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const char* name = meta.property(i).name();
            auto* component = meta.property(i).read(screens).value<QQmlComponent*>();
            QVERIFY2(component && component->isReady(),
                     component ? qPrintable(name + (": " + component->errorString())) : name);
            // A second read must give the same pointer: the component is kept, not made anew on
            // each access.
            QCOMPARE(meta.property(i).read(screens).value<QQmlComponent*>(), component);
            std::unique_ptr<QObject> screen(
                component->createWithInitialProperties({{"width", 430}, {"height", 880}}));
            QVERIFY2(screen, name);
            // Rules out a component that creates a non-visual object, which could not be shown as
            // a screen.
            QVERIFY2(screen->inherits("QQuickItem"), name);
        }
        // An unknown name yields a component in its error state rather than null, so a caller can
        // ask it for the reason.
        QVERIFY(screens->screen("NoSuchView")->isError());
    }

    // No screen names another by the path of its file, which a moved file would break unseen.
    void noScreenOpensAFileByPath() {
        // Matches a call whose first argument is a double-quoted literal ending in .qml:
        // push("home/HomeView.qml") is caught, push(component) is not.
        const QRegularExpression byPath("(resolvedUrl|push|replace)\\(\\s*\"[^\"]*\\.qml\"");
        int files = 0;
        // Reads the files from the resources built into the test, so the result does not depend on
        // the directory it is started from.
        QDirIterator it(":/qt/qml/Rondevo", {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(!byPath.match(text).hasMatch(), qPrintable(file.fileName()));
            ++files;
        }
        // A wrong resource prefix would find no files and let the loop pass unnoticed; this asks
        // for at least 21.
        QVERIFY(files > 20);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// where its generated code has no header to go through.
QTEST_MAIN(TestQmlScreens)
#include "tst_qml_screens.moc"
