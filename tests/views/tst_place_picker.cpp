/*
 * Tests the picker for meeting places: choosing under a limit, handing over the choice, focus,
 * camera moves and the delayed search. A test fills the catalogue, and PickerFixture::open() loads
 * it, passes the limit and the caller's choice to the picker and makes it appear. Taps change a
 * draft, which replaces the caller's choice when confirm() is called. The listed rows depend on
 * both the applied search and the map's view, so a test moves the clock or the camera to change
 * them.
 */
#include "ViewFixture.h"
#include "planning/MeetingPlacePickerViewModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

constexpr double cityLat = 10.7769;
constexpr double cityLng = 106.7009;
// Degrees of latitude per metre, at 111320 m to the degree. Thirty metres north of the centre is
// cityLat + 30 * perMetre.
constexpr double perMetre = 1 / 111320.0;

// The default address contains no "pho" when folded. In the search test a match can therefore come
// from a name or from the one address set there on purpose.
QJsonObject placeJson(const QString& id, const QString& name, double lat, double lng,
                      const QString& address = "1 Đồng Khởi") {
    return {
        {"id", id},   {"name", name}, {"address", address}, {"category", "Quán ăn"}, {"lat", lat},
        {"lng", lng}, {"image", ""},  {"rating", 4.5},      {"avgDistance", "1 km"}};
}

// n places within a few hundred metres of the city centre, p0 nearest.
QJsonArray placesAroundCentre(int n) {
    QJsonArray places;
    // Places are 10 m apart going north, so p24 lies 240 m from the centre and the full list of 25
    // stays within the first view.
    for (int i = 0; i < n; ++i)
        places.append(placeJson("p" + QString::number(i), "Place " + QString::number(i),
                                cityLat + i * 10 * perMetre, cityLng));
    return places;
}

struct PickerFixture : ViewFixture {
    MeetingPlacePickerViewModel picker;

    // The limit and the caller's choice are set before appear(), which uses the choice for the
    // draft, the focus and the first camera position.
    void open(int limit, const QStringList& selected = {}) {
        load();
        picker.setStore(store.get());
        picker.setLimit(limit);
        picker.setSelected(selected);
        picker.appear();
    }
    // A place that is not listed gives an empty map, which reads as neither enabled nor chosen.
    // Checking a row for true thus also proves that it is listed.
    QVariantMap row(const QString& id) const {
        const int index = picker.rows()->indexOf(id);
        return index < 0 ? QVariantMap() : picker.rows()->get(index);
    }
};

// The end is exclusive: ids("p", 0, 20) runs from p0 to p19.
QStringList ids(const QString& prefix, int from, int to) {
    QStringList list;
    for (int i = from; i < to; ++i)
        list << prefix + QString::number(i);
    return list;
}

} // namespace

class TestPlacePicker : public QObject {
    Q_OBJECT

private slots:
    // Taps on rows, by the limit's rules: with 1 a new place swaps the choice; above 1 the
    // unchosen rows are disabled once the limit is reached, and the chosen stay enabled.
    void limitRules_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<bool>("otherEnabled"); // p24, never tapped
        QTest::addColumn<bool>("doneEnabled");
        // With a limit of 1 an empty draft cannot be confirmed, whereas the last row shows that a
        // limit of 20 allows it.
        QTest::newRow("1: nothing chosen") << 1 << QStringList{} << QStringList{} << true << false;
        QTest::newRow("1: one") << 1 << QStringList{"p1"} << QStringList{"p1"} << true << true;
        QTest::newRow("1: another swaps")
            << 1 << QStringList{"p1", "p2"} << QStringList{"p2"} << true << true;
        QTest::newRow("1: again unchooses")
            << 1 << QStringList{"p1", "p1"} << QStringList{} << true << false;
        // Reaching the limit disables the places that were not chosen. With a limit of 1 they stay
        // enabled, because tapping one swaps the choice.
        QTest::newRow("3: full") << 3 << QStringList{"p1", "p2", "p3"}
                                 << QStringList{"p1", "p2", "p3"} << false << true;
        QTest::newRow("3: a fourth is ignored") << 3 << QStringList{"p1", "p2", "p3", "p4"}
                                                << QStringList{"p1", "p2", "p3"} << false << true;
        QTest::newRow("3: unchoosing frees a place")
            << 3 << QStringList{"p1", "p2", "p3", "p2"} << QStringList{"p1", "p3"} << true << true;
        QTest::newRow("20: full") << 20 << ids("p", 0, 20) << ids("p", 0, 20) << false << true;
        // Taps p0 to p20, of which the last finds the draft full and changes nothing.
        QTest::newRow("20: the 21st is ignored")
            << 20 << ids("p", 0, 21) << ids("p", 0, 20) << false << true;
        QTest::newRow("20: none chosen, done allowed")
            << 20 << QStringList{} << QStringList{} << true << true;
    }
    void limitRules() {
        QFETCH(int, limit);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, draft);
        QFETCH(bool, otherEnabled);
        QFETCH(bool, doneEnabled);
        PickerFixture f;
        // 25 places leave p24 untapped even in the longest row, which goes up to p20, so it can
        // stand for the unchosen ones.
        f.appData["locations"] = placesAroundCentre(25);
        f.open(limit);
        for (const QString& id : taps)
            f.picker.toggle(id);
        QCOMPARE(f.picker.draft(), draft);
        QCOMPARE(f.picker.doneEnabled(), doneEnabled);
        QCOMPARE(f.row("p24").value("enabled").toBool(), otherEnabled);
        // Chosen rows must stay enabled at the limit, or a full draft could no longer be changed.
        for (const QString& id : draft) {
            QVERIFY(f.row(id).value("enabled").toBool());
            QVERIFY(f.row(id).value("chosen").toBool());
        }
        QCOMPARE(f.picker.selectedCountText(),
                 QString("%1 / %2 selected").arg(draft.size()).arg(limit));
        QVERIFY(f.picker.selected().isEmpty()); // the caller's choice waits for "Done"
    }

    // "Done" hands over the chosen places in catalogue order (ids no longer there dropped);
    // reopening starts from the caller's choice, focused on its first place.
    void doneGivesCatalogueOrder() {
        PickerFixture f;
        f.appData["locations"] =
            QJsonArray{placeJson("C", "Cơm tấm", cityLat, cityLng, "9 Lý Tự Trọng"),
                       placeJson("B", "Bún chả", cityLat + 0.001, cityLng),
                       placeJson("A", "Ăn vặt", cityLat + 0.002, cityLng + 0.002, "3 Pasteur")};
        // "gone" is not in the catalogue but stays in the draft as the caller gave it, and can
        // still be unchosen by its id.
        f.open(3, {"A", "gone"});
        QCOMPARE(f.picker.draft(), (QStringList{"A", "gone"}));
        QCOMPARE(f.picker.focusedID(), QString("A"));
        f.picker.toggle("gone");
        f.picker.toggle("C");
        // A spy records signals from its creation on, so it has to exist before confirm() is
        // called.
        QSignalSpy confirmed(&f.picker, &MeetingPlacePickerViewModel::confirmed);
        f.picker.confirm();
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.at(0).at(0).toStringList(), (QStringList{"C", "A"}));
        // The second argument carries the places themselves, in the same order as the ids in the
        // first.
        const QVariantList places = confirmed.at(0).at(1).toList();
        QCOMPARE(places.size(), 2);
        QCOMPARE(places.at(0).toMap().value("name").toString(), QString("Cơm tấm"));
        QCOMPARE(places.at(0).toMap().value("address").toString(), QString("9 Lý Tự Trọng"));
        QCOMPARE(places.at(1).toMap().value("id").toString(), QString("A"));
        // The picker's own choice keeps the order of the draft, A before C, while the signal lists
        // C first as the catalogue does.
        QCOMPARE(f.picker.selected(), (QStringList{"A", "C"}));
    }

    // Appearing moves the map to the first chosen place with a position, else home; a pin tap
    // only focuses; the first search run, 300 ms on, clears the focus without moving the map.
    void appearingAndPins() {
        PickerFixture f;
        f.appData["locations"] = QJsonArray{placeJson("nowhere", "Không chỗ", 0, 0),
                                            placeJson("far", "Xa", 10.80, 106.65),
                                            placeJson("near", "Gần", cityLat, cityLng)};
        f.load();
        f.picker.setStore(f.store.get());
        f.picker.setLimit(20);
        // The order given here differs from the catalogue's. "nowhere" is first in the catalogue
        // but has no usable position at 0, 0, so "far" decides where the map goes.
        f.picker.setSelected({"near", "far", "nowhere"});
        QSignalSpy moves(&f.picker, &MeetingPlacePickerViewModel::cameraRequested);
        f.picker.appear();
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.at(0).at(0).toDouble(), 10.80); // "far" comes first in the catalogue
        QCOMPARE(f.picker.focusedID(), QString("far"));
        QVERIFY(f.picker.hasFocusedPlace());

        f.picker.focus("near");
        QCOMPARE(f.picker.focusedPlace().value("name").toString(), QString("Gần"));
        // Focusing a place leaves the draft alone: three were chosen before and three are after.
        QCOMPARE(f.picker.draft().size(), 3);
        // Stopping 1 ms short and then adding it pins the delay at exactly 300 ms after appearing.
        f.clock.advance(299ms);
        QCOMPARE(f.picker.focusedID(), QString("near"));
        f.clock.advance(1ms);
        QVERIFY(f.picker.focusedID().isEmpty() && !f.picker.hasFocusedPlace());
        QCOMPARE(moves.size(), 1);

        // Nothing chosen: the user's home (profileJson puts it at 10.77, 106.7).
        MeetingPlacePickerViewModel again;
        again.setStore(f.store.get());
        QSignalSpy homeMoves(&again, &MeetingPlacePickerViewModel::cameraRequested);
        again.appear();
        QCOMPARE(homeMoves.size(), 1);
        QCOMPARE(homeMoves.at(0).at(0).toDouble(), 10.77);
    }

    // The search applies 300 ms after the last keystroke, folded ("pho" finds "Phở"), and
    // moves the map to the nearest match; clearing it lists everything again where the map is.
    void searchWaitsForAPause() {
        PickerFixture f;
        QJsonArray places = placesAroundCentre(5);
        places.append(placeJson("pho-far", "Phở Hòa", 10.90, 106.60));
        // Both out of the first view, 3.3 km north.
        places.append(placeJson("pho-near", "PHỞ 24", cityLat + 0.03, cityLng));
        places.append(placeJson("bun", "Bún bò", cityLat + 0.03, cityLng + 0.001, "Phố Huế"));
        // Without a user there is no home to open at, so the map starts at the city, where p0 to
        // p4 are in view.
        f.appData["currentUser"] = QJsonValue::Null;
        f.appData["locations"] = places;
        f.open(20);
        // Lets the search run that follows appearing finish first, so that its timer does not mix
        // with the keystrokes below.
        f.clock.advance(300ms);
        QCOMPARE(f.picker.rows()->count(), 5);
        QSignalSpy moves(&f.picker, &MeetingPlacePickerViewModel::cameraRequested);

        f.picker.setSearch("p");
        f.clock.advance(200ms);
        // The second entry restarts the wait. By the next check 499 ms have passed since the first
        // keystroke but 299 ms since the last, so nothing may have been applied. The blanks around
        // the text are trimmed.
        f.picker.setSearch(" pho ");
        f.clock.advance(299ms);
        QCOMPARE(moves.size(), 0);
        QVERIFY(f.picker.appliedSearch().isEmpty());
        f.clock.advance(1ms);
        QCOMPARE(f.picker.appliedSearch(), QString("pho"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.at(0).at(0).toDouble(), cityLat + 0.03);
        // Name or address: "Phố Huế" folds to "pho hue".
        QCOMPARE(f.picker.rows()->ids(), (QStringList{"pho-near", "bun"}));
        // Both numbers concern the current view. "pho-far" matches the search too, but lies
        // outside the area and is not counted.
        QCOMPARE(f.picker.headerText(), QString("Showing 2 of 2 places in this area"));

        f.picker.setSearch("");
        f.clock.advance(300ms);
        QCOMPARE(moves.size(), 1); // the map stays by the match
        // The search no longer filters, but the view is still 3.3 km north of the centre. The list
        // stays the same because p0 to p4 are out of view.
        QCOMPARE(f.picker.rows()->ids(), (QStringList{"pho-near", "bun"}));
        // Reports a view of 3000 m centred on the city, which reaches 1500 m each way. That takes
        // in p0 to p4, at most 40 m off, and leaves out the two places in the north.
        f.picker.cameraMoved(cityLat, cityLng, 3000 * perMetre, 3000 * perMetre);
        QCOMPARE(f.picker.rows()->count(), 5);
    }

    // The text tells an empty catalogue from an empty view, since moving the map helps in the
    // second case alone. The header is the same for both, because its total counts places in view
    // and not the catalogue.
    void emptyTexts_data() {
        QTest::addColumn<bool>("hasCatalogue");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty catalogue") << false << "No places available yet.";
        QTest::newRow("none in view")
            << true << "No places in this area. Move the map or change your search.";
    }
    void emptyTexts() {
        QFETCH(bool, hasCatalogue);
        QFETCH(QString, text);
        PickerFixture f;
        // With no home the map opens at the city, more than ten degrees of latitude from the
        // single place, which is therefore out of view.
        f.appData["currentUser"] = QJsonValue::Null;
        if (hasCatalogue)
            f.appData["locations"] = QJsonArray{placeJson("far", "Xa", 21.0, 105.8)};
        f.open(1);
        QVERIFY(f.picker.showsEmpty());
        QCOMPARE(f.picker.emptyText(), text);
        QCOMPARE(f.picker.headerText(), QString("Showing 0 of 0 places in this area"));
    }
};

QTEST_MAIN(TestPlacePicker)
#include "tst_place_picker.moc"
