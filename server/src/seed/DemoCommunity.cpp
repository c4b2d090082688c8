/*
 * Stores friendships, meetings, squads, messages, votes and reactions for a fixed cast, with times
 * counted from one given instant. seedDemoCommunity adds the friendships, then seedMeetings and
 * seedSquads write the rest through one CommunityBuilder, which draws ids and turns offsets into
 * timestamps. Returned ids link the records, so a meeting comes before its location shares, a poll
 * before its votes and a message before its reactions. People are addressed by position, so the
 * list must keep its order and hold at least eight ids. The generator is shared: adding or moving
 * a draw changes the ids drawn after it.
 */
#include "seed/DemoCommunity.h"

#include "base/Clock.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "seed/DemoPhotos.h"
#include "seed/SplitMix64.h"
#include "storage/RondevoStorage.h"
#include "time/DateTools.h"

#include <algorithm>
#include <chrono>

namespace rondevo::server {

namespace {

using namespace std::chrono_literals;
using Members = std::vector<std::pair<std::string, MemberStatus>>;

// The first place of a category, so that each meeting happens somewhere that suits it.
const Place& placeOf(const std::vector<Place>& places, std::string_view category) {
    // The category must match exactly, accents included. Without a match the first place of the
    // catalogue is used, so `places` must not be empty. The result refers into that vector and is
    // valid only while the vector lives unchanged.
    const auto found = std::find_if(places.begin(), places.end(),
                                    [&](const Place& place) { return place.category == category; });
    return found != places.end() ? *found : places.front();
}

// Keeps references to the storage and the generator, so both must outlive it. The instant is a
// copy, which gives all stamps of one run the same base.
class CommunityBuilder {
public:
    CommunityBuilder(RondevoStorage& storage, Instant now, SplitMix64& random)
        : storage_(storage)
        , now_(now)
        , random_(random) {}

    // Completes a draft, stores it together with its notifications and returns the new id. The
    // draft is taken by value, so the caller's copy never receives the id and later calls must use
    // the returned one. `fromNow` only picks the day, while `time` is stored as given: 48h with
    // "19:00" means 19:00 two days ahead, whatever the hour is now.
    std::string meeting(Meeting meeting, std::chrono::hours fromNow, std::string_view time,
                        const Members& members,
                        const std::vector<std::pair<std::string, std::string>>& notices) {
        meeting.id = random_.hexId();
        meeting.date = DateTools::date(now_ + fromNow);
        meeting.time = std::string(time);
        // Creates the empty list first, because the pushes below go through an optional that must
        // hold a value.
        meeting.members.emplace();
        for (const auto& [userId, status] : members)
            meeting.members->push_back({userId, status, std::nullopt});
        std::vector<AppNotification> notifications;
        for (const auto& [userId, type] : notices) {
            // Only invites stay unread; other types are marked read one hour ago, an hour after
            // their creation stamp. The demo account therefore gets one read notice, the closed
            // birthday poll, and one unread, the tea invite.
            const bool read = type != "meeting_invite";
            notifications.push_back({random_.hexId(), userId, meeting.createdBy, meeting.id, type,
                                     read ? std::optional(stamp(-1h)) : std::nullopt, stamp(-2h),
                                     Payload{{"meeting_title", JSONValue{meeting.title}}}});
        }
        storage_.createMeeting(meeting, stamp(-48h), notifications);
        return meeting.id;
    }

    // `ago` is a positive age that gets negated for the stamp: 180min becomes three hours before
    // now_. Reactions and bill payments refer to the returned id.
    std::string message(const std::string& squadId, const std::string& userId, std::string type,
                        std::string content, std::chrono::minutes ago,
                        std::optional<Bill> bill = std::nullopt) {
        SquadMessage message{random_.hexId(),    squadId,         userId,      std::move(type),
                             std::move(content), std::move(bill), stamp(-ago), std::nullopt,
                             std::nullopt,       std::nullopt,    std::nullopt};
        storage_.addMessage(message);
        return message.id;
    }

    // The sign gives the direction: stamp(-3min) lies in the past, stamp(20h) ahead. Hours convert
    // to minutes without loss.
    std::string stamp(std::chrono::minutes offset) const { return formatTimestamp(now_ + offset); }
    // Lets squad and poll ids, which are drawn outside the builder, come from the same repeatable
    // sequence.
    SplitMix64& random() { return random_; }

private:
    RondevoStorage& storage_;
    Instant now_;
    SplitMix64& random_;
};

// Fills in what the demo meetings have in common. Venue, confirmed place and capacity are left to
// the caller; id, date, time and members are set later by CommunityBuilder::meeting.
Meeting draft(std::string title, std::string description, std::string emoji, MeetingType type,
              MeetingStatus status, const std::string& organiser) {
    Meeting meeting;
    meeting.title = std::move(title);
    meeting.description = std::move(description);
    meeting.emoji = std::move(emoji);
    meeting.type = type;
    meeting.status = status;
    meeting.createdBy = organiser;
    return meeting;
}

// The demo account plays a different part from meeting to meeting: it organises the past coffee
// and the bar night, has accepted the birthday, has yet to answer the tea and is not a member of
// the public run.
void seedMeetings(CommunityBuilder& build, RondevoStorage& storage,
                  const std::vector<std::string>& p, const std::vector<Place>& places) {
    Meeting past = draft("Cà phê cuối tuần", "Cà phê sáng và chuyện trò", "☕", MeetingType::Private,
                         MeetingStatus::Completed, p[0]);
    past.confirmedLocationId = placeOf(places, "Cà phê").id;
    build.meeting(past, -120h, "08:30",
                  {{p[0], MemberStatus::Accepted},
                   {p[1], MemberStatus::Accepted},
                   {p[2], MemberStatus::Accepted}},
                  {});

    Meeting birthday = draft("Ăn tối sinh nhật Hà", "Mừng sinh nhật Thu Hà", "🎂",
                             MeetingType::Private, MeetingStatus::Confirmed, p[2]);
    const Place& restaurant = placeOf(places, "Nhà hàng");
    birthday.confirmedLocationId = restaurant.id;
    birthday.venueName = restaurant.name;
    birthday.venueAddress = restaurant.address;
    const std::string birthdayId = build.meeting(birthday, 48h, "19:00",
                                                 {{p[2], MemberStatus::Accepted},
                                                  {p[0], MemberStatus::Accepted},
                                                  {p[1], MemberStatus::Accepted},
                                                  {p[3], MemberStatus::Pending}},
                                                 {{p[0], "poll_closed"}});
    // Minh Anh and Thu Hà are on their way, a couple of kilometres out, from either side.
    storage.setLocationShare(birthdayId, p[1],
                             LocationShare{restaurant.lat + 0.014, restaurant.lng - 0.011,
                                           "Live location", build.stamp(-3min), std::nullopt});
    // A hundredth of a degree is about 1.1 km here, so 0.009 south and 0.016 east are roughly 1.0
    // and 1.75 km, about 2 km in a straight line.
    storage.setLocationShare(birthdayId, p[2],
                             LocationShare{restaurant.lat - 0.009, restaurant.lng + 0.016,
                                           "Live location", build.stamp(-1min), std::nullopt});

    // A poll still running: two votes for the first bar, one for the pub.
    Meeting night = draft("Đi nhậu cuối tháng", "Chọn quán cùng nhau nhé", "🍻",
                          MeetingType::Private, MeetingStatus::Planning, p[0]);
    const std::string nightId = build.meeting(night, 96h, "20:00",
                                              {{p[0], MemberStatus::Accepted},
                                               {p[1], MemberStatus::Accepted},
                                               {p[3], MemberStatus::Accepted},
                                               {p[4], MemberStatus::Pending}},
                                              {{p[4], "meeting_invite"}});
    // The votes below pick from this list by position: options[0] is the bar, options[1] the pub,
    // and options[2] gets no vote. Reordering it would move the votes to other places.
    const std::vector<std::string> options{placeOf(places, "Bar").id, placeOf(places, "Pub").id,
                                           placeOf(places, "Quán nhậu").id};
    // The votes need the id returned here. The stamp passed in lies 20 hours ahead, well before
    // the night itself, which is four days away.
    const std::string pollId =
        storage.addPollOptions(nightId, build.random().hexId(), build.stamp(20h), p[0], options);
    storage.setVote(pollId, p[1], options[0], build.stamp(-50min));
    storage.setVote(pollId, p[3], options[1], build.stamp(-40min));
    storage.setVote(pollId, p[0], options[0], build.stamp(-30min));

    Meeting tea = draft("Trà sữa sau giờ làm", "", "🧋", MeetingType::Private,
                        MeetingStatus::Planning, p[1]);
    build.meeting(tea, 72h, "17:30",
                  {{p[1], MemberStatus::Accepted},
                   {p[5], MemberStatus::Accepted},
                   {p[0], MemberStatus::Pending}},
                  {{p[0], "meeting_invite"}});

    Meeting run = draft("Chạy bộ sáng Chủ nhật", "Chạy 5 km quanh công viên, ai cũng được tham gia",
                        "🏃", MeetingType::Public, MeetingStatus::Planning, p[5]);
    const Place& park = placeOf(places, "Công viên");
    run.venueName = park.name;
    run.venueAddress = park.address;
    run.capacity = 30;
    build.meeting(run, 144h, "06:00",
                  {{p[5], MemberStatus::Accepted},
                   {p[6], MemberStatus::Accepted},
                   {p[7], MemberStatus::Accepted}},
                  {});
}

// `now` must be the instant the builder was made with, since the squads' creation stamps use it
// directly while the messages use the builder's. The squads are 30 and 10 days old (720h and
// 240h), so both are older than their first messages, sent 3 and 5 hours ago.
void seedSquads(CommunityBuilder& build, RondevoStorage& storage, const std::vector<std::string>& p,
                Instant now) {
    const Squad coffee{build.random().hexId(),
                       "Hội cà phê sáng",
                       "☕",
                       "Cà phê mỗi sáng thứ Bảy",
                       "#7C3AED",
                       {p[0], p[1], p[2], p[3], p[4]},
                       p[0],
                       formatTimestamp(now - 720h)};
    storage.createSquad(coffee);
    const std::string ask =
        build.message(coffee.id, p[1], "text", "Sáng mai ai đi cà phê không?", 180min);
    build.message(coffee.id, p[0], "text", "Mình đi! 7 giờ nhé", 170min);
    const std::string photo =
        build.message(coffee.id, p[2], "image", std::string(demoCoffeePhoto), 120min);
    // 185000 divides evenly among the four people listed, 46250 each. The payer p[3] is one of
    // them; p[4] belongs to the squad but has no part in the bill.
    Bill bill =
        *Bill::equalSplit("Cà phê sáng thứ Bảy", 185000, "VND", p[3], {p[0], p[1], p[2], p[3]});
    const std::string billId =
        build.message(coffee.id, p[3], "bill", bill.title, 60min, std::move(bill));
    // A bill is addressed by the id of the message that carries it. Only p[1] is marked as paid,
    // so the demo account still has its own share to settle.
    storage.markSharePaid(billId, p[1]);
    // The payer takes transfers, so the others can settle their shares by payment code.
    storage.setBankAccount(p[3], BankAccount{p[3], "970436", "1023456789", "LE QUOC BAO"});
    // Each reaction is stamped after the message it belongs to: the question is 180 minutes old
    // and its reaction 175. The two hearts on the photo come from different people.
    storage.toggleReaction(ask, "👍", p[0], build.stamp(-175min));
    storage.toggleReaction(photo, "❤️", p[0], build.stamp(-110min));
    storage.toggleReaction(photo, "❤️", p[4], build.stamp(-100min));
    storage.toggleReaction(billId, "🎉", p[2], build.stamp(-50min));

    const Squad badminton{build.random().hexId(),
                          "Team cầu lông",
                          "🏸",
                          "Tối thứ Ba và thứ Năm",
                          "#0EA5E9",
                          {p[5], p[0], p[6], p[7]},
                          p[5],
                          formatTimestamp(now - 240h)};
    storage.createSquad(badminton);
    build.message(badminton.id, p[5], "text", "Tối nay sân số 3 nha mọi người", 300min);
    build.message(badminton.id, p[6], "text", "Ok, mình mang cầu", 290min);
}

} // namespace

void seedDemoCommunity(RondevoStorage& storage, const std::vector<std::string>& people,
                       const std::vector<Place>& places, Instant now, SplitMix64& random) {
    // Stops at 6 so that p[7] stays a non-friend, whom the demo account meets only in the
    // badminton squad.
    for (std::size_t friendIndex = 1; friendIndex <= 6; ++friendIndex)
        storage.addFriendship(people[0], people[friendIndex]);
    CommunityBuilder build(storage, now, random);
    seedMeetings(build, storage, people, places);
    seedSquads(build, storage, people, now);
}

} // namespace rondevo::server
