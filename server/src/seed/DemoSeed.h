#pragma once

#include "base/Clock.h"
#include "storage/Storage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// What the demo city is made with.
struct DemoSettings {
    // The demo account's password: the server has none built in. Without one the account is
    // seeded but cannot sign in.
    std::optional<std::string> password;
    std::size_t places = 2000; // size of the place catalogue
};

// The demo account's sign-in address; its password is the --demo-password option.
inline constexpr std::string_view demoEmail = "demo@rondevo.test";

// Demo members who share their position on the way to the confirmed demo meeting; the
// --demo-walkers option moves them.
inline constexpr std::string_view demoWalkerEmails[] = {"minhanh@rondevo.test",
                                                        "thuha@rondevo.test"};

// Fills an empty database with the demo city and the demo account (see server/README.md).
// Does nothing when the database already holds places. Deterministic for the same settings.
void seedDemoCity(const Storage& storage, const Clock& now, const DemoSettings& settings);

} // namespace rondevo::server
