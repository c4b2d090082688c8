// Every list a screen model publishes, watched by QAbstractItemModelTester while the store's
// snapshots come, change in every way a list can (rows added, removed, moved and changed) and
// go with a sign-out.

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

QJsonObject place(const QString& id, const QString& name, double lat, double lng,
                  const QString& category = "Quán ăn") {
    return {{"id", id},
            {"name", name},
            {"address", "1 Đồng Khởi"},
            {"category", category},
            {"lat", lat},
            {"lng", lng},
            {"image", ""},
            {"rating", 4.5},
            {"avgDistance", "1 km"}};
}

QJsonObject member(const QString& userId, const QString& status, bool sharing = false) {
    QJsonObject json = memberJson(userId, status);
    if (sharing)
        json["locationShare"] = QJsonObject{{"lat", 10.776},
                                            {"lng", 106.701},
                                            {"label", "Live location"},
                                            {"sharedAt", "2025-02-28T23:55:00Z"}};
    return json;
}

QJsonObject meeting(const QString& id, const QString& title, const QString& date,
                    const QString& status, const QJsonArray& members,
                    const QJsonArray& pollOptions = {}) {
    QJsonObject json = meetingJson(id, title, date, "19:30", status);
    json["members"] = members;
    if (status == "confirmed")
        json["confirmedLocationId"] = "p2";
    if (!pollOptions.isEmpty())
        json["poll"] = QJsonObject{{"id", "poll-" + id},
                                   {"meetingId", id},
                                   {"options", pollOptions},
                                   {"endsAt", "2025-03-05T00:00:00Z"},
                                   {"createdBy", "u2"}};
    return json;
}

QJsonObject option(const QString& locationId, const QJsonArray& votes) {
    return {{"locationId", locationId}, {"votes", votes}};
}

QJsonObject message(const QString& id, const QString& userId, const QString& type,
                    const QString& content) {
    return {{"id", id},     {"squadId", "s1"},    {"userId", userId},
            {"type", type}, {"content", content}, {"timestamp", "2025-02-28T05:30:00Z"}};
}

QJsonObject bill(const QString& id, bool u1Paid) {
    QJsonObject json = message(id, "u2", "bill", "Lẩu");
    json["bill"] = QJsonObject{
        {"title", "Lẩu"},
        {"total", 150000},
        {"currency", "VND"},
        {"paidBy", "u2"},
        {"splits", QJsonArray{QJsonObject{{"userId", "u1"}, {"amount", 75000}, {"paid", u1Paid}},
                              QJsonObject{{"userId", "u2"}, {"amount", 75000}, {"paid", true}}}}};
    return json;
}

// A week of the user's city: places, friends, meetings in every status, a poll, notifications
// and a squad's conversation. `later` is the same week a little on: a meeting added, one gone,
// the order of the places changed, votes and members changed, messages added and answered.
void fill(ViewFixture& f, bool later) {
    QJsonArray places{place("p1", "Phở Hòa", 10.7769, 106.7009),
                      place("p2", "Cộng Cà Phê", 10.7772, 106.7021, "Cà phê"),
                      place("p3", "Bến Thành", 10.7725, 106.6980, "Chợ"),
                      place("p4", "Bitexco", 10.7716, 106.7044, "Tham quan")};
    if (later) {
        places.removeAt(2);
        places.append(place("p5", "Lẩu Dê", 10.7801, 106.6950));
        places.append(place("p3", "Bến Thành", 10.7725, 106.6980, "Chợ"));
    }
    f.appData["locations"] = places;
    f.appData["users"] =
        QJsonArray{profileJson("u1", "Linh"), profileJson("u2", "Minh"), profileJson("u3", "Thảo")};
    f.appData["friends"] = later ? QJsonArray{profileJson("u3", "Thảo"), profileJson("u2", "Minh")}
                                 : QJsonArray{profileJson("u2", "Minh")};

    const QJsonArray crew{member("u1", "accepted", later), member("u2", "accepted", true),
                          member("u3", later ? "accepted" : "pending")};
    QJsonArray meetings{
        meeting("m1", "Ăn tối", "2025-03-07", "planning", crew,
                {option("p1", later ? QJsonArray{"u2", "u1"} : QJsonArray{"u2"}), option("p2", {}),
                 option("p3", later ? QJsonArray{"u3"} : QJsonArray{})}),
        meeting("m2", "Cà phê sáng", "2025-03-02", "confirmed", crew),
        meeting("m3", "Đi chợ", "2025-02-20", "completed", crew)};
    if (later) {
        meetings.removeAt(2);
        meetings.prepend(meeting("m4", "Xem phim", "2025-03-03", "confirmed",
                                 {member("u1", "accepted"), member("u3", "declined")}));
    }
    f.setMeetings(meetings);
    f.setPublicMeetings(later
                            ? QJsonArray{meeting("e2", "Chợ đêm", "2025-03-08", "planning", {}),
                                         meeting("e1", "Hội sách", "2025-03-04", "planning", {})}
                            : QJsonArray{meeting("e1", "Hội sách", "2025-03-04", "planning", {})});
    QJsonArray notifications{
        notificationJson("n1", "meeting_invite", "2025-02-28T20:00:00Z", QJsonValue(), "m1"),
        notificationJson("n2", "poll_closed", "2025-02-27T20:00:00Z", "2025-02-28T08:00:00Z")};
    if (later)
        notifications.prepend(notificationJson("n3", "meeting_confirmed", "2025-02-28T22:00:00Z",
                                               QJsonValue(), "m4"));
    f.setNotifications(notifications);

    f.squadsData["squads"] = later ? QJsonArray{squadJson("s2", "Chạy bộ", {"u1", "u3"}),
                                                squadJson("s1", "Crew", {"u1", "u2", "u3"})}
                                   : QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
    QJsonObject hello = message("c1", "u2", "text", "Tối nay ăn gì?");
    if (later)
        hello["reactions"] =
            QJsonArray{QJsonObject{{"emoji", "👍"}, {"userIds", QJsonArray{"u1", "u3"}}}};
    QJsonArray messages{hello, message("c2", "u1", "image", "https://example.com/lau.jpg"),
                        bill("c3", later)};
    if (later)
        messages.append(message("c4", "u3", "text", "Mình tới liền"));
    f.squadsData["messages"] = messages;
}

// Address search answers for the profile; it outlives every screen of the test.
ScriptedGeocoder& geocoder() {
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
        if (!(property.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (auto* list =
                qobject_cast<QAbstractItemModel*>(property.read(&object).value<QObject*>()))
            lists.append(list);
    }
    return lists;
}

void appear(QObject& object) {
    if (object.metaObject()->indexOfMethod("appear()") >= 0)
        QMetaObject::invokeMethod(&object, "appear");
}

} // namespace

Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(Use)

class TestListModels : public QObject {
    Q_OBJECT

private slots:
    void everyListStaysConsistent_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<int>("lists");
        QTest::addColumn<Use>("use");
        const Use nothing = [](QObject&) {};
        const Use findAddress = [](QObject& screen) {
            auto& profile = static_cast<ProfileViewModel&>(screen);
            profile.setAddress("quan");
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
        ViewFixture f;
        fill(f, false);
        const std::unique_ptr<QObject> screen = make(f.store.get());

        const QList<QAbstractItemModel*> models = listsOf(*screen);
        QCOMPARE(models.size(), lists);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel* model : models)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));

        f.load();
        QCOMPARE(f.store->error(), QString());
        appear(*screen);
        f.clock.advance(1s); // past every typing pause
        use(*screen);
        int filled = 0;
        for (QAbstractItemModel* model : models)
            filled += model->rowCount() > 0 ? 1 : 0;
        QVERIFY2(filled > 0, "the week fills none of the screen's lists");

        fill(f, true);
        f.reload();
        f.clock.advance(1s);
        fill(f, false);
        f.reload();
        f.clock.advance(1s);

        f.store->clearSession();
        f.clock.advance(1s);
        if (QTest::currentTestFailed())
            return;
        for (QAbstractItemModel* model : models)
            QCOMPARE(model->rowCount(), 0);
    }
};

QTEST_MAIN(TestListModels)
#include "tst_list_models.moc"
