/*
 * Fills the app's records with invented Saigon places, people, meetings and notifications,
 * repeatable from a seed. One Random goes by reference through the helpers, so they share a single
 * stream: adding, removing or moving a draw changes what is generated after it. generateSnapshot
 * works from users to places to meetings to notifications, since later records take ids from
 * earlier ones. Random's pick and below take a remainder by the size, so the lists and bounds
 * given to them must not be empty or zero.
 */
#include "data/SnapshotGenerator.h"

#include <cstdio>

namespace rondevo::bench {

namespace {

// An entry is chosen by remainder of the list's length, so adding or removing one changes the
// picks for an unchanged seed. The lists are filled during static initialisation; call the
// generators once main has begun.
const std::vector<std::string> placeWords{
    "Café",  "Cà phê", "Phở",      "Quán",    "Bún chả", "Bánh mì", "Trà sữa", "Cơm tấm",
    "Lẩu",   "Ốc",     "Bia hơi",  "Kitchen", "Bistro",  "Garden",  "Rooftop", "Corner",
    "House", "Bakery", "Nhà hàng", "Tiệm",    "Sân",     "Chill",   "Saigon",  "Riverside"};
const std::vector<std::string> nameWords{"Hòa",   "Lan",    "Minh",   "Thủy", "Phúc",
                                         "Hương", "Đức",    "An",     "Bình", "Ngọc",
                                         "Sunny", "Little", "Golden", "Mộc",  "Xanh"};
const std::vector<std::string> streets{"Lê Lợi",       "Nguyễn Huệ",    "Pasteur",
                                       "Hai Bà Trưng", "Đồng Khởi",     "Võ Văn Tần",
                                       "Lý Tự Trọng",  "Điện Biên Phủ", "Cách Mạng Tháng 8"};
const std::vector<std::string> districts{"Quận 1",    "Quận 3",  "Quận 5",   "Bình Thạnh",
                                         "Phú Nhuận", "Thủ Đức", "Tân Bình", "Gò Vấp"};
const std::vector<std::string> categories{"cafe",   "restaurant", "bar",    "park",
                                          "cinema", "karaoke",    "bakery", "market"};
const std::vector<std::string> tagWords{"wifi", "outdoor", "late", "cheap", "view", "vegan"};
const std::vector<std::string> familyNames{"Nguyễn", "Trần", "Lê", "Phạm", "Hoàng",
                                           "Huỳnh",  "Phan", "Vũ", "Võ",   "Đặng"};
const std::vector<std::string> givenNames{"An",   "Bình", "Chi",  "Dũng", "Giang", "Hà",
                                          "Khoa", "Linh", "Minh", "Nam",  "Oanh",  "Phúc",
                                          "Quân", "Thảo", "Tuấn", "Vy"};
// Accepted stands twice to weight the draw: two picks in four accept, one is pending and one
// declines.
const std::vector<MemberStatus> statuses{MemberStatus::Pending, MemberStatus::Accepted,
                                         MemberStatus::Accepted, MemberStatus::Declined};
const std::vector<std::string> emojis{"🍜", "☕", "🎲", "🏃", "🎤", "🍻", "🎬", "🧋"};

constexpr double centreLat = 10.7769;
constexpr double centreLng = 106.7009;

// Pads to five digits, so ("user", 7) gives "user-00007". Number 100000 simply takes six digits:
// still unique, but no longer in order when sorted as text.
std::string numbered(const char* prefix, std::size_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%s-%05zu", prefix, number);
    return text;
}

// The remainder keeps the result at two digits and within the buffer: 7 gives "07", 123 gives
// "23".
std::string twoDigits(std::size_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02zu", value % 100);
    return text;
}

// The first letter of a UTF-8 text, whole: "Đặng" gives "Đ", not half of it.
std::string firstLetter(const std::string& text) {
    if (text.empty())
        return text;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length: "N" is 0x4E, so 1; "Đ" starts with 0xC4, so 2. The text must
    // start on a character boundary, as a continuation byte would be taken for a lead.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(0, length);
}

std::string timestamp(Random& random) {
    // Days stop at 28, so the date is valid in whatever month the prefix names. Fixed-width fields
    // make text order the same as time order.
    return "2025-03-" + twoDigits(1 + random.below(28)) + "T" + twoDigits(random.below(24)) + ":" +
           twoDigits(random.below(60)) + ":" + twoDigits(random.below(60)) + "Z";
}

Profile makeProfile(Random& random, std::size_t index) {
    Profile profile;
    profile.id = numbered("user", index);
    // Kept as references because the name and the initials must come from the same two picks:
    // "Nguyễn" and "An" give "NA".
    const std::string& family = random.pick(familyNames);
    const std::string& given = random.pick(givenNames);
    profile.name = family + " " + given;
    profile.initials = firstLetter(family) + firstLetter(given);
    profile.color = "#7C3AED";
    profile.location = {centreLat + random.between(-0.1, 0.1),
                        centreLng + random.between(-0.1, 0.1), random.pick(districts)};
    profile.email = profile.id + "@example.com";
    if (random.chance(0.5))
        profile.avatar = "https://api.example.com/avatars/" + profile.id + ".jpg";
    return profile;
}

Meeting makeMeeting(Random& random, std::size_t index, const std::vector<Profile>& users,
                    const std::vector<Place>& places, bool isPublic) {
    Meeting meeting;
    // Public and private meetings are both numbered from 0, so the prefix is what keeps their ids
    // apart.
    meeting.id = numbered(isPublic ? "event" : "meeting", index);
    meeting.title = random.pick(placeWords) + " " + random.pick(nameWords);
    meeting.description = random.chance(0.5) ? "" : "Gặp nhau sau giờ làm, ai đến sớm giữ bàn nhé.";
    meeting.date = "2025-03-" + twoDigits(1 + random.below(28));
    // Starts on a quarter hour: the draws 0 to 3 become 00, 15, 30 and 45.
    meeting.time = twoDigits(random.below(24)) + ":" + twoDigits(random.below(4) * 15);
    meeting.type = isPublic ? MeetingType::Public : MeetingType::Private;
    meeting.status = random.chance(0.7) ? MeetingStatus::Planning : MeetingStatus::Confirmed;
    meeting.emoji = random.pick(emojis);
    meeting.createdBy = random.pick(users).id;

    std::vector<MeetingMember> members;
    // From 3 to 8 members.
    const std::size_t memberCount = 3 + random.below(6);
    for (std::size_t i = 0; i < memberCount; ++i) {
        MeetingMember member{random.pick(users).id, random.pick(statuses), std::nullopt};
        // Only accepted members can share a location. The second draw is skipped for the others,
        // so the number of draws depends on the status.
        if (member.status == MemberStatus::Accepted && random.chance(0.5))
            member.locationShare = LocationShare{centreLat + random.between(-0.05, 0.05),
                                                 centreLng + random.between(-0.05, 0.05),
                                                 std::nullopt, timestamp(random), std::nullopt};
        members.push_back(std::move(member));
    }

    if (isPublic) {
        meeting.venueName = random.pick(placeWords) + " " + random.pick(streets);
        meeting.venueAddress = std::to_string(1 + random.below(300)) + " " + random.pick(streets);
        meeting.capacity = static_cast<std::int64_t>(10 + random.below(90));
    } else {
        // Only private meetings carry a poll; public ones get a venue and a capacity of 10 to 99
        // instead.
        Poll poll{"poll-" + meeting.id, meeting.id, {}, timestamp(random), meeting.createdBy};
        const std::size_t optionCount = 3 + random.below(3);
        for (std::size_t i = 0; i < optionCount; ++i) {
            std::vector<std::string> votes;
            // Each member is drawn separately for each option, so one may vote for several options
            // or for none.
            for (const MeetingMember& member : members)
                if (random.chance(0.4))
                    votes.push_back(member.userId);
            poll.options.push_back({random.pick(places).id, std::move(votes)});
        }
        meeting.poll = std::move(poll);
    }
    // Moved only now, because the poll loop above still reads the members for its votes.
    meeting.members = std::move(members);
    return meeting;
}

AppNotification makeNotification(Random& random, std::size_t index, const Meeting& meeting,
                                 const std::string& userId) {
    AppNotification notification;
    notification.id = numbered("notification", index);
    notification.userId = userId;
    notification.actorUserId = meeting.createdBy;
    notification.meetingId = meeting.id;
    notification.type = random.chance(0.5) ? "meeting_invite" : "poll_vote";
    if (random.chance(0.5))
        notification.readAt = timestamp(random);
    notification.createdAt = timestamp(random);
    // The payload mixes a string, a number and a boolean, so a reader of the snapshot meets all
    // three kinds.
    notification.payload["meeting_title"] = JSONValue{meeting.title};
    notification.payload["votes"] = JSONValue{static_cast<double>(random.below(10))};
    notification.payload["urgent"] = JSONValue{random.chance(0.2)};
    return notification;
}

} // namespace

std::uint64_t Random::next() {
    // Unsigned addition wraps round by definition. The step is odd, so the state passes through
    // all 64-bit values before repeating, and a seed of 0 works like the rest.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::between(double low, double high) {
    // The shift leaves 53 bits, which a double holds exactly, and the last factor scales them to
    // below 1. For between(-0.1, 0.1), a shifted draw of 2^52 becomes 0.5 and lands on the middle,
    // 0.
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::vector<Place> generatePlaces(std::size_t count, std::uint64_t seed) {
    // Places are drawn one after another from a stream of their own, so with the same seed a
    // shorter list is the beginning of a longer one.
    Random random(seed);
    std::vector<Place> places;
    places.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Place place;
        place.id = numbered("place", i);
        place.name = random.pick(placeWords) + " " + random.pick(nameWords);
        place.address = std::to_string(1 + random.below(300)) + " " + random.pick(streets) + ", " +
                        random.pick(districts);
        place.category = random.pick(categories);
        place.lat = centreLat + random.between(-0.25, 0.25);
        place.lng = centreLng + random.between(-0.25, 0.25);
        place.image = "https://img.example.com/places/" + place.id + ".jpg";
        // Ratings run from 3.0 to 5.0 in tenths: a draw of 17 gives 4.7.
        place.rating = 3 + static_cast<double>(random.below(21)) / 10;
        place.avgDistance =
            std::to_string(1 + random.below(9)) + "." + std::to_string(random.below(10)) + " km";
        if (random.chance(0.6)) {
            std::vector<std::string> tags;
            // Counts down so that the number of tags, 1 to 3, is drawn once; as a loop condition
            // it would be drawn again on each pass.
            for (std::size_t t = random.below(3) + 1; t > 0; --t)
                tags.push_back(random.pick(tagWords));
            place.tags = std::move(tags);
        }
        if (random.chance(0.3))
            place.ratingLabel = "Rất tốt";
        places.push_back(std::move(place));
    }
    return places;
}

AppData generateSnapshot(const SnapshotShape& shape, std::uint64_t seed) {
    Random random(seed);
    AppData data;
    for (std::size_t i = 0; i < shape.users; ++i)
        data.users.push_back(makeProfile(random, i));
    // Needs at least one user, as front() on an empty list is undefined.
    data.currentUser = data.users.front();
    data.currentUser->settings = ProfileSettings::defaults;
    // Starts at 1 to leave out the current user, who is user 0. With 500 users it takes 1, 11 and
    // so on to 491: 50 friends.
    for (std::size_t i = 1; i < data.users.size(); i += 10)
        data.friends.push_back(data.users[i]);

    // Takes a single draw from this stream whatever the number of places, so changing that number
    // does not shift the draws for the meetings.
    data.locations = generatePlaces(shape.places, random.next());
    for (std::size_t i = 0; i < shape.meetings; ++i)
        data.meetings.push_back(makeMeeting(random, i, data.users, data.locations, false));
    for (std::size_t i = 0; i < shape.publicMeetings; ++i)
        data.publicMeetings.push_back(makeMeeting(random, i, data.users, data.locations, true));
    // Notifications refer to private meetings only, so asking for any requires at least one of
    // those. All are addressed to the current user.
    for (std::size_t i = 0; i < shape.notifications; ++i)
        data.notifications.push_back(
            makeNotification(random, i, random.pick(data.meetings), data.currentUser->id));
    data.locationsIncluded = true;
    return data;
}

} // namespace rondevo::bench
