#pragma once

#include <string_view>

namespace rondevo::server {

struct ServerContext;

// The demo account's sign-in address; its password is the --demo-password option.
inline constexpr std::string_view demoEmail = "demo@rondevo.test";

// Demo members who share their position on the way to the confirmed demo meeting; the
// --demo-walkers option moves them.
inline constexpr std::string_view demoWalkerEmails[] = {"minhanh@rondevo.test",
                                                        "thuha@rondevo.test"};

// Fills an empty database with the demo city and the demo account (see server/README.md).
// Does nothing when the database already holds places. Deterministic for the same options.
void seedDemoCity(ServerContext& context);

} // namespace rondevo::server
