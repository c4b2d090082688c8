#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// Reply of adding places to a meeting's poll: the poll, when the server names it. Nothing
// reads the id; a reply object without it is accepted too.
struct PollResponse {
    std::optional<std::string> pollId;

    static PollResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const PollResponse&, const PollResponse&) = default;
};

} // namespace rondevo
