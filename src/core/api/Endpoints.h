#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rondevo::api {

// Every route the server answers, by name. The client builds its paths from these and the
// server registers its handlers under them, so a path cannot differ between the two. A new
// route is its name here and its row in Endpoints.cpp; the build refuses one without the other.
enum class Route {
    health,
    // For the operator: whether the database answers, and the counters a scraper reads.
    ready,
    metrics,
    // Accounts and sessions.
    signUp,
    verifyEmail,
    resendCode,
    logIn,
    logOut,
    forgotPassword,
    resetPassword,
    currentSession,
    // Social sign-in; the browser opens the pages, the app exchanges what they hand back.
    googleStart,
    googleCallback,
    googleExchange,
    appleChallenge,
    appleSheetAvailable,
    appleSheet,
    appleNative,
    developmentOutbox,
    // What a signed-in user reads and changes.
    appData,
    squadData,
    // The push channel: a stream of small events that say what to fetch again.
    events,
    createMeeting,
    editMeeting,
    cancelMeeting,
    joinPublicMeeting,
    leaveMeeting,
    respondToMeeting,
    shareLocation,
    stopSharingLocation,
    createPoll,
    vote,
    lookUpProfile,
    renameProfile,
    setProfileLocation,
    setProfileSettings,
    uploadAvatar,
    saveBankAccount,
    removeBankAccount,
    markAllNotificationsRead,
    markNotificationRead,
    createSquad,
    addSquadMember,
    removeSquadMember,
    leaveSquad,
    createSquadInvitation,
    acceptSquadInvitation,
    postText,
    postImage,
    postBill,
    react,
    markBillPaid,
    squadBalances,
    recordSettlement,
    confirmSettlement,
    undoSettlement,
    editMessage,
    deleteMessage,
    markSquadRead,
    showCalendarFeed,
    createCalendarFeed,
    revokeCalendarFeed,
    geocodeSearch,
    geocodeReverse,
    // Links that work without a token: the name in the path is the key.
    avatarPicture,
    calendarFile,
    demoPhoto,
    tile,
};

// Which of the server's request body limits a route's body is held to. A picture is also the
// one body that is not UTF-8 text.
enum class Body { json, picture };

// The limits the server applies unless its operator sets others.
inline constexpr std::size_t defaultJsonBodyBytes = 1024 * 1024;
inline constexpr std::size_t defaultPictureBodyBytes = 5 * 1024 * 1024;

// When the server serves a route: always, or only with the development mail outbox on, or
// only with a tile file to serve from. The app calls only routes that are always there.
enum class Served { always, withDevelopmentOutbox, withTiles };

struct Endpoint {
    Route route;
    std::string_view method;
    // Absolute, with "{name}" for each segment that is an id.
    std::string_view pattern;
    Body body = Body::json;
    Served served = Served::always;

    std::size_t placeholderCount() const;
    // The pattern up to its first placeholder: for routes whose ids are the last segment.
    std::string_view prefix() const;
    // Whether a path as it goes on the wire (escaped, a query ignored) reaches this route:
    // literal segments equal, each placeholder one non-empty segment.
    bool matches(std::string_view path) const;
};

// Whether an absolute path (a query left off) fits a pattern: literal segments equal, each
// "{name}" one non-empty segment, as many segments in both. When it fits, `bind` (if given)
// sees each placeholder's name and the segment that fills it. The server routes by this, so
// it holds for escaped and decoded paths alike (a decoded "/" inside a segment is refused
// before routing).
bool matchPath(std::string_view pattern, std::string_view path,
               const std::function<void(std::string_view name, std::string_view value)>& bind = {});

// Every route under this prefix acts for a signed-in user (calendarFile excepted, whose name is
// its key).
inline constexpr std::string_view signedInPrefix = "/api/rondevo/";

// Every route, in the order of Route.
std::span<const Endpoint> endpoints();
const Endpoint& endpoint(Route route);

// The path of `route` with its placeholders filled in order by `ids`, each escaped by
// escapeSegment. Throws std::invalid_argument when the count of ids is not the route's.
std::string path(Route route, std::span<const std::string_view> ids);
inline std::string path(Route route, std::initializer_list<std::string_view> ids = {}) {
    return path(route, std::span(ids.begin(), ids.size()));
}

// Text as one path segment: every byte outside A-Z a-z 0-9 "-._~" becomes %XX (UTF-8 is
// escaped byte by byte), so no id can add a segment, start a query or fragment, or look like
// an escape. The dots of "." and ".." are escaped too; URL parsers still read them as dot
// segments, which is why the client refuses such a path rather than send it to the route
// above.
std::string escapeSegment(std::string_view text);

} // namespace rondevo::api
