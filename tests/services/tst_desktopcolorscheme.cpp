// The desktop's colour scheme preference against a settings portal on a private session bus
// (run through dbus-run-session).

#include "appearance/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>

using namespace rondevo;
using Preference = DesktopColorScheme::Preference;

// Stands in for the desktop portal's settings: answers Read as portals do (a variant in a
// variant) and announces changes.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Unsigned because the preference travels as a D-Bus uint32: 0 is no preference, 1 dark and 2
    // light.
    uint colorScheme = 0;

    // Sends the new value without touching colorScheme, so a listener has to take it from the
    // signal; a fresh Read would still return the old one.
    void announce(const QString& group, const QString& key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    // The slot name is the D-Bus method name, which is case-sensitive, hence the capital.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group == "org.freedesktop.appearance" && key == "color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        return QDBusVariant(QString());
    }
};

class TestDesktopColorScheme : public QObject {
    Q_OBJECT

private slots:
    void portalValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("preference");
        QTest::newRow("no preference") << QVariant(0u) << int(Preference::None);
        QTest::newRow("dark") << QVariant(1u) << int(Preference::Dark);
        QTest::newRow("light") << QVariant(2u) << int(Preference::Light);
        // Numbers without a meaning count as no preference, and so does a value of another type.
        QTest::newRow("unknown number") << QVariant(7u) << int(Preference::None);
        QTest::newRow("not a number") << QVariant(QString("dark")) << int(Preference::None);
        // This is the shape of a Read reply, so both layers have to be opened to reach the 1.
        QTest::newRow("wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
            << int(Preference::Dark);
    }
    void portalValues() {
        QFETCH(QVariant, value);
        QFETCH(int, preference);
        QCOMPARE(int(DesktopColorScheme::fromPortalValue(value)), preference);
    }

    void withoutAPortalThereIsNoPreference() {
        DesktopColorScheme scheme;
        QSignalSpy changed(&scheme, &DesktopColorScheme::preferenceChanged);
        // The bus answers the call with an error; let that answer arrive.
        QTest::qWait(200);
        QCOMPARE(scheme.preference(), Preference::None);
        QCOMPARE(changed.count(), 0);
    }

    void followsThePortalLive() {
        FakeSettingsPortal portal;
        portal.colorScheme = 1;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object is exported before the service name is taken, so a caller that finds the name
        // also finds the object.
        QVERIFY(bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.portal.Desktop"));

        DesktopColorScheme scheme;
        // The portal answers from this same thread, so the first value arrives only once the event
        // loop runs.
        QTRY_COMPARE(scheme.preference(), Preference::Dark);
        portal.announce("org.freedesktop.appearance", "color-scheme", 2);
        QTRY_COMPARE(scheme.preference(), Preference::Light);
        // Other settings of the same portal change nothing.
        portal.announce("org.freedesktop.appearance", "accent-color", 1);
        portal.announce("org.gnome.desktop.interface", "color-scheme", 1);
        // Sent last on the same connection, so it is delivered after the two signals above, which
        // both carry the value for dark.
        portal.announce("org.freedesktop.appearance", "color-scheme", 0);
        QTRY_COMPARE(scheme.preference(), Preference::None);

        // The bus connection outlives this test, so without this the name would stay taken after
        // the portal object is gone.
        bus.unregisterService("org.freedesktop.portal.Desktop");
        bus.unregisterObject("/org/freedesktop/portal/desktop");
    }
};

// Runs the slots in the order of their declaration, so the test without a portal comes before the
// one that registers it. No display is needed.
QTEST_GUILESS_MAIN(TestDesktopColorScheme)
#include "tst_desktopcolorscheme.moc"
