#include "seed/DemoSeed.h"

#include "app/Clock.h"
#include "app/ServerContext.h"
#include "auth/PasswordHash.h"
#include "auth/ProfileDefaults.h"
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

std::vector<std::string> createPeople(ServerContext& context, SplitMix64& random,
                                      const std::string& createdAt) {
    const std::optional<std::string>& password = context.options.demoPassword;
    std::vector<std::string> ids;
    for (const DemoPerson& person : people) {
        const bool isDemo = person.email == demoEmail;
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
        if (!context.storage.accounts.createUser(user))
            user.id = context.storage.accounts.findUserByEmail(user.email)->id;
        const double lat = 10.7769 + random.between(-0.05, 0.05);
        const double lng = 106.7009 + random.between(-0.05, 0.05);
        context.storage.rondevo.setHomeLocation(user.id, {lat, lng, std::string(person.area)});
        // The demo people share their homes with friends, so that the map has them to show.
        context.storage.rondevo.setSettings(user.id, {.shareMyLocation = true,
                                                      .meetingInvites = true,
                                                      .pollReminders = false,
                                                      .privateAccount = true});
        ids.push_back(user.id);
    }
    return ids;
}

} // namespace

void seedDemoCity(ServerContext& context) {
    RondevoStorage& storage = context.storage.rondevo;
    if (storage.placeCount() > 0)
        return;
    SplitMix64 random(demoSeed);
    const std::vector<Place> places = demoPlaces(context.options.demoPlaces, random.next());
    // One transaction: a start interrupted at any point leaves no half city behind (the
    // places alone would make every later start skip seeding).
    storage.atomically([&] {
        storage.addPlaces(places);
        const Instant now = context.now();
        const std::vector<std::string> people = createPeople(context, random, formatTimestamp(now));
        seedDemoCommunity(storage, people, places, now, random);
    });

    std::cerr << "Demo city: " << places.size() << " places; demo login " << demoEmail
              << (context.options.demoPassword ? " with the demo password"
                                               : " cannot sign in: no demo password was given")
              << '\n';
}

} // namespace rondevo::server
