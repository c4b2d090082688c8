/*
 * Holds the fixed table that ties each route to its method and path pattern, and the functions
 * that build a path from a route or test a path against a pattern. Building goes from a route to
 * its row by index, then through the pattern segment by segment, with an escaped id in place of
 * each placeholder. Matching walks a pattern and a path together and can hand back the segments
 * that fill the placeholders. Both directions share one test for what a placeholder is. The table
 * is constant and its order is checked during the build, so lookups need no search and no setup
 * call.
 */
#include "api/Endpoints.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace rondevo::api {

namespace {

using enum Route;
using enum Body;
using enum Served;

// One row per route, in the order of Route (checked below).
constexpr std::array table{
    Endpoint{health, "GET", "/api/health"},
    Endpoint{ready, "GET", "/api/ready"},
    Endpoint{metrics, "GET", "/metrics"},
    Endpoint{signUp, "POST", "/api/auth/signup"},
    Endpoint{verifyEmail, "POST", "/api/auth/verify"},
    Endpoint{resendCode, "POST", "/api/auth/resend"},
    Endpoint{logIn, "POST", "/api/auth/login"},
    Endpoint{logOut, "POST", "/api/auth/logout"},
    Endpoint{forgotPassword, "POST", "/api/auth/forgot-password"},
    Endpoint{resetPassword, "POST", "/api/auth/reset-password"},
    Endpoint{currentSession, "GET", "/api/auth/session"},
    Endpoint{googleStart, "GET", "/api/auth/google"},
    Endpoint{googleCallback, "GET", "/api/auth/google/callback"},
    Endpoint{googleExchange, "POST", "/api/auth/google/exchange"},
    Endpoint{appleChallenge, "POST", "/api/auth/apple/challenge"},
    Endpoint{appleSheetAvailable, "GET", "/api/auth/apple/sheet/available"},
    Endpoint{appleSheet, "GET", "/api/auth/apple/sheet"},
    Endpoint{appleNative, "POST", "/api/auth/apple/native"},
    Endpoint{developmentOutbox, "GET", "/api/dev/outbox", json, withDevelopmentOutbox},
    Endpoint{appData, "GET", "/api/rondevo/app-data"},
    Endpoint{squadData, "GET", "/api/rondevo/squads"},
    Endpoint{events, "GET", "/api/events"},
    Endpoint{createMeeting, "POST", "/api/rondevo/meetings"},
    Endpoint{editMeeting, "PATCH", "/api/rondevo/meetings/{id}"},
    Endpoint{cancelMeeting, "POST", "/api/rondevo/meetings/{id}/cancel"},
    Endpoint{joinPublicMeeting, "POST", "/api/rondevo/meetings/{id}/join-public"},
    Endpoint{leaveMeeting, "POST", "/api/rondevo/meetings/{id}/leave"},
    Endpoint{respondToMeeting, "PATCH", "/api/rondevo/meetings/{id}/respond"},
    Endpoint{shareLocation, "PATCH", "/api/rondevo/meetings/{id}/location-share"},
    Endpoint{stopSharingLocation, "DELETE", "/api/rondevo/meetings/{id}/location-share"},
    Endpoint{createPoll, "POST", "/api/rondevo/meetings/{id}/poll"},
    Endpoint{vote, "POST", "/api/rondevo/polls/{pollId}/vote"},
    Endpoint{lookUpProfile, "POST", "/api/rondevo/profiles/lookup"},
    Endpoint{renameProfile, "PATCH", "/api/rondevo/profiles/{userId}/name"},
    Endpoint{setProfileLocation, "PATCH", "/api/rondevo/profiles/{userId}/location"},
    Endpoint{setProfileSettings, "PATCH", "/api/rondevo/profiles/{userId}/settings"},
    Endpoint{uploadAvatar, "PATCH", "/api/rondevo/profiles/{userId}/avatar", picture},
    Endpoint{saveBankAccount, "PUT", "/api/rondevo/profiles/{userId}/bank-account"},
    Endpoint{removeBankAccount, "DELETE", "/api/rondevo/profiles/{userId}/bank-account"},
    Endpoint{markAllNotificationsRead, "PATCH", "/api/rondevo/notifications/read-all"},
    Endpoint{markNotificationRead, "PATCH", "/api/rondevo/notifications/{id}/read"},
    Endpoint{createSquad, "POST", "/api/rondevo/squads"},
    Endpoint{addSquadMember, "POST", "/api/rondevo/squads/{squadId}/members"},
    Endpoint{removeSquadMember, "DELETE", "/api/rondevo/squads/{squadId}/members/{userId}"},
    Endpoint{leaveSquad, "POST", "/api/rondevo/squads/{squadId}/leave"},
    Endpoint{createSquadInvitation, "POST", "/api/rondevo/squads/{squadId}/invitations"},
    Endpoint{acceptSquadInvitation, "POST", "/api/rondevo/squad-invitations/accept"},
    Endpoint{postText, "POST", "/api/rondevo/squads/{squadId}/messages/text"},
    Endpoint{postImage, "POST", "/api/rondevo/squads/{squadId}/messages/image"},
    Endpoint{postBill, "POST", "/api/rondevo/squads/{squadId}/messages/bill"},
    Endpoint{react, "POST", "/api/rondevo/squads/messages/{messageId}/reactions"},
    Endpoint{markBillPaid, "PATCH", "/api/rondevo/squads/messages/{messageId}/bill-paid"},
    Endpoint{squadBalances, "GET", "/api/rondevo/squads/{squadId}/balances"},
    Endpoint{recordSettlement, "POST", "/api/rondevo/squads/{squadId}/settlements"},
    Endpoint{confirmSettlement, "PATCH", "/api/rondevo/squads/settlements/{settlementId}/confirm"},
    Endpoint{undoSettlement, "PATCH", "/api/rondevo/squads/settlements/{settlementId}/undo"},
    Endpoint{editMessage, "PATCH", "/api/rondevo/squads/messages/{messageId}"},
    Endpoint{deleteMessage, "DELETE", "/api/rondevo/squads/messages/{messageId}"},
    Endpoint{markSquadRead, "PUT", "/api/rondevo/squads/{squadId}/messages/read-marker"},
    Endpoint{showCalendarFeed, "GET", "/api/rondevo/calendar-feed"},
    Endpoint{createCalendarFeed, "POST", "/api/rondevo/calendar-feed"},
    Endpoint{revokeCalendarFeed, "DELETE", "/api/rondevo/calendar-feed"},
    Endpoint{geocodeSearch, "GET", "/api/geocode/search"},
    Endpoint{geocodeReverse, "GET", "/api/geocode/reverse"},
    Endpoint{avatarPicture, "GET", "/avatars/{file}"},
    Endpoint{calendarFile, "GET", "/api/rondevo/calendar/{file}"},
    Endpoint{demoPhoto, "GET", "/demo/photos/{file}"},
    Endpoint{tile, "GET", "/tiles/{z}/{x}/{file}", json, withTiles},
};

// Compares each row's route with its index while compiling, so two swapped rows stop the build.
// endpoint() relies on this when it uses the route's number as the index.
constexpr bool inRouteOrder() {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].route != Route(i))
            return false;
    return true;
}
static_assert(inRouteOrder(), "each route's row sits at its place in Route");
// The loop above ends with the table, so it cannot notice rows missing at the end; this count
// does. It is taken from tile, the last name in Route, so a route added after tile has to take its
// place here.
static_assert(table.size() == std::size_t(tile) + 1, "every route has a row");

// More than two characters are required, so "{}" counts as literal text and a placeholder's name
// is never empty once its braces are stripped.
bool isPlaceholder(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// Calls `visit` with each segment of an absolute path; stops when it returns false.
template <class Visit>
bool eachSegment(std::string_view path, Visit visit) {
    // Starts past the leading slash, which would otherwise yield an empty first segment.
    std::size_t start = 1;
    // With "<=" a trailing slash still yields its empty last segment: "/a/" has size 3 and gives
    // "a", then "" at start 3.
    while (start <= path.size()) {
        // When no slash is left, find returns npos and min turns it into the path's size; start
        // then moves past the size and the loop ends.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (!visit(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::size_t Endpoint::placeholderCount() const {
    std::size_t count = 0;
    eachSegment(pattern, [&](std::string_view segment) {
        count += isPlaceholder(segment);
        return true;
    });
    return count;
}

// Without a placeholder, find returns npos and substr gives the whole pattern.
// "/tiles/{z}/{x}/{file}" gives "/tiles/". The result is a view into the pattern, not a copy.
std::string_view Endpoint::prefix() const {
    return pattern.substr(0, pattern.find('{'));
}

// Looks at the path alone, so the caller has to compare the method too: squadData and createSquad
// share one pattern and differ only in GET and POST.
bool Endpoint::matches(std::string_view path) const {
    return matchPath(pattern, path.substr(0, path.find_first_of("?#")));
}

// Walks twice: first only to decide, then to bind. A path that fails at a late segment, such as
// "/api/rondevo/squads/7/leave" against "/api/rondevo/squads/{squadId}/members", therefore never
// reports squadId as 7.
bool matchPath(std::string_view pattern, std::string_view path,
               const std::function<void(std::string_view, std::string_view)>& bind) {
    if (pattern.empty() || pattern.front() != '/' || path.empty() || path.front() != '/')
        return false;
    // Both walked side by side, segment by segment, without copying either.
    const auto walk = [&](bool binding) {
        std::size_t p = 1;
        std::size_t q = 1;
        while (true) {
            const std::size_t patternEnd = std::min(pattern.find('/', p), pattern.size());
            const std::size_t pathEnd = std::min(path.find('/', q), path.size());
            const std::string_view want = pattern.substr(p, patternEnd - p);
            const std::string_view got = path.substr(q, pathEnd - q);
            if (isPlaceholder(want)) {
                // "/avatars/" has an empty last segment, so it does not fit "/avatars/{file}".
                if (got.empty())
                    return false;
                // Passes the name without its braces. Both arguments are views into pattern and
                // path, so a callback that keeps them longer than those texts must copy them.
                if (binding)
                    bind(want.substr(1, want.size() - 2), got);
            } else if (want != got) {
                return false;
            }
            // Both sides must end on the same segment. "/api/health/" fails against "/api/health"
            // because the path still has an empty segment to come.
            const bool patternDone = patternEnd == pattern.size();
            const bool pathDone = pathEnd == path.size();
            if (patternDone || pathDone)
                return patternDone && pathDone;
            p = patternEnd + 1;
            q = pathEnd + 1;
        }
    };
    if (!walk(false))
        return false;
    // An empty std::function throws when called, so the second walk runs only when there is
    // something to call.
    if (bind)
        walk(true);
    return true;
}

std::span<const Endpoint> endpoints() {
    return table;
}

const Endpoint& endpoint(Route route) {
    return table.at(std::size_t(route));
}

// For removeSquadMember with "7" and "a b" this gives "/api/rondevo/squads/7/members/a%20b".
std::string path(Route route, std::span<const std::string_view> ids) {
    const Endpoint& entry = endpoint(route);
    // Checked before anything is built, because the walk below advances through ids without
    // testing for their end.
    if (ids.size() != entry.placeholderCount())
        throw std::invalid_argument("wrong number of ids for the route");
    std::string out;
    auto id = ids.begin();
    eachSegment(entry.pattern, [&](std::string_view segment) {
        // eachSegment leaves the slashes out, so one goes before each segment, the leading one
        // included.
        out += '/';
        out += isPlaceholder(segment) ? escapeSegment(*id++) : std::string(segment);
        return true;
    });
    return out;
}

std::string escapeSegment(std::string_view text) {
    static constexpr std::string_view unreserved =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";
    static constexpr char hex[] = "0123456789ABCDEF";
    // Dots are unreserved, so the loop below would let these two through. Only a whole segment of
    // one or two dots is special; "a.b" and "..." stay as they are.
    if (text == "." || text == "..")
        return text.size() == 1 ? "%2E" : "%2E%2E";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (unreserved.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // char may be signed, and a negative value shifted right would index before the start
            // of hex. As an unsigned byte, 0xC3 gives 12 and 3, written "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

} // namespace rondevo::api
