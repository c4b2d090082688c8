/*
 * Checks that colours drawn over each other keep a minimum contrast ratio, in the light and the
 * dark scheme. One test reads named colours from a single probe object that lives as long as the
 * test class; the other loads real screens in a host window, finds a control by its object name
 * and works out what is painted beneath it. Both flatten translucent colours first and then
 * compare the resulting pair. The style, the import path and the singletons have to be in place
 * before any QML is created.
 */
#include "ViewFixture.h"
#include "shell/AppAssembly.h"
#include "shell/InterfacePreferences.h"
#include "social/ScriptedSignInSheets.h"
#include "store/DesktopNewsSingleton.h"
#include "store/SignInSheetsSingleton.h"
#include "store/StoreSingleton.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <memory>

// A statically linked QML plugin has to be referenced from the program, or its types are not
// registered when a screen imports the module.
Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using namespace rondevo::test;

namespace {

// Turns one sRGB channel, 0 to 1, into linear light: a straight line near black, a power curve
// above it. For example, 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The three weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part, which is
// why callers flatten translucent colours with over() first.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG 2.1 contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. The 0.05
    // keeps black from dividing by zero and bounds the result: equal colours give 1, white on
    // black gives 1.05 / 0.05 = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` drawn at `opacity` (times its own alpha) over an opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom, double opacity) {
    // Mixes per channel and returns an opaque colour. Black at opacity 0.6 on white gives 0 * 0.6
    // + 1 * 0.4 = 0.4 in each channel.
    const double a = top.alphaF() * opacity;
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// A null object, a missing property or one that is no colour all give an invalid QColor, so
// callers can pass on the result of a lookup unchecked.
QColor colorOf(const QObject* object, const char* name) {
    const QVariant value = object ? object->property(name) : QVariant();
    return value.canConvert<QColor>() ? value.value<QColor>() : QColor();
}

// What a control draws its label or symbol in: the tint of its icon when it has one, else its
// content's colour.
QColor foregroundOf(const QQuickItem* control) {
    // The icon is a value type, not a QObject, so its fields are read through the meta-object of
    // the variant. A control without an icon property has no such meta-object and falls through to
    // its content.
    const QVariant icon = control->property("icon");
    if (const QMetaObject* gadget = icon.metaType().metaObject()) {
        const QMetaProperty source = gadget->property(gadget->indexOfProperty("source"));
        const QMetaProperty color = gadget->property(gadget->indexOfProperty("color"));
        const QColor tint = color.readOnGadget(icon.constData()).value<QColor>();
        // An icon counts only with a source to draw and a tint that isn't fully transparent;
        // otherwise the label's colour is the one that shows.
        if (!source.readOnGadget(icon.constData()).toUrl().isEmpty() && tint.alpha() > 0)
            return tint;
    }
    return colorOf(control->property("contentItem").value<QObject*>(), "color");
}

// The colour below a control: its own background, then those of the items that hold it, down
// to the first opaque one, laid over each other.
QColor surfaceBelow(const QQuickItem* control) {
    // Ordered from the bottom up: the walk goes from the control outwards, and each colour found
    // is put in front of the earlier ones.
    QList<QColor> layers;
    for (const QQuickItem* item = control; item; item = item->parentItem()) {
        const auto* background = item->property("background").value<QQuickItem*>();
        // The background comes first because it is painted over the item's own fill. It is null
        // for items that have no such property, hence the check of fill below.
        for (const QQuickItem* fill : {background, item}) {
            const QColor color = colorOf(fill, "color");
            if (fill && fill->inherits("QQuickRectangle") && fill->isVisible() &&
                color.alpha() > 0) {
                layers.prepend(color);
                // An opaque fill hides whatever lies further out, so the search leaves both loops
                // here.
                if (color.alpha() == 255)
                    goto opaque;
            }
        }
    }
    // Reached only when no opaque fill was found: the window's own colour then serves as the base.
    // Either way the list holds at least one colour when takeFirst() runs.
    layers.prepend(control->window()->color());
opaque:
    QColor below = layers.takeFirst();
    // What is left runs from the lowest layer to the topmost, each mixed in by its own alpha.
    for (const QColor& layer : layers)
        below = over(layer, below, 1.0);
    return below;
}

} // namespace

// Every text role the screens use, measured against the surfaces it is drawn on, in both schemes.
class TestThemeContrast : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    // Declared after the engine so that it is destroyed before the engine that created it.
    std::unique_ptr<QObject> probe;
    // A file of its own in the temporary folder keeps the test away from a person's settings. The
    // next two members are built from this one in turn, so the order of declaration matters.
    QSettings settings{QDir::temp().filePath("tst_theme_contrast.ini"), QSettings::IniFormat};
    Preferences preferences{settings};
    InterfacePreferences interface { preferences };
    ScriptedSignInSheets sheets;

    // Stops the whole run on a misspelt name; without that, a default colour would be measured as
    // if it were the theme's.
    QColor color(QObject* probe, const char* name) {
        const QVariant value = probe->property(name);
        if (!value.isValid())
            qFatal("the probe has no colour %s", name);
        return value.value<QColor>();
    }

private slots:
    void initTestCase() {
        AppAssembly::useControlsStyle();
        SignInSheetsSingleton::setInstance(&sheets);
        InterfacePreferences::setInstance(&interface);
        // Imports are resolved when the component below loads, so the path has to be known by
        // then.
        engine.addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(&engine, QUrl::fromLocalFile(QFINDTESTDATA("ThemeProbe.qml")));
        // create() returns null when the QML has errors. A failure here keeps the other tests from
        // running, so they can rely on the probe being there.
        probe.reset(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
    }

    void textRoleIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("surface");
        // The text's own opacity (secondary text is the foreground made lighter).
        QTest::addColumn<bool>("secondary");
        // 4.5 for text, 3 for icons and large text.
        QTest::addColumn<double>("minimum");

        // Here text and surface are names of the probe's properties, not colours; they are looked
        // up once the row's scheme is set.
        struct Role {
            const char* name;
            const char* text;
            const char* surface;
            bool secondary;
            double minimum;
        };
        const Role roles[] = {
            {"toolbar title and buttons", "toolBarText", "toolBar", false, 4.5},
            {"main button title on gradient start", "textOnAccent", "gradientStart", false, 4.5},
            {"main button title on gradient end", "textOnAccent", "gradientEnd", false, 4.5},
            {"swipe action on accent", "textOnAccent", "accent", false, 4.5},
            {"accent caption on page", "accentText", "page", false, 4.5},
            {"accent link on card", "accentText", "card", false, 4.5},
            {"accent on sign-in page", "accentText", "signInPage", false, 4.5},
            {"selected tab on page", "selectedTab", "page", false, 4.5},
            {"body text on page", "foreground", "page", false, 4.5},
            {"secondary text on page", "foreground", "page", true, 4.5},
            {"secondary text on card", "foreground", "card", true, 4.5},
            {"quiet icon and chevron on page", "foreground", "page", true, 3.0},
            {"success notice on card", "success", "card", false, 4.5},
            {"error text on page", "danger", "page", false, 4.5},
            {"error mark on card", "danger", "card", false, 3.0},
        };
        // Each role gives two rows, named like "dark, error mark on card".
        for (bool dark : {false, true}) {
            for (const Role& role : roles) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", role.name)
                    << dark << QByteArray(role.text) << QByteArray(role.surface) << role.secondary
                    << role.minimum;
            }
        }
    }

    void textRoleIsReadable() {
        QFETCH(bool, dark);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, surface);
        QFETCH(bool, secondary);
        QFETCH(double, minimum);
        probe->setProperty("darkScheme", dark);
        // Proves that the switch took effect: the page must be dark exactly when the row asks for
        // it. Otherwise both rows of a role could measure the same scheme unnoticed.
        QCOMPARE(probe->property("page").value<QColor>().lightnessF() < 0.5, dark);

        const QColor background = color(probe.get(), surface.constData());
        // The mixing and the ratio both take the surface as opaque.
        QCOMPARE(background.alpha(), 255);
        const double opacity = secondary ? probe->property("secondaryOpacity").toDouble() : 1.0;
        const QColor drawn = over(color(probe.get(), text.constData()), background, opacity);
        const double ratio = contrast(drawn, background);
        // The unrounded ratio decides, so 4.497 fails against 4.5 although the message prints it
        // as 4.50.
        QVERIFY2(ratio >= minimum, qPrintable(QString("%1 on %2: %3:1, needs %4:1")
                                                  .arg(drawn.name(), background.name())
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(minimum)));
    }

    // Controls measured where the screens draw them: the label or symbol against what lies
    // below it, and the lines of the keyboard's focus ring against the same.
    void controlIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("minimum");
        // The control field holds the object name that the test searches for in the loaded window.
        struct Control {
            const char* name;
            const char* screen;
            const char* control;
            double minimum;
        };
        const Control controls[] = {
            // The top bar's symbols are its text buttons; drawn in thin strokes, they ask the
            // contrast of text.
            {"Meets \"+\" on the top bar", "meetings/MeetingsView.qml", "meetings.create", 4.5},
            {"Home bell on the top bar", "home/HomeView.qml", "home.notifications", 4.5},
            {"Accept", "meetings/MeetingDetailView.qml", "meeting.accept", 4.5},
            {"Decline", "meetings/MeetingDetailView.qml", "meeting.decline", 4.5},
        };
        // All rows pass the same meetingID, which has to match the id of the meeting that the test
        // puts in its fixture.
        for (bool dark : {false, true}) {
            for (const Control& c : controls) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", c.name)
                    << dark << QString(c.screen) << QVariantMap{{"meetingID", "m1"}}
                    << QString(c.control) << c.minimum;
            }
        }
    }

    void controlIsReadable() {
        QFETCH(bool, dark);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, control);
        QFETCH(double, minimum);
        // Declared before the engine and the window so that it outlives both; the singletons set
        // below point into it.
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1", "Phở", "2025-03-07", "19:30", "planning");
        meeting["members"] = QJsonArray{memberJson("u1", "pending")};
        f.setMeetings({meeting});
        f.load();
        StoreSingleton::setInstance(f.store.get());
        DesktopNewsSingleton::setInstance(&f.desktopNews());
        // A new engine for each row, since QML singletons are kept per engine and the store behind
        // them changes with the fixture.
        QQmlEngine screens;
        screens.addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(&screens,
                                QUrl::fromLocalFile(QFINDTESTDATA("InteractionHost.qml")));
        // The initial properties are set before the host finishes its creation, so it starts with
        // the right screen and scheme. The cast gives null if creation failed or the root is no
        // window.
        std::unique_ptr<QQuickWindow> window(
            qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
                {{"screen", QUrl("qrc:/qt/qml/Rondevo/" + screen)},
                 {"screenProperties", properties},
                 {"dark", dark}})));
        QVERIFY2(window, qPrintable(component.errorString()));
        QQuickItem* item = nullptr;
        // Looks again until the control exists and is visible, as a screen may still be loading;
        // the assignment keeps the last find for the code below.
        QTRY_VERIFY((item = window->findChild<QQuickItem*>(control)) && item->isVisible());

        // Read before the control gets the focus, so a focused look doesn't enter this
        // measurement.
        const QColor below = surfaceBelow(item);
        const QColor drawn = over(foregroundOf(item), below, item->opacity());
        const double ratio = contrast(drawn, below);
        QVERIFY2(ratio >= minimum, qPrintable(QString("%1 on %2: %3:1, needs %4:1")
                                                  .arg(drawn.name(), below.name())
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(minimum)));
        // One of the ring's two lines stands out by 3:1.
        item->forceActiveFocus(Qt::TabFocusReason);
        auto* ring = window->findChild<QQuickItem*>("host.focusRing");
        QVERIFY(ring);
        // The focus was given with the Tab reason, which marks it as coming from the keyboard; the
        // ring may follow a moment later.
        QTRY_VERIFY(ring->isVisible());
        // Starts below 1, the lowest ratio there is, so a ring without lines fails.
        double best = 0;
        for (QQuickItem* line : ring->childItems())
            best = std::max(
                best,
                contrast(colorOf(line->property("border").value<QObject*>(), "color"), below));
        QVERIFY2(best >= 3.0, qPrintable(QString("the focus ring: %1:1").arg(best, 0, 'f', 2)));
    }
};

// Creates the GUI application ahead of the test object, whose engine and windows need it.
QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
