/*
 * Checks which places a map view shows, in which order, and which place a search jumps to. The
 * tests first pin the two predicates, contains for the box and matches for the text, then the
 * selection that joins them with an optional midpoint circle, a sort by distance and a limit. A
 * randomised test compares selection with a slow reference built from those same predicates, so
 * the predicate tables carry the meaning for both. The last tests cover the search across the
 * whole catalogue and the index that copies and threads share.
 */
#include "geo/GeoPoint.h"
#include "geo/MeetingCenter.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceViewport.h"
#include "records/Meeting.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using rondevo::GeoPoint;
using rondevo::MeetingCenter;
using rondevo::Place;
using rondevo::PlaceCatalogue;
using rondevo::PlaceViewport;

using Places = std::vector<Place>;
using Midpoint = std::optional<MeetingCenter>;

// These let the types be columns of the test tables. The macro has to stand at global scope,
// outside any namespace.
Q_DECLARE_METATYPE(GeoPoint)
Q_DECLARE_METATYPE(PlaceViewport)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Places)
Q_DECLARE_METATYPE(Midpoint)

namespace {

// NaN compares false with everything, so a range test written as "outside if less or greater"
// would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double metresPerDegree = 111320;
constexpr double pi = 3.141592653589793;

const GeoPoint saigon{10.7769, 106.7009};

// A place without an id takes its name as id. That matters for the sort, where the id breaks ties
// between equal distances.
Place place(std::string name, double lat, double lng, std::string id = {},
            std::string category = {}, std::string address = {}) {
    Place p;
    // The id has to be settled before the name is moved away on the next line; the other way round
    // it would be copied from a moved-from string.
    p.id = id.empty() ? name : std::move(id);
    p.name = std::move(name);
    p.category = std::move(category);
    p.address = std::move(address);
    p.lat = lat;
    p.lng = lng;
    return p;
}

// A point the given metres north and east of `from`.
GeoPoint offset(GeoPoint from, double north, double east) {
    // A degree of longitude shrinks with the cosine of the latitude. Near saigon 1000 metres are
    // about 0.00898 degrees north but 0.00914 degrees east. The flat approximation is good enough
    // for the few kilometres used here.
    return {from.lat + north / metresPerDegree,
            from.lng + east / (metresPerDegree * std::cos(from.lat * pi / 180))};
}

Place placeAt(std::string name, GeoPoint at, std::string id = {}, std::string category = {}) {
    return place(std::move(name), at.lat, at.lng, std::move(id), std::move(category));
}

// The argument is the full side, because a viewport holds its whole height and width in degrees:
// 2000 reaches 1000 metres from the centre in each direction.
PlaceViewport squareAround(GeoPoint center, double metres) {
    return {center, metres / metresPerDegree,
            metres / (metresPerDegree * std::cos(center.lat * pi / 180))};
}

QStringList names(const Places& places) {
    QStringList out;
    for (const Place& p : places)
        out << QString::fromStdString(p.name);
    return out;
}

// The image field is borrowed as a serial number, which tells places apart even when their name,
// id and position are equal.
QStringList tags(const Places& places) {
    QStringList out;
    for (const Place& p : places)
        out << QString::fromStdString(p.image);
    return out;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A small generator with a fixed result for a given seed. The standard distributions may differ
// between libraries, so the numbers are derived by hand below.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next() {
        // The state steps by an odd constant and wraps modulo 2^64, which is well defined for
        // unsigned integers. The shifts and multiplications below only scramble the returned copy.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result lies in [0, 1) and never reaches 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // n must not be zero. The remainder favours small values very slightly, which does not matter
    // for the tiny n used here.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

} // namespace

class TstPlaceViewport : public QObject {
    Q_OBJECT

private slots:
    void contains_data();
    void contains();
    void matches_data();
    void matches();
    void selection_data();
    void selection();
    void selectionLimit_data();
    void selectionLimit();
    void selectionAgreesWithPredicates_data();
    void selectionAgreesWithPredicates();
    void nearestMatch_data();
    void nearestMatch();
    void catalogueCopiesShareTheirIndex();
    void concurrentFirstQueries();
};

void TstPlaceViewport::contains_data() {
    QTest::addColumn<PlaceViewport>("viewport");
    QTest::addColumn<GeoPoint>("point");
    QTest::addColumn<bool>("expected");

    // The spans are whole, so this box runs from 9.75 to 10.25 and from 105.75 to 106.25. These
    // edges are exact in binary, so the edge rows really test that the border belongs to the box.
    const PlaceViewport city{{10, 106}, 0.5, 0.5};
    QTest::newRow("inside") << city << GeoPoint{10.1, 106.1} << true;
    QTest::newRow("on the northern edge") << city << GeoPoint{10.25, 106} << true;
    QTest::newRow("just north") << city << GeoPoint{10.2500001, 106} << false;
    QTest::newRow("on the western edge") << city << GeoPoint{10, 105.75} << true;
    QTest::newRow("just east") << city << GeoPoint{10, 106.2500001} << false;
    QTest::newRow("right longitude, wrong latitude") << city << GeoPoint{11, 106} << false;

    // One degree to each side of 179.5 gives 178.5 to 180.5, and the part past 180 continues at
    // -180. So -179.8, which equals 180.2, is inside, and -178, which equals 182, is not.
    const PlaceViewport dateLine{{0.5, 179.5}, 1, 2};
    QTest::newRow("across the antimeridian") << dateLine << GeoPoint{0.5, -179.8} << true;
    QTest::newRow("too far across the antimeridian") << dateLine << GeoPoint{0.5, -178} << false;
    QTest::newRow("west side of a wrapping view") << dateLine << GeoPoint{0.5, 178.6} << true;
    QTest::newRow("west of a wrapping view") << dateLine << GeoPoint{0.5, 178.4} << false;
    // 180.5 would just fit the unwrapped box, but a position's longitude has to lie within -180 to
    // 180 first.
    QTest::newRow("offset fits but longitude out of range")
        << dateLine << GeoPoint{0.5, 180.5} << false;
    QTest::newRow("from the west edge of the map")
        << PlaceViewport{{0.5, -179.5}, 1, 2} << GeoPoint{0.5, 179.8} << true;

    const PlaceViewport origin{{0, 0}, 1, 1};
    // Latitude and longitude both zero mean that no position is set, so the point is refused even
    // at the very centre of the box. The next row shows that only the exact pair counts.
    QTest::newRow("unset position never inside") << origin << GeoPoint{0, 0} << false;
    QTest::newRow("next to the unset position") << origin << GeoPoint{0, 0.0001} << true;
    QTest::newRow("NaN latitude") << origin << GeoPoint{notANumber, 0.1} << false;

    const PlaceViewport world{{10, 106}, 180, 360};
    // The box reaches 90 degrees down from 10 and 180 degrees west from 106, so -80 and -74 both
    // lie exactly on its edge.
    QTest::newRow("whole world, far corner") << world << GeoPoint{-80, -74} << true;
    QTest::newRow("whole world, opposite meridian") << world << GeoPoint{10, -74} << true;
    // -600 plus two full turns is 120, so one correction by 360 would not be enough.
    QTest::newRow("centre longitude beyond the range still wraps")
        << PlaceViewport{{10, -600}, 1, 1} << GeoPoint{10, 120} << true;
}

void TstPlaceViewport::contains() {
    QFETCH(PlaceViewport, viewport);
    QFETCH(GeoPoint, point);
    QFETCH(bool, expected);

    QCOMPARE(viewport.contains(point), expected);
}

void TstPlaceViewport::matches_data() {
    QTest::addColumn<Place>("candidate");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("expected");

    const Place pho =
        place("Phở Hòa Pasteur", 10.78, 106.69, "p1", "Quán ăn", "260C Đường Pasteur, Quận 3");
    // An empty query asks for nothing, so even a place with no text at all passes.
    QTest::newRow("empty query matches anything") << Place{} << QString() << true;
    QTest::newRow("name without accents") << pho << "pho hoa" << true;
    QTest::newRow("name, query in capitals") << pho << "PHO" << true;
    QTest::newRow("query with accents, name without")
        << place("Pho Bo Ha Noi", 1, 1) << "phở bò" << true;
    QTest::newRow("category") << pho << "quan an" << true;
    QTest::newRow("address, d with stroke") << pho << "duong pasteur" << true;
    QTest::newRow("address, capital D with stroke typed") << pho << "ĐƯỜNG" << true;
    QTest::newRow("nowhere") << pho << "bun bo" << false;
    // The query is split at blanks and each word is looked for on its own, so the phrase need not
    // occur as typed.
    QTest::newRow("words across fields") << pho << "pasteur quan" << true;
    QTest::newRow("words in any order") << pho << "hoa pho" << true;
    // Every word has to be found: "pho" alone would match, but "bun" does not.
    QTest::newRow("one word missing") << pho << "pho bun" << false;
    QTest::newRow("blanks only separate words")
        << place("Café Sữa", 1, 1) << "  sua   cafe " << true;
    QTest::newRow("blanks alone match everything") << place("Phở", 1, 1) << " " << true;

    // A kind answers to its names in both languages, whatever its category says.
    const Place coffee = place("Highlands", 1, 1, "h", "Coffee");
    const Place caPhe = place("Cộng", 1, 1, "c", "Cà phê");
    QTest::newRow("cafe finds Coffee") << coffee << "cafe" << true;
    QTest::newRow("cà phê finds Coffee") << coffee << "cà phê" << true;
    QTest::newRow("ca phe finds Coffee") << coffee << "CA PHE" << true;
    QTest::newRow("cafe finds Cà phê") << caPhe << "cafe" << true;
    // "coffee" occurs in none of this place's own fields. The category puts it among the cafés,
    // and that kind brings its names in both languages.
    QTest::newRow("coffee finds Cà phê") << caPhe << "coffee" << true;
    QTest::newRow("kind and name together") << caPhe << "cong cafe" << true;
    QTest::newRow("a kind is not another's") << pho << "cafe" << false;
    QTest::newRow("food finds Quán ăn") << pho << "food" << true;
    // A category of no known kind adds no extra words, so only the place's own text can match.
    QTest::newRow("no kind, no kind words") << place("Park", 1, 1, "k", "Park") << "cafe" << false;
}

void TstPlaceViewport::matches() {
    QFETCH(Place, candidate);
    QFETCH(QString, query);
    QFETCH(bool, expected);

    QCOMPARE(PlaceViewport::matches(candidate, utf8(query)), expected);
}

void TstPlaceViewport::selection_data() {
    QTest::addColumn<PlaceViewport>("viewport");
    QTest::addColumn<Places>("places");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Midpoint>("midpoint");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("total");

    // The box reaches 1000 metres from the centre, so of the places below the ones 1200 east and
    // 1700 south are outside. The one 636 metres both north and east is about 900 away and inside.
    const PlaceViewport box = squareAround(saigon, 2000);
    const Places around{
        placeAt("300 north", offset(saigon, 300, 0)),
        placeAt("1200 east", offset(saigon, 0, 1200)),
        placeAt("100 west", offset(saigon, 0, -100)),
        placeAt("1700 south", offset(saigon, -1700, 0)),
        placeAt("900 north-east", offset(saigon, 636, 636)),
    };
    QTest::newRow("inside the box, nearest to the centre first")
        << box << around << QString() << Midpoint{} << 150
        << QStringList{"100 west", "300 north", "900 north-east"} << 3;

    QTest::newRow("empty catalogue")
        << box << Places{} << "cafe" << Midpoint{} << 150 << QStringList{} << 0;

    const PlaceViewport origin{{0, 0}, 0.01, 0.01};
    QTest::newRow("unset position never selected")
        << origin << Places{place("unset", 0, 0), place("equator", 0, 0.0001)} << QString()
        << Midpoint{} << 150 << QStringList{"equator"} << 1;

    // Distances do not wrap, so a place across the antimeridian sorts after the near side.
    const PlaceViewport dateLine{{0.5, 179.5}, 1, 2};
    // Measured across the date line, -179.8 is only 0.7 degrees from the centre and would come
    // before 178.6 at 0.9. Here it counts as 359.3 degrees away and comes last.
    QTest::newRow("viewport across the antimeridian")
        << dateLine
        << Places{place("east -179.8", 0.5, -179.8), place("east -178", 0.5, -178),
                  place("west 178.6", 0.5, 178.6), place("west 178.4", 0.5, 178.4),
                  place("centre-ish 179.9", 0.5, 179.9)}
        << QString() << Midpoint{} << 150
        << QStringList{"centre-ish 179.9", "west 178.6", "east -179.8"} << 3;

    const Places meridians{place("180 east", 10, 180), place("180 west", 20, -180),
                           place("0", 30, 0)};
    // Both 180 and -180 lie on the edge and are kept. "180 west" comes before "180 east" although
    // it lies ten degrees off the centre's latitude, because degrees of longitude are shorter at
    // 20 north than at 10.
    QTest::newRow("whole world around the prime meridian")
        << PlaceViewport{{10, 0}, 180, 360} << meridians << QString() << Midpoint{} << 150
        << QStringList{"0", "180 west", "180 east"} << 3;
    QTest::newRow("centre longitude beyond the range still wraps")
        << PlaceViewport{{10, -600}, 1, 1} << Places{place("0", 10, 0), place("120", 10, 120)}
        << QString() << Midpoint{} << 150 << QStringList{"120"} << 1;

    // Three places share this one point, so their distances are exactly equal and only the id and
    // the catalogue order can separate them.
    const GeoPoint spot = offset(saigon, 200, 200);
    QTest::newRow("equal distances: smaller id first, then catalogue order")
        << box
        << Places{placeAt("b", spot, "b"), placeAt("a first", spot, "a"),
                  placeAt("near", offset(saigon, 10, 0), "z"), placeAt("a second", spot, "a")}
        << QString() << Midpoint{} << 150 << QStringList{"near", "a first", "a second", "b"} << 4;
    // The limit must cut the fully sorted list, ties included: the first two of the row above
    // remain, while the total still counts all 4.
    QTest::newRow("equal distances under a limit")
        << box
        << Places{placeAt("b", spot, "b"), placeAt("a first", spot, "a"),
                  placeAt("near", offset(saigon, 10, 0), "z"), placeAt("a second", spot, "a")}
        << QString() << Midpoint{} << 2 << QStringList{"near", "a first"} << 4;

    // The box and the text exclude different places here: "CAFE far away" has the word but lies
    // 5000 metres off, and "Bánh Mì" is nearest but lacks it. "Phở 24" matches by category and
    // "Quán Nướng" by address.
    const Places shops{placeAt("Café Sữa Đá", offset(saigon, 50, 0)),
                       placeAt("Tiệm  Cafe", offset(saigon, 100, 0)),
                       placeAt("Phở 24", offset(saigon, 150, 0), {}, "Cafe"),
                       place("Quán Nướng", offset(saigon, 120, 0).lat, saigon.lng, {}, "Quán ăn",
                             "Góc Café Hẻm 7"),
                       placeAt("CAFE far away", offset(saigon, 5000, 0)),
                       placeAt("Bánh Mì", offset(saigon, 20, 0))};
    QTest::newRow("query in name, category or address, box first")
        << box << shops << "cafe" << Midpoint{} << 150
        << QStringList{"Café Sữa Đá", "Tiệm  Cafe", "Quán Nướng", "Phở 24"} << 4;
    QTest::newRow("blanks around the query change nothing")
        << box << shops << "  cafe " << Midpoint{} << 150
        << QStringList{"Café Sữa Đá", "Tiệm  Cafe", "Quán Nướng", "Phở 24"} << 4;
    // Kind names come from the category, not from the name. "Café Sữa Đá" has no category and its
    // text contains "ca" but not "phe", so only "Phở 24", with category Cafe, is found.
    QTest::newRow("the kind's Vietnamese name")
        << box << shops << "cà phê" << Midpoint{} << 150 << QStringList{"Phở 24"} << 1;
    QTest::newRow("query with accents and capitals")
        << box << shops << "CAFÉ SỮA" << Midpoint{} << 150 << QStringList{"Café Sữa Đá"} << 1;

    const Places group{placeAt("by the group", offset(saigon, 0, 400)),
                       placeAt("beyond the group", offset(saigon, 0, -600))};
    // The first place is 100 metres from this midpoint and the second 900, against a radius of
    // 400. Both are inside the box, so only the circle can drop one.
    const MeetingCenter meeting{offset(saigon, 0, 300), 400};
    QTest::newRow("beyond the midpoint radius dropped")
        << box << group << QString() << Midpoint{meeting} << 150 << QStringList{"by the group"}
        << 1;
    // The same offset as the second place. The radius is then measured with distance itself, so it
    // equals the place's distance exactly and shows that the rim belongs to the circle.
    const GeoPoint rim = offset(saigon, 0, -600);
    QTest::newRow("exactly on the midpoint radius")
        << box << group << QString()
        << Midpoint{MeetingCenter{meeting.point, meeting.point.distance(rim)}} << 150
        << QStringList{"by the group", "beyond the group"} << 2;
    QTest::newRow("same places without a midpoint")
        << box << group << QString() << Midpoint{} << 150
        << QStringList{"by the group", "beyond the group"} << 2;

    // The midpoint only filters; the order is still taken from the centre of the map.
    const MeetingCenter east{offset(saigon, 0, 800), 1400};
    // "east 700" is nearest to the midpoint, 100 metres away, yet comes last because it is
    // farthest from the map centre. "west 150" is 950 metres from the midpoint, still within 1400.
    QTest::newRow("ordered from the map centre, not the midpoint")
        << box
        << Places{placeAt("east 700", offset(saigon, 0, 700)),
                  placeAt("west 150", offset(saigon, 0, -150)),
                  placeAt("east 300", offset(saigon, 0, 300))}
        << QString() << Midpoint{east} << 150 << QStringList{"west 150", "east 300", "east 700"}
        << 3;
}

void TstPlaceViewport::selection() {
    QFETCH(PlaceViewport, viewport);
    QFETCH(Places, places);
    QFETCH(QString, query);
    QFETCH(Midpoint, midpoint);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QFETCH(int, total);

    const PlaceViewport::Selection result =
        viewport.selection(PlaceCatalogue(places), utf8(query), midpoint, limit);
    QCOMPARE(names(result.places), expected);
    // The total counts what passed the filters before the limit was applied, so it may exceed the
    // number of places returned.
    QCOMPARE(result.total, total);
}

void TstPlaceViewport::selectionLimit_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("shown");

    QTest::newRow("default limit, more places than that") << PlaceViewport::defaultLimit << 150;
    QTest::newRow("just the nearest") << 1 << 1;
    QTest::newRow("exactly as many as there are") << 400 << 400;
    QTest::newRow("more than there are") << 1000 << 400;
    // A limit of zero or below returns no places, but the body still expects a total of 400.
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -3 << 0;
}

void TstPlaceViewport::selectionLimit() {
    QFETCH(int, limit);
    QFETCH(int, shown);

    // 400 matching places at strictly growing distances, in scrambled catalogue order, among
    // places that fail the box, the text or the position test.
    constexpr int matching = 400;
    Places places;
    std::vector<std::string> nearestFirst;
    for (int k = 0; k < matching; ++k) {
        // 7919 shares no factor with 400, so k * 7919 % 400 takes each rank from 0 to 399 exactly
        // once: 0, 319, 238 and so on. Catalogue order therefore says nothing about distance.
        const int rank = (k * 7919) % matching;
        const double angle = rank * 2.4;
        // Ranks are 2 metres apart, from 5 metres for rank 0 to 803 for rank 399. That is well
        // inside the 1500 metres the box reaches, so all 400 match and no distances tie.
        const double metres = 5 + rank * 2.0;
        char name[32];
        std::snprintf(name, sizeof name, "Cafe %03d", rank);
        places.push_back(
            placeAt(name, offset(saigon, metres * std::sin(angle), metres * std::cos(angle))));
        // Inside the box but without the word, so only the text test drops it.
        places.push_back(placeAt("Phở " + std::to_string(k), offset(saigon, k, -k)));
        if (k % 4 == 0) {
            // These two carry the word, so the position has to drop them: one lies 4000 metres
            // north, the other has no position.
            places.push_back(placeAt("Cafe far " + std::to_string(k), offset(saigon, 4000, k)));
            places.push_back(place("Cafe unset " + std::to_string(k), 0, 0));
        }
    }
    // The names in order of rank are the names in order of distance, which gives the expected list
    // without sorting by the code under test.
    for (int rank = 0; rank < matching; ++rank) {
        char name[32];
        std::snprintf(name, sizeof name, "Cafe %03d", rank);
        nearestFirst.push_back(name);
    }

    const PlaceViewport viewport = squareAround(saigon, 3000);
    const PlaceViewport::Selection result =
        viewport.selection(PlaceCatalogue(places), "CAFÉ", std::nullopt, limit);

    // The total stays 400 for every limit in the table, even zero and negative ones.
    QCOMPARE(result.total, matching);
    QStringList expected;
    for (int i = 0; i < shown; ++i)
        expected << QString::fromStdString(nearestFirst[static_cast<std::size_t>(i)]);
    QCOMPARE(names(result.places), expected);
}

void TstPlaceViewport::selectionAgreesWithPredicates_data() {
    QTest::addColumn<PlaceViewport>("viewport");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Midpoint>("midpoint");
    QTest::addColumn<int>("limit");

    // The box reaches 2000 metres, about 0.018 degrees, while the places near saigon spread up to
    // 0.03 degrees. So places fall on both sides of its edges.
    const PlaceViewport city = squareAround(saigon, 4000);
    const MeetingCenter group{offset(saigon, 500, -300), 1100};
    QTest::newRow("box only") << city << QString() << Midpoint{} << 10000;
    QTest::newRow("box and query") << city << "cafe" << Midpoint{} << 10000;
    QTest::newRow("query found in addresses only") << city << "street" << Midpoint{} << 10000;
    QTest::newRow("box, accented query, midpoint") << city << "Quán" << Midpoint{group} << 10000;
    QTest::newRow("digits and blanks") << city << "12 C" << Midpoint{} << 10000;
    // A one-letter query matches many places, and the cut after 7 may fall among equal distances.
    // The tie-breaking then has to be right as well.
    QTest::newRow("short limit") << city << "a" << Midpoint{} << 7;
    // The box runs from 179.95 to 180.01, so it also takes in places stored at -179.99.
    QTest::newRow("across the antimeridian")
        << PlaceViewport{{-16.5, 179.98}, 0.05, 0.06} << "pho" << Midpoint{} << 25;
    QTest::newRow("around the unset position")
        << PlaceViewport{{0, 0}, 0.004, 0.004} << QString() << Midpoint{} << 10000;
}

void TstPlaceViewport::selectionAgreesWithPredicates() {
    QFETCH(PlaceViewport, viewport);
    QFETCH(QString, query);
    QFETCH(Midpoint, midpoint);
    QFETCH(int, limit);

    // A dense catalogue on a coarse grid, so that equal distances and equal ids are common,
    // with some places around the antimeridian, the unset position and out of range.
    const char* const words[] = {"Phở", "Café", "Cafe", "Quán", "Bún", "Cà phê", "Bar", "Trà"};
    struct Hub {
        GeoPoint at;
        double steps; // grid cells across, 0.001 degree each
    };
    // 60 cells spread the places up to 0.03 degrees from the hub, so around 179.98 some cross the
    // antimeridian. The last hub has few cells, so many places share a point and some land exactly
    // on zero.
    const Hub hubs[] = {{saigon, 60}, {{-16.5, 179.98}, 60}, {{0, 0}, 6}};
    SplitMix64 rng{42};
    Places places;
    for (int i = 0; i < 6000; ++i) {
        // One of the three hubs is drawn for each place, so each viewport in the table has about
        // 2000 places near it.
        const Hub& hub = hubs[rng.below(3)];
        const double lat = hub.at.lat + std::round((rng.unit() - 0.5) * hub.steps) * 0.001;
        double lng = hub.at.lng + std::round((rng.unit() - 0.5) * hub.steps) * 0.001;
        if (lng > 180 && rng.below(2) == 0)
            lng -= 360; // the rest stay out of range
        Place p = place(std::string(words[rng.below(8)]) + " " + words[rng.below(8)], lat, lng,
                        "id" + std::to_string(rng.below(50)), words[rng.below(8)],
                        std::to_string(rng.below(90)) + " " + words[rng.below(8)] + " Street");
        p.image = std::to_string(i); // tells otherwise identical places apart
        places.push_back(std::move(p));
    }

    const std::string text = utf8(query);
    struct Entry {
        double distance;
        std::size_t index;
    };
    // The slow reference: every place is put through the public predicates one by one, with no
    // index. Entries keep the catalogue position, so the places themselves need not be moved while
    // sorting.
    std::vector<Entry> reference;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const GeoPoint at{places[i].lat, places[i].lng};
        if (viewport.contains(at) && PlaceViewport::matches(places[i], text) &&
            (!midpoint || midpoint->point.distance(at) <= midpoint->radius))
            reference.push_back({viewport.center.distance(at), i});
    }
    // Entries were added in catalogue order, so a stable sort leaves full ties in that order.
    // Distances are compared exactly: with a tolerance, "equal" would not carry over from one pair
    // to the next and the sort would have no valid order.
    std::stable_sort(reference.begin(), reference.end(), [&](const Entry& a, const Entry& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return places[a.index].id < places[b.index].id;
    });
    Places expected;
    // The cast would turn a negative limit into a huge one, so rows of this table need a limit of
    // zero or more.
    for (std::size_t i = 0; i < reference.size() && i < static_cast<std::size_t>(limit); ++i)
        expected.push_back(places[reference[i].index]);

    const PlaceViewport::Selection result =
        viewport.selection(PlaceCatalogue(places), text, midpoint, limit);
    // Without this a row that matches nothing would pass while comparing two empty lists.
    QVERIFY(!reference.empty());
    QCOMPARE(result.total, static_cast<int>(reference.size()));
    // The tags come first because a failure then prints the catalogue position that differs. The
    // check after it compares whole places but could only say that they are unequal.
    QCOMPARE(tags(result.places), tags(expected));
    QVERIFY(result.places == expected);
}

void TstPlaceViewport::nearestMatch_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<Midpoint>("midpoint");
    QTest::addColumn<QString>("expected"); // empty: no jump

    // "Phở Hòa" is nearer, at 100 metres, but is no café. Cộng at 400 metres comes before
    // Highlands at 3000, and the café without a position must not count as near.
    QTest::newRow("nearest café, by its kind") << "cafe" << Midpoint{} << "Cộng";
    QTest::newRow("the kind in English") << "coffee" << Midpoint{} << "Cộng";
    QTest::newRow("the kind in Vietnamese") << "cà phê" << Midpoint{} << "Cộng";
    // No box is involved in this search, so a place 3000 metres away is still found.
    QTest::newRow("by name, far away") << "highlands" << Midpoint{} << "Highlands";
    QTest::newRow("by address") << "le loi" << Midpoint{} << "Phở Hòa";
    QTest::newRow("equally near: the first in the catalogue") << "twin" << Midpoint{} << "Twin one";
    // Highlands stands exactly on this midpoint, while Cộng is 3400 metres from it and drops out,
    // although it is nearer to the starting point.
    QTest::newRow("within the midpoint's radius only")
        << "cafe" << Midpoint{MeetingCenter{offset(saigon, 0, 3000), 600}} << "Highlands";
    QTest::newRow("no match") << "bun bo" << Midpoint{} << QString();
    // Blanks match every place in matches, but here they must give no result, or the map would
    // jump before anything is asked for.
    QTest::newRow("nothing typed") << " " << Midpoint{} << QString();
}

void TstPlaceViewport::nearestMatch() {
    QFETCH(QString, query);
    QFETCH(Midpoint, midpoint);
    QFETCH(QString, expected);

    const PlaceCatalogue catalogue(Places{
        place("Unplaced cafe", 0, 0, "u", "Cà phê"), // no position: never a jump
        placeAt("Highlands", offset(saigon, 0, 3000), "h", "Coffee"),
        placeAt("Twin one", offset(saigon, 800, 0), "t1", "Bar"),
        placeAt("Cộng", offset(saigon, 0, -400), "c", "Cà phê"),
        place("Phở Hòa", offset(saigon, 100, 0).lat, saigon.lng, "p", "Quán ăn", "12 Lê Lợi"),
        placeAt("Twin two", offset(saigon, 800, 0), "t2", "Bar"),
    });
    const std::optional<Place> found =
        PlaceViewport::nearestMatch(catalogue, rondevo::PlaceQuery(utf8(query)), saigon, midpoint);
    // No result becomes an empty string, the value the table uses for "no jump".
    QCOMPARE(found ? QString::fromStdString(found->name) : QString(), expected);
}

void TstPlaceViewport::catalogueCopiesShareTheirIndex() {
    // A default-built catalogue has to answer queries like any other, giving a total of 0.
    const PlaceCatalogue empty;
    QVERIFY(empty.empty());
    QCOMPARE(empty.size(), std::size_t{0});
    QCOMPARE(squareAround(saigon, 1000).selection(empty, "cafe").total, 0);

    const Places places{placeAt("Café", offset(saigon, 10, 0)),
                        placeAt("Phở", offset(saigon, 20, 0))};
    const PlaceCatalogue original(places);
    const PlaceCatalogue copy = original;
    // Comparing addresses shows that both use one index, not two equal ones. Neither has been
    // asked for it when the copy is made, so sharing must not depend on the index being ready by
    // then.
    QVERIFY(&copy.prepared() == &original.prepared());
    QVERIFY(copy.places() == places);
    QCOMPARE(copy.size(), std::size_t{2});

    const PlaceViewport viewport = squareAround(saigon, 1000);
    // Different queries on the original and the copy show that the shared index keeps nothing of
    // the earlier query.
    QCOMPARE(names(viewport.selection(original, "cafe").places), QStringList{"Café"});
    QCOMPARE(names(viewport.selection(copy, "pho").places), QStringList{"Phở"});
}

void TstPlaceViewport::concurrentFirstQueries() {
    Places places;
    // Every third place, starting with 0, is a café, which makes 667 of 2000. The remainder and
    // quotient by 40 lay the places on a grid up to 780 metres north and 980 east, all inside the
    // box.
    for (int i = 0; i < 2000; ++i)
        places.push_back(placeAt((i % 3 ? "Quán " : "Café ") + std::to_string(i),
                                 offset(saigon, i % 40 * 20.0, i / 40 * 20.0)));
    const PlaceViewport viewport = squareAround(saigon, 3000);
    // The expected result uses a catalogue of its own. Querying the shared one here would build
    // its index early, and the threads would no longer meet a fresh one.
    const PlaceViewport::Selection expected =
        viewport.selection(PlaceCatalogue(places), "CAFÉ", std::nullopt, 1000);

    // Several threads ask a fresh catalogue at once; its index is built exactly once for all.
    const PlaceCatalogue shared(places);
    // Sized before the threads start, so the elements never move and each thread can write its own
    // without a lock.
    std::vector<PlaceViewport::Selection> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&viewport, &shared, out = &result] {
            *out = viewport.selection(shared, "CAFÉ", std::nullopt, 1000);
        });
    // All threads have to be joined before the results are read and before any check can leave the
    // function, since destroying a thread that is still joinable ends the program.
    for (auto& thread : threads)
        thread.join();

    QCOMPARE(expected.total, 667);
    for (const auto& result : results) {
        QCOMPARE(result.total, expected.total);
        QVERIFY(result.places == expected.places);
    }
}

// No application object is created, as nothing here needs an event loop. The moc output has to
// follow the class it describes.
QTEST_APPLESS_MAIN(TstPlaceViewport)
#include "tst_placeviewport.moc"
