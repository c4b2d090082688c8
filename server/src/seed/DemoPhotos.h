#pragma once

#include <optional>
#include <string_view>

namespace rondevo::server {

// Photos of the demo squads, built into the server so that the demo city reaches nothing
// outside this machine. Stored messages link them by path alone (the server's address is
// only known when it answers) and the squads route turns that into an absolute https link.
inline constexpr std::string_view demoPhotoPrefix = "/demo/photos/";
inline constexpr std::string_view demoCoffeePhoto = "/demo/photos/coffee.jpg";

// The JPEG bytes of a demo photo by file name.
std::optional<std::string_view> demoPhoto(std::string_view file);

} // namespace rondevo::server
