#include "map/MapCamera.h"

#include <QtTest>

#include <cmath>

using namespace rondevo;
using namespace rondevo::mercator;

namespace {

const GeoPoint cityCentre{10.7769, 106.7009};

MapCamera cameraAt(GeoPoint centre, double zoom, double width = 360, double height = 480) {
    MapCamera camera;
    camera.setViewSize(width, height);
    camera.setPose({project(centre), zoom});
    return camera;
}

} // namespace

// The map's camera without the map item: poses, projection onto the view and the tiles that
// cover it.
class TstMapCamera : public QObject {
    Q_OBJECT

private slots:
    // Zooming about a point keeps the ground under it, wherever the point is.
    void zoomKeepsTheGroundUnderThePoint_data() {
        QTest::addColumn<double>("levels");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("in about the middle") << 1.0 << 180.0 << 240.0;
        QTest::newRow("in about a corner") << 1.5 << 10.0 << 470.0;
        QTest::newRow("out about the top") << -2.0 << 200.0 << 0.0;
        QTest::newRow("a wheel notch") << 0.5 << 80.0 << 120.0;
    }
    void zoomKeepsTheGroundUnderThePoint() {
        QFETCH(double, levels);
        QFETCH(double, x);
        QFETCH(double, y);
        MapCamera camera = cameraAt(cityCentre, 14);
        const WorldPoint ground = camera.worldAt({x, y});
        camera.setPose(camera.zoomedAbout(levels, {x, y}));
        QCOMPARE(camera.pose().zoom, 14 + levels);
        const ViewPoint after = camera.pointAt(ground);
        QVERIFY(std::abs(after.x - x) < 1e-6);
        QVERIFY(std::abs(after.y - y) < 1e-6);
    }

    // Poses stay within the world: zoom in range, longitudes wrapped, and no view beyond the
    // top or bottom edge when the world is taller than the view.
    void posesAreClamped_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("expectedX");
        QTest::addColumn<double>("expectedY");
        QTest::addColumn<double>("expectedZoom");
        // At zoom 2 the world is 1024 px: half the 480 px view is 0.234375 of it.
        QTest::newRow("inside") << 0.25 << 0.5 << 2.0 << 0.25 << 0.5 << 2.0;
        QTest::newRow("east of the world wraps") << 1.25 << 0.5 << 2.0 << 0.25 << 0.5 << 2.0;
        QTest::newRow("west of the world wraps") << -0.25 << 0.5 << 2.0 << 0.75 << 0.5 << 2.0;
        QTest::newRow("over the top edge") << 0.5 << 0.1 << 2.0 << 0.5 << 0.234375 << 2.0;
        QTest::newRow("under the bottom edge") << 0.5 << 0.95 << 2.0 << 0.5 << 0.765625 << 2.0;
        QTest::newRow("world shorter than the view: centred")
            << 0.5 << 0.1 << 0.0 << 0.5 << 0.5 << 0.0;
        QTest::newRow("too far in") << 0.5 << 0.5 << 25.0 << 0.5 << 0.5 << double(maxZoom);
        QTest::newRow("too far out") << 0.5 << 0.5 << -3.0 << 0.5 << 0.5 << double(minZoom);
    }
    void posesAreClamped() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, zoom);
        QFETCH(double, expectedX);
        QFETCH(double, expectedY);
        QFETCH(double, expectedZoom);
        MapCamera camera;
        camera.setViewSize(360, 480);
        const CameraPose pose = camera.clamped({{x, y}, zoom});
        QCOMPARE(pose.centre.x, expectedX);
        QCOMPARE(pose.centre.y, expectedY);
        QCOMPARE(pose.zoom, expectedZoom);
    }

    // An animation goes the short way round the world.
    void betweenTakesTheShortWay() {
        const CameraPose from{{0.95, 0.4}, 10};
        const CameraPose to{{0.05, 0.6}, 12};
        const CameraPose half = MapCamera::between(from, to, 0.5);
        QVERIFY(std::abs(half.centre.x - 1.0) < 1e-12);
        QVERIFY(std::abs(half.centre.y - 0.5) < 1e-12);
        QCOMPARE(half.zoom, 11.0);
    }

    void fittingShowsAtLeastTheRegion_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("tall view") << 360.0 << 640.0;
        QTest::newRow("wide view") << 800.0 << 300.0;
    }
    void fittingShowsAtLeastTheRegion() {
        QFETCH(double, width);
        QFETCH(double, height);
        MapCamera camera;
        camera.setViewSize(width, height);
        const PlaceViewport region = regionAround(cityCentre, 2000, 2000);
        camera.setPose(camera.fitting(region));
        const PlaceViewport shown = camera.visible();
        QVERIFY(shown.latitudeDelta >= region.latitudeDelta * (1 - 1e-9));
        QVERIFY(shown.longitudeDelta >= region.longitudeDelta * (1 - 1e-9));
        QVERIFY(std::abs(camera.centre().lat - cityCentre.lat) < 1e-9);
    }

    // The tiles cover the whole view, the middle first; on a screen of two device pixels per
    // pixel they come from the next zoom level at half the size, one tile pixel to one device
    // pixel.
    void tilesCoverTheViewForItsPixelRatio_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("z");
        QTest::addColumn<double>("side");
        QTest::newRow("1x, whole level") << 14.0 << 1.0 << 14 << 256.0;
        QTest::newRow("1x, between levels") << 14.3 << 1.0 << 14 << 256 * std::exp2(0.3);
        QTest::newRow("2x, whole level") << 14.0 << 2.0 << 15 << 128.0;
        QTest::newRow("2x, rounds to the nearest level")
            << 14.6 << 2.0 << 16 << 64 * std::exp2(0.6);
        QTest::newRow("1.5x") << 14.0 << 1.5 << 15 << 128.0;
        QTest::newRow("2x at the finest level") << 19.0 << 2.0 << 19 << 256.0;
    }
    void tilesCoverTheViewForItsPixelRatio() {
        QFETCH(double, zoom);
        QFETCH(double, ratio);
        QFETCH(int, z);
        QFETCH(double, side);
        const MapCamera camera = cameraAt(cityCentre, zoom);
        const std::vector<MapCamera::TileSlot> tiles = camera.tiles(ratio);
        QVERIFY(!tiles.empty());
        double covered = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles[i].id.z, z);
            QVERIFY(std::abs(tiles[i].side - side) < 1e-9);
            if (i > 0)
                QVERIFY(tiles[i - 1].distance <= tiles[i].distance);
            const double w = std::min(tiles[i].x + side, 360.0) - std::max(tiles[i].x, 0.0);
            const double h = std::min(tiles[i].y + side, 480.0) - std::max(tiles[i].y, 0.0);
            covered += std::max(0.0, w) * std::max(0.0, h);
        }
        QVERIFY(std::abs(covered - 360.0 * 480.0) < 1e-6);
        // The middle tile holds the centre.
        const TileId middle = tileAt(cityCentre, z);
        QCOMPARE(tiles.front().id.x, middle.x);
        QCOMPARE(tiles.front().id.y, middle.y);
    }

    void aViewWithoutSizeShowsNothing() {
        MapCamera camera;
        QVERIFY(camera.tiles().empty());
        QVERIFY(camera.graticule().xs.empty());
    }
};

QTEST_APPLESS_MAIN(TstMapCamera)
#include "tst_mapcamera.moc"
