#include "map/MapAnnotation.h"
#include "map/MapCanvas.h"
#include "shell/AppAssembly.h"
#include "support/ScriptedHttpsServer.h"
#include "time/ManualClock.h"
#include "time/SystemClock.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The land of the standard tile style: what lies under the controls almost everywhere.
const QColor lightTile(0xF2, 0xEF, 0xE9);

constexpr double cityLat = 10.7769;
constexpr double cityLng = 106.7009;

// The real map item in a window, with a pin holding a button, on no tile service at all: what
// a machine without network shows.
const char* const scene = R"(
import QtQuick
import QtQuick.Controls.Material
import Rondevo
Window {
    width: 360; height: 480
    visible: true
    property int pinClicks: 0
    property bool dark: false
    Material.theme: dark ? Material.Dark : Material.Light
    MapSurface {
        id: map
        objectName: "map"
        anchors.fill: parent
        animationDuration: 0
        settleDelay: 10
        MapAnnotation {
            objectName: "pin"
            latitude: 10.7769; longitude: 106.7009
            width: 28; height: 36
            MouseArea { anchors.fill: parent; onClicked: pinClicks++ }
        }
        MapMarker {
            objectName: "marker"
            latitude: 10.78; longitude: 106.70
            title: "Linh"
        }
        // Two members at one spot, each with a name over the pin.
        MapAnnotation {
            objectName: "named0"
            latitude: 10.7740; longitude: 106.6990
            width: 40; height: 50
            labelHeight: 14
        }
        MapAnnotation {
            objectName: "named1"
            latitude: 10.7740; longitude: 106.6990
            width: 40; height: 50
            labelHeight: 14
        }
        MapAnnotation {
            objectName: "circle"
            latitude: 10.7769; longitude: 106.7009
            anchor: MapAnnotation.Center
            radiusMetres: 500
        }
    }
}
)";

} // namespace

class TstMapSurface : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> view;
    MapCanvas* map = nullptr;

    void wheel(QPointF at, int angle) {
        QWheelEvent event(at, view->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(view.get(), &event);
    }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(view.get(), from + (to - from) * i / steps, 5);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to, 5);
    }

private slots:
    void initTestCase() {
        AppAssembly::useControlsStyle();
        test::ScriptedHttpsServer::trustTestCa();
    }

    void init() {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(AppAssembly::moduleImportPath());
        QQmlComponent component(engine.get());
        component.setData(scene, QUrl());
        view.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(view, qPrintable(component.errorString()));
        map = view->findChild<MapCanvas*>("map");
        QVERIFY(map);
        map->setTiles(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        map->setRegion(cityLat, cityLng, 3000, 3000, false);
    }
    void cleanup() {
        view.reset();
        engine.reset();
    }

    // A region in metres shows at least that much ground; the report is what is visible, and a
    // programmatic move ends a movement without counting as the user's.
    void regionIsAtLeastWhatWasAsked() {
        QSignalSpy ended(map, &MapCanvas::movementEnded);
        QSignalSpy user(map, &MapCanvas::userMoved);
        map->setRegion(cityLat, cityLng, 1000, 1000, false);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(user.count(), 0);
        QVERIFY(std::abs(map->latitude() - cityLat) < 1e-9);
        QVERIFY(std::abs(map->longitude() - cityLng) < 1e-9);
        QVERIFY(map->latitudeDelta() >= 1000 / 111320.0 * (1 - 1e-9));
        QVERIFY(map->longitudeDelta() >=
                1000 / (111320.0 * std::cos(cityLat * M_PI / 180)) * (1 - 1e-9));
        // Tall view: the width is what fits exactly, the height shows more.
        QVERIFY(map->latitudeDelta() > 1.2 * 1000 / 111320.0);
        // The circle is 1000 m across on the ground, which is the view's width.
        auto* circle = map->findChild<MapAnnotation*>("circle");
        QVERIFY(std::abs(circle->width() - map->width()) < 1.5);
        QCOMPARE(circle->x() + circle->width() / 2, map->width() / 2);
    }

    void draggingMovesTheMapAndIsTheUsers() {
        QSignalSpy ended(map, &MapCanvas::movementEnded);
        QSignalSpy user(map, &MapCanvas::userMoved);
        const double lngBefore = map->longitude();
        const double latBefore = map->latitude();
        drag({250, 300}, {100, 200}); // pull the map left and up: the view moves east and south
        QCOMPARE(user.count(), 1);
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(map->longitude() > lngBefore);
        QVERIFY(map->latitude() < latBefore);
        // The pin stays on its coordinate, anchored at its bottom centre.
        auto* pin = map->findChild<MapAnnotation*>("pin");
        const QPointF tip = map->pointOf(cityLat, cityLng);
        QCOMPARE(pin->x() + pin->width() / 2, tip.x());
        QCOMPARE(pin->y() + pin->height(), tip.y());
        QVERIFY(std::abs(tip.x() - (180 - 150)) < 1.5 && std::abs(tip.y() - (240 - 100)) < 1.5);
    }

    // Pins take clicks, but a drag that starts on a pin moves the map instead of clicking it.
    void aDragFromAPinMovesTheMap() {
        QSignalSpy user(map, &MapCanvas::userMoved);
        const QPoint onPin(180, 240 - 12);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, onPin);
        QCOMPARE(view->property("pinClicks").toInt(), 1);
        QCOMPARE(user.count(), 0);
        const double lngBefore = map->longitude();
        drag(onPin, onPin + QPoint(-120, 0));
        QCOMPARE(user.count(), 1);
        QVERIFY(map->longitude() > lngBefore);
        QCOMPARE(view->property("pinClicks").toInt(), 1);
    }

    // A wheel burst zooms about the pointer (the ground under it stays put) and ends as one
    // movement once the wheel pauses.
    void wheelZoomsAboutThePointer() {
        QSignalSpy ended(map, &MapCanvas::movementEnded);
        QSignalSpy user(map, &MapCanvas::userMoved);
        const double zoomBefore = map->zoom();
        const QPointF at(80, 120);
        const QPointF groundBefore = map->pointOf(cityLat, cityLng);
        wheel(at, 120);
        wheel(at, 120);
        wheel(at, 120);
        QCOMPARE(user.count(), 1);
        QCOMPARE(ended.count(), 0);
        QVERIFY(std::abs(map->zoom() - (zoomBefore + 1.5)) < 1e-9);
        // The city centre was (180, 240) - at - away from the pointer; now 2^1.5 times as far.
        const QPointF groundAfter = map->pointOf(cityLat, cityLng);
        const QPointF expected = at + (groundBefore - at) * std::exp2(1.5);
        QVERIFY(std::abs(groundAfter.x() - expected.x()) < 0.01);
        QVERIFY(std::abs(groundAfter.y() - expected.y()) < 0.01);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(user.count(), 1);
    }

    void buttonsAndKeysZoomByOneLevel() {
        QSignalSpy ended(map, &MapCanvas::movementEnded);
        QSignalSpy user(map, &MapCanvas::userMoved);
        const double before = std::round(map->zoom());
        auto* zoomIn = map->findChild<QQuickItem*>("map.zoomIn");
        QVERIFY(zoomIn);
        const QPointF centre = zoomIn->mapToScene({zoomIn->width() / 2, zoomIn->height() / 2});
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(map->zoom(), before + 1);
        QCOMPARE(user.count(), 1);
        map->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Minus);
        QTest::keyClick(view.get(), Qt::Key_Minus);
        QTRY_COMPARE(ended.count(), 3);
        QCOMPARE(map->zoom(), before - 1);
    }

    // An animated programmatic move reports its end once, at the target, and never as the
    // user's; a drag in the middle of it takes over.
    void animatedRegionEndsOnce() {
        map->setProperty("animationDuration", 120);
        QSignalSpy ended(map, &MapCanvas::movementEnded);
        QSignalSpy user(map, &MapCanvas::userMoved);
        map->setRegion(10.80, 106.72, 3000, 3000);
        QVERIFY(map->moving());
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(user.count(), 0);
        QVERIFY(std::abs(map->latitude() - 10.80) < 1e-9);
        QVERIFY(!map->moving());

        map->setRegion(cityLat, cityLng, 3000, 3000);
        drag({200, 200}, {100, 200});
        QCOMPARE(user.count(), 1);
        QTRY_COMPARE(ended.count(), 2); // the interrupted animation reported no end of its own
        QVERIFY(std::abs(map->latitude() - cityLat) > 1e-4);
    }

    // The map names the tiles it shows, those at hand too, so the fetcher keeps exactly those;
    // hidden, or given another fetcher, it leaves them to be evicted.
    void aMapHoldsOnlyTheTilesItShows() {
        test::ScriptedHttpsServer server;
        server.setFallback([](const test::RecordedRequest&) {
            QImage image(256, 256, QImage::Format_RGB32);
            image.fill(Qt::green);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return test::ScriptedReply{200, png, "image/png"};
        });
        TileFetcher::Settings settings;
        settings.urlTemplate = server.baseUrl("/tiles/").toString() + "{z}/{x}/{y}.png";
        settings.spareBytes = 0;
        TileFetcher tiles(settings, SystemClock::shared());
        map->setTiles(&tiles);
        map->polish();
        QTRY_VERIFY(tiles.bytesHeld() > 0 && tiles.downloading() == 0);
        const qint64 shown = tiles.bytesHeld();
        map->update();
        map->polish();
        view->grabWindow(); // a frame drawn, polish included, changes nothing
        QCOMPARE(tiles.bytesHeld(), shown);

        map->setVisible(false);
        QTRY_COMPARE(tiles.bytesHeld(), 0);
        map->setVisible(true);
        QTRY_COMPARE(tiles.bytesHeld(), shown);
        map->setTiles(nullptr);
        QCOMPARE(tiles.bytesHeld(), 0);
    }

    // The map asks for tiles at the screen's pixel density (the next zoom level at two device
    // pixels per pixel) and draws them one tile pixel to one device pixel: a tile of one-pixel
    // checks stays a checkerboard on the screen, not a pattern of 2 × 2 blocks. The suite runs
    // this at QT_SCALE_FACTOR=2 as well.
    void tilesFollowThePixelRatio() {
        test::ScriptedHttpsServer server;
        server.setFallback([](const test::RecordedRequest&) {
            QImage image(256, 256, QImage::Format_RGB32);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    image.setPixel(x, y, (x + y) % 2 ? 0xFF000000 : 0xFFFFFFFF);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return test::ScriptedReply{200, png, "image/png"};
        });
        TileFetcher::Settings settings;
        settings.urlTemplate = server.baseUrl("/tiles/").toString() + "{z}/{x}/{y}.png";
        settings.parallel = 8;
        ManualClock clock(Instant{std::chrono::seconds(1798848000)});
        TileFetcher tiles(settings, clock);
        map->setTiles(&tiles);
        map->zoomIn(); // onto a whole zoom level
        const double ratio = view->effectiveDevicePixelRatio();
        const int level = int(std::round(map->zoom() + std::log2(ratio)));
        const QList<mercator::TileId> shown = map->shownTiles();
        QVERIFY(!shown.isEmpty());
        for (const mercator::TileId& tile : shown)
            QCOMPARE(tile.z, level);
        map->polish();
        QTRY_VERIFY(std::all_of(shown.begin(), shown.end(), [&](const mercator::TileId& tile) {
            return !tiles.tile(tile).isNull();
        }));

        const QImage frame = view->grabWindow();
        QCOMPARE(frame.width(), int(std::round(view->width() * ratio)));
        // A stretch of ground away from the marker and the controls.
        const int y = int(std::round(60 * ratio));
        int alternations = 0;
        const int from = int(std::round(20 * ratio));
        const int to = int(std::round(120 * ratio));
        for (int x = from; x < to; ++x)
            alternations += frame.pixelColor(x, y) != frame.pixelColor(x + 1, y);
        QCOMPARE(alternations, to - from);
        map->setTiles(nullptr);
    }

    // The + and − keep an opaque face in either theme, and the scale reads on the light tiles.
    void controlsStayReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void controlsStayReadable() {
        QFETCH(bool, dark);
        view->setProperty("dark", dark);
        for (const char* name : {"map.zoomIn", "map.zoomOut"}) {
            auto* button = map->findChild<QQuickItem*>(name);
            QVERIFY(button);
            const auto* face = button->property("background").value<QQuickItem*>();
            QVERIFY(face);
            const QColor colour = face->property("color").value<QColor>();
            QCOMPARE(colour.alphaF(), 1.0);
        }
        for (const char* name : {"map.scaleLabel", "map.scaleBar"}) {
            auto* part = map->findChild<QQuickItem*>(name);
            QVERIFY(part);
            const QColor colour = part->property("color").value<QColor>();
            QVERIFY2(contrast(colour, lightTile) >= 4.5, name);
        }
    }

    // The north indicator never covers zoom-in, however short the map (a phone-sized window
    // leaves the meeting map 328 pixels).
    void northClearsTheZoomButtons_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("tall") << 780;
        QTest::newRow("the places map with a card") << 350;
        QTest::newRow("the meeting map at 360 x 780") << 328;
        QTest::newRow("the shortest meeting map") << 260;
    }
    void northClearsTheZoomButtons() {
        QFETCH(int, height);
        view->resize(360, height);
        QTRY_COMPARE(int(map->height()), height);
        auto* north = map->findChild<QQuickItem*>("map.north");
        auto* zoomIn = map->findChild<QQuickItem*>("map.zoomIn");
        QVERIFY(north && zoomIn);
        const QRectF northRect = north->mapRectToScene(north->boundingRect());
        const QRectF zoomRect = zoomIn->mapRectToScene(zoomIn->boundingRect());
        QVERIFY2(
            !northRect.intersects(zoomRect),
            qPrintable(
                QString("north %1, zoom-in from %2").arg(northRect.bottom()).arg(zoomRect.top())));
    }

    // Names over markers that stand together rise above each other instead of overprinting.
    void namesDoNotOverprint() {
        auto* first = map->findChild<MapAnnotation*>("named0");
        auto* second = map->findChild<MapAnnotation*>("named1");
        QVERIFY(first && second);
        QCOMPARE(first->position(), second->position());
        QCOMPARE(first->labelShift(), 0.0);
        QVERIFY(second->labelShift() >= second->labelHeight());
        // The first hidden, or the two apart again, the name sits on its pin.
        first->setVisible(false);
        QCOMPARE(second->labelShift(), 0.0);
        first->setVisible(true);
        QVERIFY(second->labelShift() >= second->labelHeight());
        second->setLatitude(10.7900);
        QCOMPARE(second->labelShift(), 0.0);
    }

    // Before the map has a size, a region waits for one instead of fitting a 0 × 0 view.
    void regionWaitsForASize() {
        MapCanvas canvas;
        canvas.setTiles(nullptr);
        QSignalSpy ended(&canvas, &MapCanvas::movementEnded);
        canvas.setRegion(cityLat, cityLng, 3000, 3000);
        QCOMPARE(ended.count(), 0);
        canvas.setSize({400, 400});
        QCOMPARE(ended.count(), 1);
        QVERIFY(std::abs(canvas.longitudeDelta() -
                         3000 / (111320.0 * std::cos(cityLat * M_PI / 180))) < 1e-9);
    }
};

QTEST_MAIN(TstMapSurface)
#include "tst_mapsurface.moc"
