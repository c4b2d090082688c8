#include "shell/AppAssembly.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtTest>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;

namespace {

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG 2.1 contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` drawn at `opacity` (times its own alpha) over an opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom, double opacity) {
    const double a = top.alphaF() * opacity;
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace

// Every text role the screens use, measured against the surfaces it is drawn on, in both schemes.
class TestThemeContrast : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QObject> probe;

    QColor color(QObject* probe, const char* name) {
        const QVariant value = probe->property(name);
        if (!value.isValid())
            qFatal("the probe has no colour %s", name);
        return value.value<QColor>();
    }

private slots:
    void initTestCase() {
        engine.addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(&engine, QUrl::fromLocalFile(QFINDTESTDATA("ThemeProbe.qml")));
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
        QCOMPARE(probe->property("page").value<QColor>().lightnessF() < 0.5, dark);

        const QColor background = color(probe.get(), surface.constData());
        QCOMPARE(background.alpha(), 255);
        const double opacity = secondary ? probe->property("secondaryOpacity").toDouble() : 1.0;
        const QColor drawn = over(color(probe.get(), text.constData()), background, opacity);
        const double ratio = contrast(drawn, background);
        QVERIFY2(ratio >= minimum, qPrintable(QString("%1 on %2: %3:1, needs %4:1")
                                                  .arg(drawn.name(), background.name())
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(minimum)));
    }
};

QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
