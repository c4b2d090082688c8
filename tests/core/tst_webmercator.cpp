/*
 * Checks the map arithmetic: geographic points to the unit square and back, tile numbers, regions
 * in metres, the zoom that fits a region into a view, and the scale bar. In the unit square x
 * grows eastwards and y southwards, each from 0 to 1. The region tests chain the functions as
 * regionAround, zoomToFit, visibleRegion and metresPerPixel, so an error in one breaks the
 * agreement with the others. Expected values are mostly worked out from degrees and metres rather
 * than taken from another call.
 */
#include "map/WebMercator.h"

#include <QtTest>

#include <cmath>

using namespace rondevo;
using namespace rondevo::mercator;

namespace {

// The centre of the demo city, where every map screen starts.
const GeoPoint cityCentre{10.7769, 106.7009};

// The tolerance is absolute and inclusive, so callers scale it themselves where values vary in
// size. A NaN makes the comparison false and fails the test.
bool near(double actual, double expected, double tolerance) {
    return std::fabs(actual - expected) <= tolerance;
}

} // namespace

class TstWebMercator : public QObject {
    Q_OBJECT

private slots:
    // At zoom z there are 2^z columns and rows. For the city at z 15, x is (106.7009 + 180) / 360
    // * 32768 = 26096.15, hence column 26096. Four levels deeper, 417538 / 16 rounds down to the
    // same column.
    void tiles_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("z");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("whole world") << 10.0 << 106.0 << 0 << 0 << 0;
        QTest::newRow("north-east of 0,0") << 0.0001 << 0.0001 << 1 << 1 << 0;
        QTest::newRow("south-west of 0,0") << -0.0001 << -0.0001 << 1 << 0 << 1;
        QTest::newRow("Berlin") << 52.52 << 13.405 << 10 << 550 << 335;
        QTest::newRow("Sydney") << -33.8688 << 151.2093 << 12 << 3768 << 2457;
        QTest::newRow("city z15") << 10.7769 << 106.7009 << 15 << 26096 << 15397;
        QTest::newRow("city z19") << 10.7769 << 106.7009 << 19 << 417538 << 246355;
        // Latitude 89.9 lies outside the square, at y of about -0.62, which would be row -5 at
        // zoom 3; it has to be held at row 0.
        QTest::newRow("beyond the top edge") << 89.9 << -180.0 << 3 << 0 << 0;
        // Latitude -85.1 is just past the bottom edge and would give row 4, while zoom 2 ends at
        // row 3. The longitude needs no correction: 179.9999 already falls in column 3.
        QTest::newRow("east edge wraps to the last column") << -85.1 << 179.9999 << 2 << 3 << 3;
    }
    void tiles() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, z);
        QFETCH(int, x);
        QFETCH(int, y);
        const TileId tile = tileAt({lat, lng}, z);
        QCOMPARE(tile.z, z);
        QCOMPARE(tile.x, x);
        QCOMPARE(tile.y, y);
    }

    void projectionRoundTrips_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::newRow("city") << 10.7769 << 106.7009;
        QTest::newRow("south") << -41.29 << 174.78;
        QTest::newRow("west of Greenwich") << 51.4 << -0.3;
        // 85.0 is still inside the square. A latitude beyond maxLatitude could not make the round
        // trip, because it is held at the edge.
        QTest::newRow("near the edge") << 85.0 << -179.99;
    }
    void projectionRoundTrips() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        const GeoPoint back = unproject(project({lat, lng}));
        QVERIFY2(near(back.lat, lat, 1e-9) && near(back.lng, lng, 1e-9),
                 qPrintable(QString("%1,%2").arg(back.lat).arg(back.lng)));
    }

    // x = 1.25 is 270 degrees, which wraps to -90, and x = -0.25 is -270, which wraps to 90. y
    // does not wrap: -3 stops at maxLatitude.
    void unprojectWrapsLongitudes() {
        QVERIFY(near(unproject({1.25, 0.5}).lng, -90, 1e-9));
        QVERIFY(near(unproject({-0.25, 0.5}).lng, 90, 1e-9));
        QVERIFY(near(unproject({0.5, -3}).lat, maxLatitude, 1e-9));
    }

    // A region in metres turns into degrees the way the distance formula measures them, so a
    // 3000 m region holds a place 1499 m north of its centre and not one 1501 m north.
    void regionInMetres() {
        const PlaceViewport region = regionAround(cityCentre, 3000, 3000);
        QVERIFY(near(region.latitudeDelta, 3000 / 111320.0, 1e-12));
        // A degree of longitude shrinks with the cosine of the latitude, so the same 3000 m need
        // more degrees: about 0.02743 east-west against 0.02695 north-south.
        QVERIFY(near(region.longitudeDelta,
                     3000 / (111320.0 * std::cos(cityCentre.lat * geo::pi / 180)), 1e-12));
        QVERIFY(region.contains({cityCentre.lat + 1499 / 111320.0, cityCentre.lng}));
        QVERIFY(!region.contains({cityCentre.lat + 1501 / 111320.0, cityCentre.lng}));
        // 0.99 of the half width stays clear of the edge, where rounding could decide the result.
        QVERIFY(
            region.contains({cityCentre.lat, cityCentre.lng + 0.99 * region.longitudeDelta / 2}));
    }

    // Whatever the view's aspect, the region asked for is all visible, and it touches the view's
    // edges in the tighter direction.
    void regionFitsEveryAspect_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("northSouth");
        QTest::addColumn<double>("eastWest");
        QTest::newRow("tall phone, square region") << 360.0 << 640.0 << 3000.0 << 3000.0;
        QTest::newRow("wide window, square region") << 1280.0 << 480.0 << 3000.0 << 3000.0;
        QTest::newRow("square view, tall region") << 500.0 << 500.0 << 4000.0 << 1000.0;
        QTest::newRow("midpoint circle") << 360.0 << 420.0 << 1000.0 << 1000.0;
        QTest::newRow("a whole district") << 800.0 << 600.0 << 40000.0 << 40000.0;
    }
    void regionFitsEveryAspect() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, northSouth);
        QFETCH(double, eastWest);
        const PlaceViewport asked = regionAround(cityCentre, northSouth, eastWest);
        // The smaller of the two possible zooms has to win. In a 360 x 640 view, 3000 m across 360
        // pixels give about 8.33 m per pixel, so the height shows some 5333 m. Fitting the height
        // instead would cut off the sides.
        const double zoom = zoomToFit(asked, width, height);
        const PlaceViewport shown = visibleRegion(cityCentre, zoom, width, height);
        QCOMPARE(shown.center, cityCentre);
        // The slack of one part in 10^9 absorbs rounding in the direction that fits exactly.
        QVERIFY(shown.latitudeDelta >= asked.latitudeDelta * (1 - 1e-9));
        QVERIFY(shown.longitudeDelta >= asked.longitudeDelta * (1 - 1e-9));
        const bool fitsHeight =
            near(shown.latitudeDelta, asked.latitudeDelta, 1e-6 * asked.latitudeDelta);
        const bool fitsWidth =
            near(shown.longitudeDelta, asked.longitudeDelta, 1e-6 * asked.longitudeDelta);
        QVERIFY2(fitsHeight || fitsWidth,
                 qPrintable(
                     QString("shown %1 x %2").arg(shown.latitudeDelta).arg(shown.longitudeDelta)));
        // The ground distance across the view agrees with the scale the bar shows.
        const double across = metresPerPixel(cityCentre.lat, zoom) * (fitsWidth ? width : height);
        // The scale holds at the centre's latitude and Mercator's scale changes with latitude, so
        // 1 % is allowed: 400 m for the 40 km district.
        QVERIFY2(
            near(across, fitsWidth ? eastWest : northSouth, 0.01 * std::max(eastWest, northSouth)),
            qPrintable(QString::number(across)));
    }

    void zoomIsClamped() {
        QCOMPARE(zoomToFit(regionAround(cityCentre, 1, 1), 400, 400), double(maxZoom));
        QCOMPARE(zoomToFit({cityCentre, 170, 360}, 100, 100), double(minZoom));
        // A view without width fits no region at any zoom, so the lowest zoom is returned instead
        // of an infinite or undefined one.
        QCOMPARE(zoomToFit(regionAround(cityCentre, 3000, 3000), 0, 400), double(minZoom));
    }

    // The demo city lies far from the 180° meridian: its longitudes never wrap, so the
    // viewport's longitude test and the projection agree on what is in view.
    void cityIsAntimeridianFree() {
        const PlaceViewport region = visibleRegion(cityCentre, 11, 1280, 800);
        QVERIFY(region.center.lng - region.longitudeDelta / 2 > -180);
        QVERIFY(region.center.lng + region.longitudeDelta / 2 < 180);
        const double west = region.center.lng - region.longitudeDelta / 2;
        // Longitude depends on x alone, so 0.5 serves as an arbitrary y. Had the west edge crossed
        // the meridian, it would come back 360 degrees off.
        QVERIFY(near(unproject({project({region.center.lat, west}).x, 0.5}).lng, west, 1e-9));
    }

    // The bar takes the longest round length that fits. 70 m per pixel over 100 pixels is 7000 m,
    // so 5000 m is chosen and drawn about 71.4 pixels long. A length that fills the limit exactly
    // still counts: 20 * 100 gives 2000 m at 100 pixels.
    void scaleBars_data() {
        QTest::addColumn<double>("metresPerPixel");
        QTest::addColumn<double>("maxPixels");
        QTest::addColumn<double>("metres");
        QTest::newRow("5 km") << 70.0 << 100.0 << 5000.0;
        QTest::newRow("exactly 2 km") << 20.0 << 100.0 << 2000.0;
        QTest::newRow("1 km") << 15.0 << 100.0 << 1000.0;
        QTest::newRow("200 m") << 2.5 << 100.0 << 200.0;
        QTest::newRow("close up") << 0.3 << 100.0 << 20.0;
        QTest::newRow("no scale") << 0.0 << 100.0 << 0.0;
    }
    void scaleBars() {
        QFETCH(double, metresPerPixel);
        QFETCH(double, maxPixels);
        QFETCH(double, metres);
        const ScaleBar bar = scaleBar(metresPerPixel, maxPixels);
        QCOMPARE(bar.metres, metres);
        QVERIFY(bar.pixels <= maxPixels);
        // Without a scale both lengths are 0 and there is no ratio to check. Otherwise the drawn
        // pixels must stand for the labelled distance, so the bar is shortened to the round number
        // and not just relabelled.
        if (metres > 0)
            QVERIFY(near(bar.pixels * metresPerPixel, metres, 1e-9 * metres));
    }
};

QTEST_APPLESS_MAIN(TstWebMercator)
#include "tst_webmercator.moc"
