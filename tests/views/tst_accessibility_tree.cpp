#include "ViewFixture.h"
#include "components/AccessibleItems.h"
#include "shell/AppAssembly.h"
#include "shell/InterfacePreferences.h"
#include "social/ScriptedSignInSheets.h"
#include "store/DesktopNewsSingleton.h"
#include "store/SignInSheetsSingleton.h"
#include "store/StoreSingleton.h"
#include "support/PictureBytes.h"
#include "tour/ScreenDriver.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using namespace rondevo::test;

namespace {

// One node of the tree as the reader saw it.
struct Node {
    QString id;
    QString role;
    QString name;
    QString description;
    QStringList states;
    QStringList actions;

    bool has(const QString& state) const { return states.contains(state); }
};

// Roles a person acts on: each needs a name a screen reader can say.
const QStringList actionable{"push button",   "toggle button", "check box",      "radio button",
                             "list item",     "menu item",     "link",           "text",
                             "password text", "entry",         "combo box",      "spin button",
                             "slider",        "page tab",      "check menu item"};
// Roles that are on or off.
const QStringList switched{"check box", "toggle button", "radio button"};
// Roles worked by pressing: each offers Press (or Toggle) and it does what a click does.
const QStringList pressed{"push button", "toggle button", "check box", "radio button",
                          "list item",   "menu item",     "link",      "check menu item"};

QJsonObject placeJson(const QString& id, const QString& name) {
    return {{"id", id},
            {"name", name},
            {"address", "1 Lê Lợi"},
            {"category", "Cà phê"},
            {"lat", 10.77},
            {"lng", 106.70},
            {"image", ""},
            {"rating", 4.5},
            {"avgDistance", "1 km"}};
}

QJsonObject messageJson(int n, const QString& userId, const QString& type, const QString& content) {
    return {
        {"id", QString("m%1").arg(n)},
        {"squadId", "s1"},
        {"userId", userId},
        {"type", type},
        {"content", content},
        {"timestamp",
         QDateTime(QDate(2025, 3, 1), QTime(5, 0), Qt::UTC).addSecs(60 * n).toString(Qt::ISODate)}};
}

} // namespace

// The app's main screens read the way a screen reader reads them: over AT-SPI, from another
// process, on a private accessibility bus. Every control a person acts on has a name, the ones
// worked by pressing do what a click does, a control that is not enabled says so, a switch says
// whether it is on, no name reads out a web address, and each screen carries its identifier.
class TestAccessibilityTree : public QObject {
    Q_OBJECT

    QSettings settings{QDir::temp().filePath("tst_accessibility_tree.ini"), QSettings::IniFormat};
    Preferences preferences{settings};
    InterfacePreferences interface { preferences };
    ScriptedSignInSheets sheets;
    // The window goes before the store its screens point at.
    std::unique_ptr<ViewFixture> fixture;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    // Meetings to open, a poll to vote in, a conversation with a photo, a notification and
    // places: enough of the demo for every main screen to show its controls.
    void fill(ViewFixture& f) {
        f.routes["GET /photo.png"] = ScriptedReply{200, pngBytes(QSize(64, 48)), "image/png"};
        QJsonObject confirmed = meetingJson("m1", "Phở", "2025-03-07", "19:30", "confirmed");
        confirmed["members"] =
            QJsonArray{memberJson("u1", "accepted"), memberJson("u2", "invited")};
        confirmed["confirmedLocationId"] = "p1";
        QJsonObject planning = meetingJson("m2", "Cà phê", "2025-03-08", "09:00", "planning");
        planning["members"] =
            QJsonArray{memberJson("u1", "accepted"), memberJson("u2", "accepted")};
        planning["poll"] = QJsonObject{
            {"id", "poll/1"},
            {"meetingId", "m2"},
            {"options", QJsonArray{QJsonObject{{"locationId", "p1"}, {"votes", QJsonArray{"u2"}}},
                                   QJsonObject{{"locationId", "p2"}, {"votes", QJsonArray{}}}}},
            {"endsAt", "2025-03-05T00:00:00Z"},
            {"createdBy", "u2"}};
        f.setMeetings({confirmed, planning});
        f.appData["locations"] = QJsonArray{placeJson("p1", "Cộng"), placeJson("p2", "Highlands")};
        f.setNotifications(
            {notificationJson("n1", "meeting_invite", "2025-02-28T23:00:00Z", QJsonValue(), "m1")});
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.squadsData["messages"] =
            QJsonArray{messageJson(1, "u2", "text", "Tối nay?"),
                       messageJson(2, "u2", "image", f.server.baseUrl("/photo.png").toString())};
        f.load();
    }

    bool show(StoreFixture& f, const QString& screen, const QVariantMap& properties, bool pushed) {
        StoreSingleton::setInstance(f.store.get());
        DesktopNewsSingleton::setInstance(&f.desktopNews());
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(engine.get(),
                                QUrl::fromLocalFile(QFINDTESTDATA("InteractionHost.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"screen", QUrl("qrc:/qt/qml/Rondevo/" + screen)},
             {"screenProperties", properties},
             {"pushed", pushed}})));
        if (!window) {
            qWarning() << component.errorString();
            return false;
        }
        return QTest::qWaitForWindowExposed(window.get());
    }

    static QQuickItem* itemOf(const Node& node) {
        QAccessibleInterface* accessible = QAccessible::accessibleInterface(node.id.toUInt());
        return accessible ? qobject_cast<QQuickItem*>(accessible->object()) : nullptr;
    }

    static QString describe(const Node& node) {
        QQuickItem* item = itemOf(node);
        return QString("%1 \"%2\" (%3)")
            .arg(node.role, node.name,
                 item ? item->objectName() + " " + item->metaObject()->className()
                      : QString("no item"));
    }

    // A line from the reader; the app answers its questions meanwhile.
    static QJsonObject lineFrom(QProcess& reader) {
        const QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!reader.canReadLine() && reader.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!reader.canReadLine())
            reader.waitForReadyRead(0);
        return QJsonDocument::fromJson(reader.readLine()).object();
    }

private slots:
    void initTestCase() {
        AppAssembly::useControlsStyle();
        AccessibleItems::install();
        SignInSheetsSingleton::setInstance(&sheets);
        InterfacePreferences::setInstance(&interface);
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("AT-SPI is read on a display; run under xvfb-run with QT_QPA_PLATFORM=xcb");
    }

    void cleanup() {
        window.reset();
        engine.reset();
        fixture.reset();
    }

    void screenReads_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("sign-in") << "auth/AuthView.qml" << QVariantMap{} << false << "auth";
        QTest::newRow("home and tabs") << "shell/MainTabs.qml" << QVariantMap{} << false << "home";
        QTest::newRow("meets") << "meetings/MeetingsView.qml" << QVariantMap{} << false
                               << "meetings";
        QTest::newRow("meeting detail") << "meetings/MeetingDetailView.qml"
                                        << QVariantMap{{"meetingID", "m1"}} << true << "meeting";
        QTest::newRow("poll") << "planning/PollView.qml" << QVariantMap{{"meetingID", "m2"}} << true
                              << "poll";
        QTest::newRow("squads") << "squads/SquadsView.qml" << QVariantMap{} << false << "squads";
        QTest::newRow("conversation")
            << "squads/SquadDetailView.qml" << QVariantMap{{"squadID", "s1"}} << true << "chat";
        QTest::newRow("profile") << "profile/ProfileView.qml" << QVariantMap{} << true << "profile";
        QTest::newRow("notifications")
            << "notifications/NotificationsView.qml" << QVariantMap{} << true << "notifications";
        QTest::newRow("places map") << "map/PlacesMapView.qml" << QVariantMap{} << true << "places";
        QTest::newRow("meeting map")
            << "meetingmap/MeetingMapView.qml" << QVariantMap{{"meetingID", "m1"}} << true
            << "meeting.mapScreen";
        QTest::newRow("public events")
            << "events/PublicEventsView.qml" << QVariantMap{} << true << "events";
        QTest::newRow("create a meet")
            << "planning/CreateMeetingView.qml" << QVariantMap{} << false << "meeting.create";
        QTest::newRow("create a squad")
            << "squads/CreateSquadView.qml" << QVariantMap{} << false << "squad.create";
    }

    void screenReads() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, properties);
        QFETCH(bool, pushed);
        QFETCH(QString, identifier);
        fixture = std::make_unique<ViewFixture>();
        fill(*fixture);
        QVERIFY(show(*fixture, screen, properties, pushed));
        ScreenDriver driver(window.get());
        // The page has slid in, and the photo has arrived.
        driver.settle(std::chrono::milliseconds(800));

        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(RONDEVO_SYSTEM_PYTHON, {QFINDTESTDATA("atspi_tree.py"),
                                             QString::number(QCoreApplication::applicationPid())});
        QVERIFY2(reader.waitForStarted(), qPrintable(reader.errorString()));
        const QJsonObject tree = lineFrom(reader);
        QVERIFY2(!tree.contains("error"), qPrintable(tree.value("error").toString()));
        QList<Node> nodes;
        for (const QJsonValue& value : tree.value("nodes").toArray()) {
            const QJsonObject json = value.toObject();
            nodes.append({json.value("id").toString(), json.value("role").toString(),
                          json.value("name").toString(), json.value("description").toString(),
                          json.value("states").toVariant().toStringList(),
                          json.value("actions").toVariant().toStringList()});
        }
        QVERIFY2(nodes.size() > 5, "the reader saw almost nothing of the window");

        QStringList faults;
        bool identified = false;
        QStringList toPress;
        // What a click does, seen from the control's own signals.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        QMultiHash<QString, QSignalSpy*> spiesOf;
        for (const Node& node : nodes) {
            identified = identified || node.description == identifier;
            QQuickItem* item = itemOf(node);
            if (actionable.contains(node.role) && node.name.trimmed().isEmpty())
                faults << "no name: " + describe(node);
            if (actionable.contains(node.role) && node.has("enabled") && !node.has("focusable"))
                faults << "out of the keyboard's reach: " + describe(node);
            if (node.name.contains("://"))
                faults << "a web address for a name: " + describe(node);
            if (item && node.has("enabled") != item->isEnabled())
                faults << QString("reported %1: %2")
                              .arg(node.has("enabled") ? "enabled" : "disabled", describe(node));
            if (item && switched.contains(node.role) &&
                node.has("checked") != item->property("checked").toBool())
                faults << QString("reported %1: %2")
                              .arg(node.has("checked") ? "checked" : "unchecked", describe(node));
            // Qt makes a node of its own for a link inside a text, with no control behind it to
            // work; the text's control is checked instead.
            QAccessibleInterface* accessible = QAccessible::accessibleInterface(node.id.toUInt());
            if (!pressed.contains(node.role) || !accessible || !accessible->object())
                continue;
            if (!node.actions.contains("Press") && !node.actions.contains("Toggle")) {
                faults << "no action: " + describe(node);
                continue;
            }
            for (const char* signal : {SIGNAL(clicked()), SIGNAL(toggled()), SIGNAL(triggered())}) {
                if (item && item->metaObject()->indexOfSignal(signal + 1) >= 0) {
                    spies.push_back(std::make_unique<QSignalSpy>(item, signal));
                    spiesOf.insert(node.id, spies.back().get());
                }
            }
            if (spiesOf.contains(node.id))
                toPress << node.id;
        }
        if (!identified)
            faults << "no node carries the screen's identifier " + identifier;

        // Pressed one after another: a press may open a page or a menu over the screen, which
        // leaves the controls below in place, or disable some while a request runs.
        for (const QString& id : toPress) {
            QQuickItem* item = itemOf(*std::find_if(nodes.begin(), nodes.end(),
                                                    [&](const Node& n) { return n.id == id; }));
            if (!item)
                continue;
            const bool enabled = item->isEnabled();
            const QString name = item->objectName();
            QSignalSpy turned(item, SIGNAL(enabledChanged()));
            reader.write(id.toUtf8() + '\n');
            // Gone with a page an earlier press closed, or turned on or off by what an earlier
            // press started while this one was on its way.
            if (!lineFrom(reader).value("pressed").toBool() || !turned.isEmpty())
                continue;
            qsizetype reactions = 0;
            for (QSignalSpy* spy : spiesOf.values(id))
                reactions += spy->count();
            if (enabled && reactions == 0)
                faults << "Press does nothing: " + name;
            if (!enabled && reactions > 0)
                faults << "Press works a disabled control: " + name;
        }
        reader.closeWriteChannel();
        // The reader lets go of the bus as it ends, which the app answers.
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (reader.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCOMPARE(reader.exitCode(), 0);
        QVERIFY2(faults.isEmpty(), qPrintable("\n  " + faults.join("\n  ")));
    }
};

QTEST_MAIN(TestAccessibilityTree)
#include "tst_accessibility_tree.moc"
