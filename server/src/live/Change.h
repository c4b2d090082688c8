#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// What one committed write changed, as small as it can be said: which thing, not its data.
// Whoever listens (the push channel, caches) reads the rest from storage with its own rules.
struct Change {
    enum class Kind {
        squad,        // `id` a squad; `what` what of it ("message", "members", …)
        meeting,      // `id` a meeting; `what` "meeting", "poll", "answer", "cancelled", …
        position,     // `id` a meeting; `user` whose shared position moved
        notification, // `user` has a new notification
        profile,      // `user`'s own profile, friends or bank accounts
        signedOut,    // `id` the session (sessionKey) or, when empty, every session of `user`
    };

    Kind kind = Kind::squad;
    std::string id;
    std::string what;
    std::string user;

    friend bool operator==(const Change&, const Change&) = default;

    // The ways writers say it; `what` is free to grow (listeners treat an unknown one as a
    // general change of the squad or meeting).
    static Change squad(std::string_view squadId, std::string_view what);
    static Change meeting(std::string_view meetingId, std::string_view what);
    static Change position(std::string_view meetingId, std::string_view userId);
    static Change notification(std::string_view userId);
    static Change profile(std::string_view userId);
    // One session ended (its token's hash, as the sessions table keys it)...
    static Change sessionEnded(std::string_view tokenHash);
    // ...or all of a user's.
    static Change sessionsEnded(std::string_view userId);

    // The short key a session is told apart by in changes: never the token, and not the whole
    // of its stored hash either.
    static std::string sessionKey(std::string_view tokenHash);

    // One line of JSON, at most a few hundred bytes for the ids this server makes (it travels
    // as a PostgreSQL notification's payload), and back; none for a text that is no change.
    std::string encode() const;
    static std::optional<Change> decode(std::string_view text);
};

// The wire name of a kind ("squad", "signedOut", …).
std::string_view kindName(Change::Kind kind);

} // namespace rondevo::server
