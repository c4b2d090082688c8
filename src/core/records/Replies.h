#pragma once

#include <string>
#include <string_view>

namespace rondevo {

// Reply of authentication actions and most mutations. The value of `ok` is never examined:
// any 2xx reply carrying the key counts as success.
struct OKResponse {
    bool ok = false;

    static OKResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const OKResponse&, const OKResponse&) = default;
};

struct MeetingResponse {
    std::string meetingId;

    static MeetingResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const MeetingResponse&, const MeetingResponse&) = default;
};

struct SquadResponse {
    std::string squadId;

    static SquadResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadResponse&, const SquadResponse&) = default;
};

// The body the server sends with every non-2xx status.
struct Failure {
    std::string error;

    static Failure fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Failure&, const Failure&) = default;
};

} // namespace rondevo
