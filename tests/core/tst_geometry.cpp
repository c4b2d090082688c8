/*
 * Pins down the geometry behind choosing a meeting spot: which positions are usable, the distance
 * in metres, the centre and search radius drawn from a group, and the places picked around that
 * centre. Qt Test calls a test slot once for each row its _data() twin adds, handing the values
 * over by column name and type. The expected distances follow from 111320 m per degree, with
 * longitude scaled by the cosine of the mean latitude. The small helpers build places and reduce
 * results to lists of ids.
 */
#include "geo/GeoPoint.h"
#include "geo/MeetingCenter.h"
#include "records/Meeting.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using rondevo::GeoPoint;
using rondevo::MeetingCenter;
using rondevo::Place;

using Positions = std::vector<GeoPoint>;
using Places = std::vector<Place>;

// addColumn() and QFETCH hand rows over through Qt's meta-type system, where these lines register
// the types. The macro has to stay at global scope.
Q_DECLARE_METATYPE(GeoPoint)
Q_DECLARE_METATYPE(Positions)
Q_DECLARE_METATYPE(Places)

namespace {

// NaN compares false with every number, so lat < -90 and lat > 90 are both false for it and a
// range check has to rule it out some other way.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The id text is copied, so a caller may pass the buffer of a short-lived string.
Place place(const char* id, double lat, double lng) {
    Place p;
    p.id = id;
    p.name = id;
    p.lat = lat;
    p.lng = lng;
    return p;
}

// Keeps the order of the result, so one comparison covers both which places were kept and how they
// were sorted.
QStringList ids(const Places& places) {
    QStringList out;
    for (const Place& p : places)
        out << QString::fromStdString(p.id);
    return out;
}

// The tolerance is relative above 1 and absolute below it, so an expected 0 can still be met: at
// 1113.2 the default allows about 1.1e-6, at 0 it allows 1e-9. NaN on either side fails the check.
bool near(double actual, double expected, double relative = 1e-9) {
    return std::fabs(actual - expected) <= relative * std::max(1.0, std::fabs(expected));
}

} // namespace

class TstGeometry : public QObject {
    Q_OBJECT

private slots:
    void usability_data();
    void usability();
    void distance_data();
    void distance();
    void center_data();
    void center();
    void nearby_data();
    void nearby();
    void nearbyBoundary_data();
    void nearbyBoundary();
};

void TstGeometry::usability_data() {
    QTest::addColumn<GeoPoint>("point");
    QTest::addColumn<bool>("usable");

    QTest::newRow("city") << GeoPoint{10.7769, 106.7009} << true;
    QTest::newRow("origin means unset") << GeoPoint{0, 0} << false;
    // IEEE comparison takes -0.0 as equal to 0.0, so this pair is the unset origin too.
    QTest::newRow("negative zero origin") << GeoPoint{-0.0, 0.0} << false;
    // One zero coordinate is an ordinary position; only the pair counts as unset.
    QTest::newRow("on the equator near the origin") << GeoPoint{0, 0.0001} << true;
    QTest::newRow("on the meridian near the origin") << GeoPoint{0.0001, 0} << true;
    // The limits themselves are valid. The four rows after the poles step just past them and are
    // refused.
    QTest::newRow("south pole on the antimeridian") << GeoPoint{-90, 180} << true;
    QTest::newRow("north pole, far west") << GeoPoint{90, -180} << true;
    QTest::newRow("latitude past the pole") << GeoPoint{90.5, 10} << false;
    QTest::newRow("latitude past the south pole") << GeoPoint{-90.0001, 10} << false;
    QTest::newRow("longitude past the antimeridian") << GeoPoint{10, -180.1} << false;
    QTest::newRow("longitude past 180 east") << GeoPoint{10, 180.0001} << false;
    QTest::newRow("NaN latitude") << GeoPoint{notANumber, 106} << false;
    QTest::newRow("NaN longitude") << GeoPoint{10, notANumber} << false;
    QTest::newRow("infinite latitude") << GeoPoint{infinity, 106} << false;
    QTest::newRow("negative infinite longitude") << GeoPoint{10, -infinity} << false;
}

void TstGeometry::usability() {
    QFETCH(GeoPoint, point);
    QFETCH(bool, usable);

    QCOMPARE(point.isUsable(), usable);
}

void TstGeometry::distance_data() {
    QTest::addColumn<GeoPoint>("from");
    QTest::addColumn<GeoPoint>("to");
    QTest::addColumn<double>("metres");

    QTest::newRow("same point") << GeoPoint{10.7769, 106.7009} << GeoPoint{10.7769, 106.7009}
                                << 0.0;
    QTest::newRow("0.01 degree of latitude")
        << GeoPoint{10, 106} << GeoPoint{10.01, 106} << 1113.1999999999762;
    QTest::newRow("0.01 degree of longitude on the equator")
        << GeoPoint{0, 0.01} << GeoPoint{0, 0.02} << 1113.2;
    // The cosine of 60 degrees is 0.5, which halves the 1113.2 m that the same step measures on
    // the equator.
    QTest::newRow("longitude shrinks with latitude")
        << GeoPoint{60, 10} << GeoPoint{60, 10.01} << 556.5999999999882;
    // The longitude step is scaled once, at latitude 60 between the two ends: 222640 m north and
    // 556.6 m east give 222640.696. Scaling at the starting latitude would make the result depend
    // on direction.
    QTest::newRow("scaled at the mean latitude")
        << GeoPoint{59, 0} << GeoPoint{61, 0.01} << 222640.6957489129;
    QTest::newRow("diagonal in the city")
        << GeoPoint{10.7769, 106.7009} << GeoPoint{10.7869, 106.7109} << 1560.468354906979;
    // Longitudes are subtracted as they stand, so the points are 359.8 degrees apart, not 0.2, and
    // the result is about 40051 km.
    QTest::newRow("no wrapping across the antimeridian")
        << GeoPoint{0.5, 179.9} << GeoPoint{0.5, -179.9} << 40051410.90692618;
}

void TstGeometry::distance() {
    QFETCH(GeoPoint, from);
    QFETCH(GeoPoint, to);
    QFETCH(double, metres);

    const double there = from.distance(to);
    QVERIFY2(near(there, metres), qPrintable(QString::number(there, 'g', 17)));
    // Both directions must agree exactly: selections compare distances taken either way.
    QCOMPARE(to.distance(from), there);
}

void TstGeometry::center_data() {
    QTest::addColumn<Positions>("positions");
    QTest::addColumn<bool>("present");
    QTest::addColumn<GeoPoint>("point");
    QTest::addColumn<double>("radius");

    // Without a usable position there is no centre. Point and radius are mere fillers in such
    // rows; center() returns before comparing them.
    QTest::newRow("nobody") << Positions{} << false << GeoPoint{} << 0.0;
    QTest::newRow("only unset positions")
        << Positions{{0, 0}, {0, 0}} << false << GeoPoint{} << 0.0;
    QTest::newRow("only unusable positions")
        << Positions{{notANumber, 106}, {91, 106}, {10, 181}, {0, 0}} << false << GeoPoint{} << 0.0;
    QTest::newRow("one person: their spot, smallest radius")
        << Positions{{10.7769, 106.7009}} << true << GeoPoint{10.7769, 106.7009} << 250.0;
    // The radius is 0.55 of the distance from the centre to the farthest person, held between 250
    // and 1400 m. Here both are 150 m out, which would give 82.5.
    QTest::newRow("300 m apart: radius floored")
        << Positions{{10.75, 106.7}, {10.75 + 300 / 111320.0, 106.7}} << true
        << GeoPoint{10.751347466762486, 106.7} << 250.0;
    QTest::newRow("2 km apart: radius scaled")
        << Positions{{10.75, 106.7}, {10.75 + 2000 / 111320.0, 106.7}} << true
        << GeoPoint{10.75898311174991, 106.7} << 550.0000000000686;
    // 3000 m to either side would give 1650, above the cap.
    QTest::newRow("6 km apart: radius capped")
        << Positions{{10.75, 106.7}, {10.75 + 6000 / 111320.0, 106.7}} << true
        << GeoPoint{10.77694933524973, 106.7} << 1400.0;
    // The centre is the mean of the coordinates: latitudes 10, 10.006 and 10 give 10.002. The
    // second person is farthest at about 496.3 m, and 0.55 of that is 273; the third, at about
    // 491.8 m, has no effect.
    QTest::newRow("three people, farthest sets the radius")
        << Positions{{10, 106}, {10.006, 106}, {10, 106.006}} << true << GeoPoint{10.002, 106.002}
        << 272.98345032867775;
    QTest::newRow("unusable positions ignored")
        << Positions{{10, 106}, {0, 0}, {notANumber, 106}, {10.02, 106}, {95, 106}, {10, -infinity}}
        << true << GeoPoint{10.01, 106} << 612.2599999999869;
}

void TstGeometry::center() {
    QFETCH(Positions, positions);
    QFETCH(bool, present);
    QFETCH(GeoPoint, point);
    QFETCH(double, radius);

    const std::optional<MeetingCenter> center = MeetingCenter::from(positions);
    // Compared before anything is read through the optional, which is empty in the rows that leave
    // here.
    QCOMPARE(center.has_value(), present);
    if (!present)
        return;
    QVERIFY2(near(center->point.lat, point.lat, 1e-12),
             qPrintable(QString::number(center->point.lat, 'g', 17)));
    QVERIFY2(near(center->point.lng, point.lng, 1e-12),
             qPrintable(QString::number(center->point.lng, 'g', 17)));
    QVERIFY2(near(center->radius, radius), qPrintable(QString::number(center->radius, 'g', 17)));
}

void TstGeometry::nearby_data() {
    QTest::addColumn<GeoPoint>("point");
    QTest::addColumn<double>("radius");
    QTest::addColumn<Places>("places");
    QTest::addColumn<QStringList>("expected");

    const GeoPoint city{10, 106};
    const double metre = 1 / 111320.0; // of latitude
    QTest::newRow("no places") << city << 500.0 << Places{} << QStringList{};
    // e100 lies about 98.5 m away, because its offset is in degrees of latitude but runs along the
    // parallel. w501 divides by the cosine to undo that, so it really is 501 m off and just misses
    // the radius.
    QTest::newRow("nearest first, far ones left out")
        << city << 500.0
        << Places{place("n300", 10 + 300 * metre, 106), place("far", 10 + 800 * metre, 106),
                  place("e100", 10, 106 + 100 * metre), place("s200", 10 - 200 * metre, 106),
                  place("w501", 10, 106 - 501 * metre / std::cos(10 * 3.141592653589793 / 180))}
        << QStringList{"e100", "s200", "n300"};
    QTest::newRow("equal distances keep input order, not id order")
        << city << 500.0
        << Places{place("z", 10 + 50 * metre, 106), place("m", 10 + 10 * metre, 106),
                  place("a", 10 + 50 * metre, 106), place("b", 10 + 10 * metre, 106)}
        << QStringList{"m", "b", "z", "a"};
    Places crowd;
    QStringList crowdOrder;
    // Forty entries, since library sorts often use insertion sort on short ranges, which keeps
    // ties in order even where the sort makes no such promise.
    for (int i = 0; i < 40; ++i) {
        // Two spots, ids falling, interleaved: only a stable sort keeps each spot's order.
        const std::string id = "t" + std::to_string(99 - i);
        crowd.push_back(place(id.c_str(), 10 + (i % 2 ? 20 : 10) * metre, 106));
    }
    // Even indices sit at 10 m and come first, t99, t97 down to t61; the odd ones at 20 m follow,
    // t98 down to t60.
    for (int i = 0; i < 40; i += 2)
        crowdOrder << QString::fromStdString(crowd[i].id);
    for (int i = 1; i < 40; i += 2)
        crowdOrder << QString::fromStdString(crowd[i].id);
    QTest::newRow("many equal distances keep input order") << city << 500.0 << crowd << crowdOrder;
    // A place at 0, 0 is kept, about 79 m from the centre, although a person there would count as
    // unset. A NaN distance is not within any radius, so the other place drops out.
    QTest::newRow("positions of places are not screened")
        << GeoPoint{0.0005, 0.0005} << 250.0
        << Places{place("origin", 0, 0), place("nan", notANumber, 0.0005)} << QStringList{"origin"};
    QTest::newRow("nothing within a zero radius but the centre itself")
        << city << 0.0 << Places{place("here", 10, 106), place("next", 10 + metre, 106)}
        << QStringList{"here"};
}

void TstGeometry::nearby() {
    QFETCH(GeoPoint, point);
    QFETCH(double, radius);
    QFETCH(Places, places);
    QFETCH(QStringList, expected);

    const MeetingCenter center{point, radius};
    QCOMPARE(ids(center.nearby(places)), expected);
}

void TstGeometry::nearbyBoundary_data() {
    QTest::addColumn<double>("shrink");
    QTest::addColumn<bool>("kept");

    QTest::newRow("exactly at the radius") << 0.0 << true;
    QTest::newRow("1 cm beyond the radius") << 0.01 << false;
}

void TstGeometry::nearbyBoundary() {
    QFETCH(double, shrink);
    QFETCH(bool, kept);

    // The radius is taken from the computed distance, so "at the radius" is exact.
    const GeoPoint point{10.7769, 106.7009};
    const Place edge = place("edge", 10.7831, 106.7093);
    // The edge is about 1149 m out. With shrink 0 its distance equals the radius and it stays, so
    // the limit is inclusive; with 0.01 it falls outside, while the other place, some 16 m off, is
    // kept in both rows.
    const MeetingCenter center{point, point.distance(GeoPoint{edge.lat, edge.lng}) - shrink};
    const Places inside{place("inside", 10.7770, 106.7010), edge};

    const QStringList expected = kept ? QStringList{"inside", "edge"} : QStringList{"inside"};
    QCOMPARE(ids(center.nearby(inside)), expected);
}

QTEST_APPLESS_MAIN(TstGeometry)
#include "tst_geometry.moc"
