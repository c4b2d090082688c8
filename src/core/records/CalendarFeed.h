#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// Reply of the calendar feed routes: the address calendar applications subscribe to, or none
// while the user has no feed.
struct CalendarFeedResponse {
    std::optional<std::string> url;

    static CalendarFeedResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const CalendarFeedResponse&, const CalendarFeedResponse&) = default;
};

} // namespace rondevo
