// Every list a screen model publishes, watched by QAbstractItemModelTester while the store's
// snapshots come, change in every way a list can (rows added, removed, moved and changed) and
// go with a sign-out.

#include "SampleWeek.h"
#include "ViewFixture.h"
#include "components/MemberPickerModel.h"
#include "events/PublicEventsViewModel.h"
#include "geocoding/ScriptedGeocoder.h"
#include "home/HomeViewModel.h"
#include "map/PlacesMapViewModel.h"
#include "meetingmap/MeetingMapViewModel.h"
#include "meetings/MeetingDetailViewModel.h"
#include "meetings/MeetingsViewModel.h"
#include "notifications/NotificationsViewModel.h"
#include "planning/MeetingPlacePickerViewModel.h"
#include "planning/PollViewModel.h"
#include "profile/ProfileViewModel.h"
#include "squads/BillComposerViewModel.h"
#include "squads/SquadDetailViewModel.h"
#include "squads/SquadsViewModel.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QtTest>

#include <functional>
#include <memory>

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

// Address search answers for the profile; it outlives every screen of the test.
ScriptedGeocoder& geocoder() {
    // One shared instance serves the test; its answers are filled on the first call, and later
    // calls find the list non-empty and leave it alone.
    static ScriptedGeocoder scripted;
    if (scripted.searchAnswer.empty())
        for (const QString& name : QStringList{"Quận 1", "Quận 3", "Thủ Đức"})
            scripted.searchAnswer.push_back({name, name + ", Hồ Chí Minh", 10.77, 106.7, {}, {}});
    return scripted;
}

using Make = std::function<std::unique_ptr<QObject>(AppState*)>;
// What the user does once the screen shows, beyond what the store brings.
using Use = std::function<void(QObject&)>;

template <class Model>
Make screen(std::function<void(Model&)> open = {}) {
    // The returned function owns a copy of open, so it can run long after the data row was built.
    // The store goes in before open runs, so a call such as setMeetingID("m1") already works on a
    // model with its store.
    return [open](AppState* store) {
        auto model = std::make_unique<Model>();
        model->setProperty("store", QVariant::fromValue(store));
        if (open)
            open(*model);
        return model;
    };
}

// The lists an object publishes as properties.
QList<QAbstractItemModel*> listsOf(QObject& object) {
    QList<QAbstractItemModel*> lists;
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Properties of other types are skipped before they are read. The cast below then drops
        // null pointers and objects that are not lists, such as the store itself.
        if (!(property.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (auto* list =
                qobject_cast<QAbstractItemModel*>(property.read(&object).value<QObject*>()))
            lists.append(list);
    }
    return lists;
}

void appear(QObject& object) {
    // Models without an appear() are left alone; asking first avoids the warning that invokeMethod
    // gives for an unknown method.
    if (object.metaObject()->indexOfMethod("appear()") >= 0)
        QMetaObject::invokeMethod(&object, "appear");
}

} // namespace

Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(Use)

class TestListModels : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a way to build the screen, the exact number of list properties listsOf() must
    // find on it, and an extra user step. A screen that gains or loses a list property needs its
    // number changed here.
    void everyListStaysConsistent_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<int>("lists");
        QTest::addColumn<Use>("use");
        const Use nothing = [](QObject&) {};
        // The cast is unchecked, so this step fits only the row that builds a ProfileViewModel.
        const Use findAddress = [](QObject& screen) {
            auto& profile = static_cast<ProfileViewModel&>(screen);
            profile.setAddress("quan");
            // QFAIL leaves only this lambda. The test body carries on and stops at its own
            // currentTestFailed() check.
            if (!await(profile.runFindAddress()).value)
                QFAIL("the address search did not end");
        };

        QTest::newRow("home") << screen<HomeViewModel>() << 1 << nothing;
        QTest::newRow("meetings") << screen<MeetingsViewModel>() << 1 << nothing;
        QTest::newRow("meetings, confirmed only")
            << screen<MeetingsViewModel>([](auto& m) { m.setFilter("confirmed"); }) << 1 << nothing;
        QTest::newRow("meeting detail")
            << screen<MeetingDetailViewModel>([](auto& m) { m.setMeetingID("m1"); }) << 1
            << nothing;
        QTest::newRow("public events") << screen<PublicEventsViewModel>() << 1 << nothing;
        QTest::newRow("notifications") << screen<NotificationsViewModel>() << 1 << nothing;
        QTest::newRow("places map") << screen<PlacesMapViewModel>() << 2 << nothing;
        QTest::newRow("meeting map")
            << screen<MeetingMapViewModel>([](auto& m) { m.setMeetingID("m1"); }) << 4 << nothing;
        QTest::newRow("place picker")
            << screen<MeetingPlacePickerViewModel>([](auto& m) { m.setLimit(20); }) << 2 << nothing;
        QTest::newRow("poll") << screen<PollViewModel>([](auto& m) { m.setMeetingID("m1"); }) << 2
                              << nothing;
        QTest::newRow("profile") << screen<ProfileViewModel>([](auto& m) {
            m.setGeocoder(&geocoder());
        }) << 1 << findAddress;
        QTest::newRow("squads") << screen<SquadsViewModel>() << 1 << nothing;
        QTest::newRow("conversation")
            << screen<SquadDetailViewModel>([](auto& m) { m.setSquadID("s1"); }) << 2 << nothing;
        QTest::newRow("bill") << screen<BillComposerViewModel>([](auto& m) { m.setSquadID("s1"); })
                              << 2 << nothing;
        QTest::newRow("member picker") << screen<MemberPickerModel>() << 1 << nothing;
    }

    void everyListStaysConsistent() {
        QFETCH(Make, make);
        QFETCH(int, lists);
        QFETCH(Use, use);
        // Declaration order matters: testers, screen and fixture are destroyed in reverse, so the
        // testers go before the models they watch and the screen goes before its store.
        ViewFixture f;
        week::fillWeek(f, false);
        const std::unique_ptr<QObject> screen = make(f.store.get());

        // The pointers are taken once and used to the end, so a screen has to keep the same list
        // objects through every reload and the sign-out.
        const QList<QAbstractItemModel*> models = listsOf(*screen);
        QCOMPARE(models.size(), lists);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        // The testers are attached before the first load, so they also see the lists fill. In
        // QtTest mode a broken model signal is recorded as a test failure.
        for (QAbstractItemModel* model : models)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));

        f.load();
        QCOMPARE(f.store->error(), QString());
        appear(*screen);
        f.clock.advance(1s); // past every typing pause
        use(*screen);
        int filled = 0;
        // One filled list is enough: the meeting map passes with one of its four. Without this
        // check a screen that never received data would pass with empty lists.
        for (QAbstractItemModel* model : models)
            filled += model->rowCount() > 0 ? 1 : 0;
        QVERIFY2(filled > 0, "the week fills none of the screen's lists");

        // Going to the changed week and back runs each difference in both directions: a row that
        // one reload adds, the next one removes.
        week::fillWeek(f, true);
        f.reload();
        f.clock.advance(1s);
        week::fillWeek(f, false);
        f.reload();
        f.clock.advance(1s);

        f.store->clearSession();
        f.clock.advance(1s);
        // A tester's failure does not end this function, so it is checked here, before the row
        // counts could add a second, less telling message.
        if (QTest::currentTestFailed())
            return;
        // After the sign-out no list may keep a row, including those that were filled by the use
        // step.
        for (QAbstractItemModel* model : models)
            QCOMPARE(model->rowCount(), 0);
    }
};

QTEST_MAIN(TestListModels)
#include "tst_list_models.moc"
