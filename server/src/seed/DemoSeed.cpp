/*
 * Fills a store that has no places yet with a demo city: places, people and their social life.
 * seedDemoCity returns at once if any place is stored; otherwise it generates the places in
 * memory, then writes them, creates the people and passes their ids to seedDemoCommunity. One
 * generator with a fixed seed runs through these steps, so the order of draws decides ids and
 * coordinates, while timestamps follow the clock.
 */
#include "seed/DemoSeed.h"

#include "auth/PasswordHash.h"
#include "auth/ProfileDefaults.h"
#include "base/Clock.h"
#include "seed/DemoCommunity.h"
#include "seed/DemoPlaces.h"
#include "seed/SplitMix64.h"
#include "storage/AccountStorage.h"
#include "storage/RondevoStorage.h"

#include <iostream>

namespace rondevo::server {

namespace {

constexpr std::uint64_t demoSeed = 0x526F6E6465766F21ull; // fixed: the city is the same every time

struct DemoPerson {
    std::string_view name;
    std::string_view email;
    std::string_view area;
};

// The demo account comes first; the others are its friends and fellow members.
constexpr DemoPerson people[] = {
    {"Demo Rondevo", demoEmail, "Quận 1"},
    {"Nguyễn Minh Anh", "minhanh@rondevo.test", "Quận 3"},
    {"Trần Thu Hà", "thuha@rondevo.test", "Bình Thạnh"},
    {"Lê Quốc Bảo", "quocbao@rondevo.test", "Quận 7"},
    {"Phạm Gia Huy", "giahuy@rondevo.test", "Phú Nhuận"},
    {"Võ Ngọc Lan", "ngoclan@rondevo.test", "Thủ Đức"},
    {"Đặng Tuấn Kiệt", "tuankiet@rondevo.test", "Quận 10"},
    {"Bùi Thảo My", "thaomy@rondevo.test", "Gò Vấp"},
};

// Returns the ids in the order of `people`, which seedDemoCommunity relies on when it picks
// members by position. Each person takes the same three generator calls, whether or not the
// account already existed.
std::vector<std::string> createPeople(const Storage& storage, SplitMix64& random,
                                      const std::optional<std::string>& password,
                                      const std::string& createdAt) {
    std::vector<std::string> ids;
    for (const DemoPerson& person : people) {
        const bool isDemo = person.email == demoEmail;
        // Only the demo account can get a password hash, and only when a password was given; the
        // others are created without one.
        NewUser user{random.hexId(),
                     std::string(person.email),
                     isDemo && password ? std::optional(hashPassword(*password)) : std::nullopt,
                     true,
                     std::string(person.name),
                     initialsOf(person.name),
                     {},
                     {},
                     createdAt};
        user.color = colorFor(user.id);
        // If the account is not created, the id already stored under this email replaces the fresh
        // one, so the home, settings and memberships attach to the existing user.
        if (!storage.accounts.createUser(user))
            user.id = storage.accounts.findUserByEmail(user.email)->id;
        // Scatters homes up to 0.05 degrees, about 5.5 km, from the centre on each axis, so
        // latitudes run from 10.7269 to 10.8269. The area label comes from the table, not from
        // these coordinates.
        const double lat = 10.7769 + random.between(-0.05, 0.05);
        const double lng = 106.7009 + random.between(-0.05, 0.05);
        storage.rondevo.setHomeLocation(user.id, {lat, lng, std::string(person.area)});
        // The demo people share their homes with friends, so that the map has them to show.
        storage.rondevo.setSettings(user.id, {.shareMyLocation = true,
                                              .meetingInvites = true,
                                              .pollReminders = false,
                                              .privateAccount = true});
        ids.push_back(user.id);
    }
    return ids;
}

} // namespace

void seedDemoCity(const Storage& stores, const Clock& now, const DemoSettings& settings) {
    RondevoStorage& storage = stores.rondevo;
    if (storage.placeCount() > 0)
        return;
    SplitMix64 random(demoSeed);
    // The places get a seed of their own from a single draw, so a different number of places does
    // not shift the ids drawn for people, meetings and squads.
    const std::vector<Place> places = demoPlaces(settings.places, random.next());
    // One transaction: a start interrupted at any point leaves no half city behind (the
    // places alone would make every later start skip seeding).
    storage.atomically([&] {
        storage.addPlaces(places);
        // The clock is read once, so that ages and offsets across the whole city share one base.
        const Instant at = now();
        const std::vector<std::string> people =
            createPeople(stores, random, settings.password, formatTimestamp(at));
        seedDemoCommunity(storage, people, places, at, random);
    });

    // Reached only after the transaction call has returned, so a seeding that ends in an exception
    // announces no city.
    std::cerr << "Demo city: " << places.size() << " places; demo login " << demoEmail
              << (settings.password ? " with the demo password"
                                    : " cannot sign in: no demo password was given")
              << '\n';
}

} // namespace rondevo::server
