#include "ViewFixture.h"
#include "location/LocationService.h"
#include "map/MapLinks.h"
#include "map/PinListModel.h"
#include "map/PlacesMapViewModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

constexpr double cityLat = 10.7769;
constexpr double cityLng = 106.7009;
// Degrees of latitude per metre, as the app measures.
constexpr double perMetre = 1 / 111320.0;

QJsonObject placeJson(const QString& id, const QString& name, double lat, double lng,
                      const QString& category = "Quán ăn", double rating = 4.5,
                      const QJsonValue& ratingLabel = QJsonValue::Undefined) {
    QJsonObject json{{"id", id},
                     {"name", name},
                     {"address", "1 Đồng Khởi"},
                     {"category", category},
                     {"lat", lat},
                     {"lng", lng},
                     {"image", ""},
                     {"rating", rating},
                     {"avgDistance", "1 km"}};
    if (!ratingLabel.isUndefined())
        json["ratingLabel"] = ratingLabel;
    return json;
}

QJsonObject profileAt(const QString& id, const QString& name, double lat, double lng) {
    QJsonObject profile = profileJson(id, name);
    profile["location"] = QJsonObject{{"lat", lat}, {"lng", lng}, {"area", "Q1"}};
    return profile;
}

// n places spread over a few hundred metres around the city centre.
QJsonArray placesAroundCentre(int n, const QString& prefix = "p") {
    QJsonArray places;
    for (int i = 0; i < n; ++i)
        places.append(placeJson(prefix + QString::number(i), "Place " + QString::number(i),
                                cityLat + (i % 20 - 10) * 30 * perMetre,
                                cityLng + (i / 20 - 10) * 30 * perMetre));
    return places;
}

struct MapFixture : ViewFixture {
    PlacesMapViewModel map;

    void open() {
        load();
        map.setStore(store.get());
    }
    // The screen's location manager, which the store's platform made on its first request
    // (the store's own, for live sharing, is older).
    ScriptedLocationManager& screenLocation() const {
        if (location.managers.size() < 2)
            throw std::runtime_error("the screen asked for no position");
        return *location.managers.back();
    }
    int positionRequests() const {
        return location.managers.size() < 2 ? 0 : screenLocation().locationRequests;
    }
    void fixAt(double lat, double lng) { screenLocation().deliver({Position{lat, lng}}); }
    void fixFails() {
        screenLocation().fail(std::make_exception_ptr(LocationError("No position found")));
    }
    // The map came to rest showing size × size metres around the point.
    void showAround(double lat, double lng, double metres) {
        map.cameraMoved(lat, lng, metres * perMetre,
                        metres * perMetre / std::cos(lat * M_PI / 180));
    }
};

struct Requested {
    double lat, lng, northSouth, eastWest;
};

Requested lastRequest(const QSignalSpy& spy) {
    const QList<QVariant> args = spy.last();
    return {args[0].toDouble(), args[1].toDouble(), args[2].toDouble(), args[3].toDouble()};
}

} // namespace

class TestPlacesMap : public QObject {
    Q_OBJECT

private slots:
    void countTexts_data() {
        QTest::addColumn<int>("inView");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<bool>("emptyHint");
        QTest::newRow("more than shown")
            << 400 << "Showing 150 of 400 places in this area. Zoom in to see more." << false;
        QTest::newRow("all shown") << 12 << "12 places in this area" << false;
        QTest::newRow("none") << 0 << "0 places in this area" << true;
    }
    void countTexts() {
        QFETCH(int, inView);
        QFETCH(QString, countText);
        QFETCH(bool, emptyHint);
        MapFixture f;
        QJsonArray places = placesAroundCentre(inView);
        places.append(placeJson("far", "Far away", 10.9, 106.9)); // never in view
        f.appData["locations"] = places;
        f.open();
        f.showAround(cityLat, cityLng, 1500);
        QCOMPARE(f.map.countText(), countText);
        QCOMPARE(f.map.showsEmptyHint(), emptyHint);
        QCOMPARE(f.map.pins()->count(), std::min(inView, 150));
    }

    // Typing "pho" and pausing moves the camera to the nearest match anywhere in the catalogue;
    // keystrokes within 350 ms of each other restart the wait.
    void searchJumpWaitsForAPause() {
        MapFixture f;
        QJsonArray places = placesAroundCentre(5);
        places.append(placeJson("pho-far", "Phở Hòa", 10.90, 106.60));
        places.append(placeJson("pho-near", "PHỞ 24", 10.80, 106.70));
        places.append(placeJson("pho-nowhere", "Phở gánh", 0, 0)); // no position: never a jump
        f.appData["locations"] = places;
        f.open();
        f.map.setSelected("p1");
        QSignalSpy moves(&f.map, &PlacesMapViewModel::cameraRequested);

        f.map.setSearch("p");
        f.clock.advance(200ms);
        f.map.setSearch("ph");
        f.clock.advance(300ms);
        f.map.setSearch("pho ");
        f.clock.advance(349ms);
        QCOMPARE(moves.count(), 0);
        QCOMPARE(f.map.selected(), QString("p1"));
        f.clock.advance(1ms);
        QCOMPARE(moves.count(), 1);
        const Requested move = lastRequest(moves);
        QCOMPARE(move.lat, 10.80);
        QCOMPARE(move.lng, 106.70);
        QCOMPARE(move.northSouth, 3000.0);
        QCOMPARE(move.eastWest, 3000.0);
        QCOMPARE(f.map.selected(), QString());
        // The pins are the matches around the new centre.
        QCOMPARE(f.map.pins()->ids(), QStringList{"pho-near"});

        // Clearing the field jumps nowhere.
        f.map.setSearch("   ");
        f.clock.advance(1s);
        QCOMPARE(moves.count(), 1);
    }

    // The search finds places by their words and by their kind in both languages; the pins
    // follow the field once typing pauses.
    void searchFindsKindsInBothLanguages_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("pins");
        const QStringList cafes{"caphe", "coffee"};
        QTest::newRow("cafe") << "cafe" << cafes;
        QTest::newRow("cà phê") << "cà phê" << cafes;
        QTest::newRow("Coffee") << "Coffee" << cafes;
        QTest::newRow("kind and address") << "ca phe dong khoi" << cafes;
        QTest::newRow("a name") << "Cộng" << QStringList{"caphe"};
        QTest::newRow("the other kind") << "quán ăn" << QStringList{"pho"};
        QTest::newRow("nothing") << "bún bò" << QStringList{};
    }
    void searchFindsKindsInBothLanguages() {
        QFETCH(QString, query);
        QFETCH(QStringList, pins);
        MapFixture f;
        f.appData["locations"] = QJsonArray{
            placeJson("coffee", "Highlands", cityLat, cityLng, "Coffee"),
            placeJson("caphe", "Cộng", cityLat + 50 * perMetre, cityLng, "Cà phê"),
            placeJson("pho", "Phở 24", cityLat + 100 * perMetre, cityLng, "Quán ăn"),
        };
        f.open();
        f.showAround(cityLat, cityLng, 1000);
        f.map.setSearch(query);
        QCOMPARE(f.map.total(), 3); // still typing
        f.clock.advance(PlacesMapViewModel::searchDelay);
        QStringList shown = f.map.pins()->ids();
        shown.sort();
        QCOMPARE(shown, pins);
        QCOMPARE(f.map.total(), int(pins.size()));
    }

    void searchJumpStaysInsideTheMidpointCircle() {
        MapFixture f;
        // The user and one friend 1 km apart: midpoint between them, radius 275 m... at least 250.
        f.appData["currentUser"] = profileAt("u1", "Linh", cityLat, cityLng);
        f.appData["friends"] =
            QJsonArray{profileAt("u2", "Minh", cityLat + 1000 * perMetre, cityLng)};
        f.appData["locations"] = QJsonArray{
            placeJson("pho-centre", "Phở ngon", cityLat + 500 * perMetre, cityLng + 50 * perMetre),
            placeJson("pho-closer", "Phở gần", cityLat + 1500 * perMetre, cityLng),
        };
        f.open();
        QVERIFY(f.map.midpointAvailable());
        QCOMPARE(f.map.midpointRadius(), 275.0);
        f.map.setMidpointOnly(true);
        // Looking from just north of the friend: the nearer match lies outside the circle.
        f.showAround(cityLat + 1400 * perMetre, cityLng, 3000);
        QSignalSpy moves(&f.map, &PlacesMapViewModel::cameraRequested);
        f.map.setSearch("pho");
        f.clock.advance(350ms);
        QCOMPARE(moves.count(), 1);
        QVERIFY(std::abs(lastRequest(moves).lat - (cityLat + 500 * perMetre)) < 1e-9);
    }

    void midpointSwitchMovesTheCamera() {
        MapFixture f;
        f.appData["currentUser"] = profileAt("u1", "Linh", cityLat, cityLng);
        f.open();
        f.map.setSelected("something");
        QSignalSpy moves(&f.map, &PlacesMapViewModel::cameraRequested);

        // One position: radius 250 m, so 1000 m × 1000 m around it.
        f.map.setMidpointOnly(true);
        QCOMPARE(f.map.selected(), QString());
        QVERIFY(f.map.showsMidpoint());
        QCOMPARE(moves.count(), 1);
        Requested move = lastRequest(moves);
        QCOMPARE(move.northSouth, 1000.0);
        QCOMPARE(move.eastWest, 1000.0);
        QCOMPARE(move.lat, cityLat);
        QCOMPARE(f.map.region().latitudeDelta, 1000 * perMetre);

        // Off without a known position: the camera stays.
        f.map.setMidpointOnly(false);
        QCOMPARE(moves.count(), 1);

        // Off with a known position: 3000 m × 3000 m around it.
        f.map.userMoved();
        f.map.locate(true);
        f.fixAt(10.75, 106.65);
        QCOMPARE(moves.count(), 2);
        f.map.setMidpointOnly(true);
        f.map.setMidpointOnly(false);
        QCOMPARE(moves.count(), 4);
        move = lastRequest(moves);
        QCOMPARE(move.lat, 10.75);
        QCOMPARE(move.northSouth, 3000.0);
    }

    void withoutPositionsThereIsNoMidpoint() {
        MapFixture f;
        f.appData["currentUser"] = profileAt("u1", "Linh", 0, 0);
        f.appData["friends"] = QJsonArray{profileAt("u2", "Minh", 91, 106)};
        f.appData["locations"] = placesAroundCentre(3);
        f.open();
        QVERIFY(!f.map.midpointAvailable());
        // Already on (as a later refresh may find it): every place in view shows, no circle.
        f.map.setMidpointOnly(true);
        QVERIFY(!f.map.showsMidpoint());
        f.showAround(cityLat, cityLng, 2000);
        QCOMPARE(f.map.total(), 3);
    }

    // A fix that arrives after the user moved the map leaves the camera alone, unless the user
    // asked for it with the button.
    void locateRespectsTheUsersCamera() {
        MapFixture f;
        f.appData["currentUser"] = profileAt("u1", "Linh", 10.78, 106.69);
        f.open();
        QSignalSpy moves(&f.map, &PlacesMapViewModel::cameraRequested);
        f.map.appear();
        QCOMPARE(moves.count(), 1); // to the user's home
        QCOMPARE(lastRequest(moves).lat, 10.78);
        QVERIFY(f.map.locating());
        f.map.locate(true); // one request at a time
        QCOMPARE(f.positionRequests(), 1);

        f.map.userMoved();
        QVERIFY(f.map.userMovedMap());
        f.fixAt(10.7, 106.6);
        QVERIFY(!f.map.locating());
        QVERIFY(f.map.hasCurrentPosition());
        QCOMPARE(moves.count(), 1);

        f.map.locate(true);
        f.fixAt(10.71, 106.61);
        QCOMPARE(moves.count(), 2);
        QCOMPARE(lastRequest(moves).lat, 10.71);
    }

    void appearWithoutInterferenceCentresOnTheFix() {
        MapFixture f;
        f.open();
        QSignalSpy moves(&f.map, &PlacesMapViewModel::cameraRequested);
        f.map.appear();
        f.fixAt(10.72, 106.62);
        QCOMPARE(lastRequest(moves).lat, 10.72);
        // A search typed meanwhile would have kept the camera, as would the midpoint switch.
        f.map.setSearch("x");
        f.map.locate(false);
        f.fixAt(10.5, 106.5);
        QCOMPARE(lastRequest(moves).lat, 10.72);
    }

    void locationFailureShowsOneNotice() {
        MapFixture f;
        f.open();
        f.map.locate(false);
        f.fixFails();
        QCOMPARE(f.map.locationMessage(),
                 QString("Current location unavailable. You can move the map or search."));
        QVERIFY(!f.map.locating());
        QVERIFY(!f.map.hasCurrentPosition());
        QVERIFY(!f.store->hasError());
        f.map.locate(false);
        f.fixAt(10.7, 106.6);
        QCOMPARE(f.map.locationMessage(), QString());
        // Without a store there is no position service: the same notice.
        PlacesMapViewModel bare;
        bare.locate(true);
        QTRY_VERIFY(!bare.locating());
        QVERIFY(!bare.locationMessage().isEmpty());
    }

    // The position comes from the app's location service, as on the meeting map: the
    // platform the store was given (here scripted; on the desktop GeoClue or the NMEA replay),
    // timed out on the store's clock.
    void thePositionComesFromTheAppsLocationService_data() {
        QTest::addColumn<int>("authorization");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("found");
        QTest::newRow("a fix") << int(LocationAuthorization::AuthorizedWhenInUse) << true << true;
        QTest::newRow("refused") << int(LocationAuthorization::Denied) << true << false;
        QTest::newRow("no answer in 20 s")
            << int(LocationAuthorization::AuthorizedWhenInUse) << false << false;
    }
    void thePositionComesFromTheAppsLocationService() {
        QFETCH(int, authorization);
        QFETCH(bool, answers);
        QFETCH(bool, found);
        MapFixture f;
        f.location.status = LocationAuthorization(authorization);
        if (answers)
            f.location.answerWith(Position{10.7601, 106.6602});
        f.open();
        QSignalSpy moves(&f.map, &PlacesMapViewModel::cameraRequested);
        f.map.appear();
        if (!answers) {
            QVERIFY(f.map.locating());
            f.clock.advance(LocationService::timeout - 1s);
            QVERIFY(f.map.locating());
            f.clock.advance(1s);
        }
        QVERIFY(!f.map.locating());
        QCOMPARE(f.map.hasCurrentPosition(), found);
        QCOMPARE(f.map.locationMessage().isEmpty(), found);
        if (found) {
            QCOMPARE(f.map.currentLatitude(), 10.7601);
            QCOMPARE(lastRequest(moves).lng, 106.6602);
        }
    }

    // A location result that arrives after the screen closed is dropped without harm.
    void closingWhileLocatingDropsTheResult() {
        MapFixture f;
        f.open();
        auto map = std::make_unique<PlacesMapViewModel>();
        map->setStore(f.store.get());
        map->locate(true);
        QCOMPARE(f.positionRequests(), 1);
        map.reset(); // the request ends with the screen's own service
        QCOMPARE(f.location.managers.size(), std::size_t(1));
        QVERIFY(!f.store->hasError());
    }

    void onlyTheFirstFiftyFriendsInView() {
        MapFixture f;
        QJsonArray friends;
        friends.append(profileAt("away", "Away", 11.5, 107.5));
        for (int i = 0; i < 60; ++i)
            friends.append(profileAt("f" + QString::number(i), "Friend " + QString::number(i),
                                     cityLat + i * perMetre, cityLng));
        f.appData["friends"] = friends;
        f.open();
        f.showAround(cityLat, cityLng, 2000);
        const RowListModel* shown = f.map.friends();
        QCOMPARE(shown->count(), 50);
        QCOMPARE(shown->ids().first(), QString("f0"));
        QCOMPARE(shown->ids().last(), QString("f49"));
    }

    void cardShowsTheSelectedPlaceWhileInView_data() {
        QTest::addColumn<QJsonValue>("ratingLabel");
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("ratingText");
        QTest::newRow("number") << QJsonValue(QJsonValue::Undefined) << 4.0 << "4.0";
        QTest::newRow("rounded") << QJsonValue(QJsonValue::Undefined) << 4.26 << "4.3";
        QTest::newRow("label instead") << QJsonValue("New") << 4.26 << "New";
    }
    void cardShowsTheSelectedPlaceWhileInView() {
        QFETCH(QJsonValue, ratingLabel);
        QFETCH(double, rating);
        QFETCH(QString, ratingText);
        MapFixture f;
        f.appData["locations"] = QJsonArray{
            placeJson("c1", "Cộng Cà Phê", cityLat, cityLng, "Cà phê", rating, ratingLabel)};
        f.open();
        f.showAround(cityLat, cityLng, 1000);
        f.map.setSelected("c1");
        QVERIFY(f.map.hasSelectedPlace());
        QCOMPARE(f.map.selectedPlace().value("name").toString(), QString("Cộng Cà Phê"));
        QCOMPARE(f.map.selectedPlace().value("ratingText").toString(), ratingText);
        // Out of view the card hides, the selection stays and comes back with the place.
        f.showAround(11.5, 107.5, 1000);
        QVERIFY(!f.map.hasSelectedPlace());
        QCOMPARE(f.map.selected(), QString("c1"));
        f.showAround(cityLat, cityLng, 1000);
        QVERIFY(f.map.hasSelectedPlace());
    }

    // A movement changes the pins at the edges only: the others keep their rows (and delegates).
    void pinsAreKeyed() {
        MapFixture f;
        f.appData["locations"] = placesAroundCentre(100);
        f.open();
        f.showAround(cityLat, cityLng, 500);
        PinListModel* pins = f.map.pins();
        const int before = pins->count();
        QVERIFY(before > 20 && before < 100);
        const int kept = pins->indexOf("p50");
        QVERIFY(kept >= 0);
        const QPersistentModelIndex survivor = pins->index(kept);
        QSignalSpy resets(pins, &QAbstractItemModel::modelReset);
        QSignalSpy changed(pins, &QAbstractItemModel::dataChanged);
        f.showAround(cityLat + 60 * perMetre, cityLng, 500);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(survivor.isValid());
        QCOMPARE(survivor.data(PinListModel::Id).toString(), QString("p50"));
        QCOMPARE(survivor.data(PinListModel::Symbol).toString(), QString("fork.knife"));
        // Every pin shown is in the selection, exactly once.
        QStringList ids = pins->ids();
        ids.removeDuplicates();
        QCOMPARE(ids.size(), pins->count());
        QCOMPARE(pins->count(), f.map.shownCount());
    }

    // Directions name the destination only: the start is wherever the user is.
    void directionsLinks() {
        QCOMPARE(
            MapLinks::geoLink(10.7769, 106.7009, "Phở (Hòa) & Co").toString(QUrl::FullyEncoded),
            QString("geo:10.776900,106.700900?q=10.776900,106.700900(Ph%E1%BB%9F%20H%C3%B2a%20%26%"
                    "20Co)"));
        QCOMPARE(MapLinks::webDirections(10.7769, 106.7009).toString(QUrl::FullyEncoded),
                 QString("https://www.openstreetmap.org/directions?engine=fossgis_osrm_car"
                         "&route=%3B10.776900%2C106.700900"));
    }

    // The store prepares the catalogue once per refresh that brings it, and every map screen
    // reads the same one.
    void catalogueIsSharedAndKeptAcrossPartialRefreshes() {
        MapFixture f;
        f.appData["locations"] = placesAroundCentre(10);
        f.open();
        const Place* first = &f.store->catalogue().places().front();
        f.appData["locations"] = QJsonArray{};
        f.appData["locationsIncluded"] = false;
        f.reload(); // without the catalogue: the cached one stays
        QCOMPARE(&f.store->catalogue().places().front(), first);
        PlacesMapViewModel other;
        other.setStore(f.store.get());
        other.cameraMoved(cityLat, cityLng, 0.02, 0.02);
        QCOMPARE(other.total(), 10);
        f.appData["locations"] = placesAroundCentre(4, "q");
        f.appData["locationsIncluded"] = true;
        QVERIFY(await(f.store->refresh(true)).value);
        QCOMPARE(f.store->catalogue().size(), std::size_t(4));
        QCOMPARE(other.total(), 4);
    }
};

QTEST_MAIN(TestPlacesMap)
#include "tst_placesmap.moc"
