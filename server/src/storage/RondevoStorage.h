#pragma once

#include "records/Account.h"
#include "records/Meeting.h"
#include "records/Snapshot.h"
#include "records/Squad.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// Outcome of joining a public meeting, decided inside one transaction so that two people
// racing for the last seat cannot both get it.
enum class JoinResult { Joined, AlreadyAccepted, Full };

// A user's calendar feed. The token in its address is made from the seed under the server's
// secret, so the owner can be shown the address again, while the database alone holds nothing
// that opens the feed: only the token's hash, to find the feed by.
struct CalendarFeedKey {
    std::string userId;
    std::string seed;
    std::string tokenHash; // SHA-256 of the token, hexadecimal
    std::string createdAt;
};

// An invitation to a squad by link (see SquadInvitations). The link carries `id` and
// `expiresAt` under the server's secret; the row says who made it for which squad and who took
// it: an invitation is taken once.
struct SquadInvitation {
    std::string id;
    std::string squadId;
    std::string createdBy;
    std::string createdAt;
    std::string expiresAt; // RFC 3339
    std::optional<std::string> usedBy;
    std::optional<std::string> usedAt;
};

// Everything the rondevo routes read and write. Times are RFC 3339 texts made by the caller
// from the server's clock; the storage never reads a clock itself.
//
// Profiles come back with `avatar` holding the stored file name (under the data directory's
// avatars/), not a URL: only the routes know the base URL clients reach the server at.
// Profiles of other users come without `settings`; profile(id) carries them.
// How many public events a snapshot lists: they reach every user's snapshot, so their number
// must not grow with the number of events ever created.
inline constexpr std::size_t publicEventsInSnapshot = 20;
// How many of those one organiser's events may take at most, so that one user cannot push
// everyone else's events out of every snapshot.
inline constexpr std::size_t publicEventsPerOrganiser = 3;

class RondevoStorage {
public:
    // Runs `work`, which may use this storage and the account storage, as one transaction:
    // all of it is stored or, when it throws, none of it.
    virtual void atomically(const std::function<void()>& work) = 0;

    virtual ~RondevoStorage() = default;

    // A number that changes whenever the data the snapshots are made of changes, through this
    // server or any other sharing the database (a write that is rolled back may change it too;
    // sign-in state such as sessions and codes need not), and that never comes back once read.
    // Every write that finished before the call counts: what is read after reading a version
    // holds at least what that version stands for, so a copy built from such reads may be kept
    // and served for as long as the version stays the same.
    virtual std::uint64_t dataVersion() = 0;

    // Place catalogue.
    virtual std::size_t placeCount() = 0;
    // Inserts all places in one transaction.
    virtual void addPlaces(const std::vector<Place>& places) = 0;
    // The ids among `ids` that name no place.
    virtual std::vector<std::string> unknownPlaces(const std::vector<std::string>& ids) = 0;
    // The whole catalogue as one encoded JSON array, built once and kept until the catalogue
    // changes: the catalogue is large and changes rarely.
    virtual std::shared_ptr<const std::string> placesJson() = 0;

    // Profiles and friends.
    virtual std::optional<Profile> profile(std::string_view userId) = 0;
    virtual std::optional<std::string> userIdByEmail(std::string_view email) = 0;
    virtual std::vector<std::string> unknownUsers(const std::vector<std::string>& ids) = 0;
    // Everyone `userId` may see (see the "Rules" of server/README.md), the user included, with
    // their settings (which decide what of them is shown).
    virtual std::vector<Profile> visibleProfiles(std::string_view userId) = 0;
    // Friends: people who opened up to `userId` and to whom `userId` opened up.
    virtual std::vector<Profile> friendsOf(std::string_view userId) = 0;
    // Records the friendship both ways; nothing happens when it exists.
    virtual void addFriendship(std::string_view userId, std::string_view friendId) = 0;
    // `ownerId` acted towards `viewerId` (invited them, put them in a squad, accepted their
    // invitation, wrote where they read): from now on `viewerId` may see what `ownerId` shows
    // to acquaintances. One way only.
    virtual void openUpTo(std::string_view ownerId, std::string_view viewerId) = 0;
    // The ids of everyone who opened up to `viewerId`.
    virtual std::set<std::string> openTo(std::string_view viewerId) = 0;
    virtual void setName(std::string_view userId, std::string_view name,
                         std::string_view initials) = 0;
    virtual void setHomeLocation(std::string_view userId, const UserLocation& location) = 0;
    virtual void setSettings(std::string_view userId, const ProfileSettings& settings) = 0;
    // Answers the file it replaces, if any, so that the caller can delete it.
    virtual std::optional<std::string> setAvatarFile(std::string_view userId,
                                                     std::string_view file) = 0;

    // Meetings. A meeting comes back with its members (in invitation order) and its poll.
    virtual std::optional<Meeting> meeting(std::string_view meetingId) = 0;
    // Meetings `userId` organises or has a member row in (whatever its status).
    virtual std::vector<Meeting> meetingsOf(std::string_view userId) = 0;
    // The public events that are not over, the soonest first, at most publicEventsInSnapshot
    // and of those at most publicEventsPerOrganiser by one organiser.
    virtual std::vector<Meeting> publicMeetings() = 0;
    // Stores the meeting with its members and the notifications it causes, all or nothing.
    virtual void createMeeting(const Meeting& meeting, std::string_view createdAt,
                               const std::vector<AppNotification>& notifications) = 0;
    virtual JoinResult joinPublicMeeting(std::string_view meetingId, std::string_view userId) = 0;
    virtual void setMemberStatus(std::string_view meetingId, std::string_view userId,
                                 MemberStatus status) = 0;
    // Writes what the organiser may change (title, description, emoji, date, time, venue,
    // capacity, confirmed place, status) and counts one more revision; stores the
    // notifications with it.
    virtual void updateMeeting(const Meeting& meeting,
                               const std::vector<AppNotification>& notifications) = 0;
    // Calls the meeting off for good: it reads as cancelled from now on, counts one more
    // revision, its poll ends now and every live position is taken down; stores the
    // notifications with it.
    virtual void cancelMeeting(std::string_view meetingId, std::string_view cancelledAt,
                               const std::vector<AppNotification>& notifications) = 0;
    // Removes the user's member row (the seat, the answer, the position) and their vote.
    virtual void leaveMeeting(std::string_view meetingId, std::string_view userId) = 0;
    // None clears the share.
    virtual void setLocationShare(std::string_view meetingId, std::string_view userId,
                                  const std::optional<LocationShare>& share) = 0;
    // Every meeting not yet completed whose date and time (Vietnam wall clock, "yyyy-MM-dd
    // HH:mm") is at or before `dayTime` becomes completed.
    virtual void completeMeetingsStartedBy(std::string_view dayTime) = 0;

    // Polls.
    virtual std::optional<std::string> meetingOfPoll(std::string_view pollId) = 0;
    // Creates the meeting's poll when it has none, then appends the places it lacks.
    // Answers the poll id.
    virtual std::string addPollOptions(std::string_view meetingId, std::string_view newPollId,
                                       std::string_view endsAt, std::string_view createdBy,
                                       const std::vector<std::string>& locationIds) = 0;
    // One vote per user and poll: a new vote replaces the user's earlier one.
    virtual void setVote(std::string_view pollId, std::string_view userId,
                         std::string_view locationId, std::string_view votedAt) = 0;
    // Meetings whose poll is still marked open although its end is at or before `now`.
    virtual std::vector<Meeting> meetingsWithPollsDue(std::string_view now) = 0;
    // Marks the poll closed and, when a place won, confirms it for the meeting; stores the
    // notifications. False (and nothing stored) when the poll was already closed.
    virtual bool closePoll(std::string_view pollId, const std::optional<std::string>& winner,
                           const std::vector<AppNotification>& notifications) = 0;

    // Stores the notification (which names a meeting) unless its user already has one of its
    // type about that meeting; true when stored. For what is told once per meeting.
    virtual bool addNotificationOnce(const AppNotification& notification) = 0;
    // Notifications, newest first.
    virtual std::vector<AppNotification> notificationsOf(std::string_view userId) = 0;
    // False when `userId` has no notification with this id.
    virtual bool markNotificationRead(std::string_view userId, std::string_view notificationId,
                                      std::string_view readAt) = 0;
    virtual void markAllNotificationsRead(std::string_view userId, std::string_view readAt) = 0;

    // Squads and their messages (oldest first, in order of arrival).
    virtual void createSquad(const Squad& squad) = 0;
    virtual std::optional<Squad> squad(std::string_view squadId) = 0;
    virtual SquadData squadsOf(std::string_view userId) = 0;
    // Appends the user to the squad's members; nothing happens when they are in it.
    virtual void addSquadMember(std::string_view squadId, std::string_view userId) = 0;
    // Takes the user out; when nobody is left the squad goes with its messages and
    // invitations. `creator`, when given, becomes the squad's creator.
    virtual void removeSquadMember(std::string_view squadId, std::string_view userId,
                                   const std::optional<std::string>& creator) = 0;
    virtual void addSquadInvitation(const SquadInvitation& invitation) = 0;
    virtual std::optional<SquadInvitation> squadInvitation(std::string_view id) = 0;
    // Marks the invitation taken by `userId`; false when it was taken already (by anyone).
    virtual bool takeSquadInvitation(std::string_view id, std::string_view userId,
                                     std::string_view at) = 0;
    virtual void addMessage(const SquadMessage& message) = 0;
    virtual std::optional<SquadMessage> message(std::string_view messageId) = 0;
    // Adds the user's reaction, or takes it back when it is there; true when added.
    virtual bool toggleReaction(std::string_view messageId, std::string_view emoji,
                                std::string_view userId, std::string_view at) = 0;
    // False when the bill has no share of `userId`.
    virtual bool markSharePaid(std::string_view messageId, std::string_view userId) = 0;
    // Replaces a message's text; false when it was deleted meanwhile.
    virtual bool editMessage(std::string_view messageId, std::string_view content,
                             std::string_view at) = 0;
    // Empties a message and drops its reactions, keeping its place; false when it was deleted
    // already.
    virtual bool deleteMessage(std::string_view messageId, std::string_view at) = 0;
    // Moves the member's marker to `messageId` (a message of that squad) unless it is already
    // there or further on; true when it moved.
    virtual bool markRead(std::string_view squadId, std::string_view userId,
                          std::string_view messageId) = 0;

    // Payments between squad-mates, oldest first.
    virtual void addSettlement(const Settlement& settlement) = 0;
    // Inside atomically(): holds the squad against every other transaction that holds it until
    // this one ends, so that what is read after it (the balances a payment is checked against)
    // stays as read until the payment is stored.
    virtual void holdSquad(std::string_view squadId) = 0;
    virtual std::optional<Settlement> settlement(std::string_view settlementId) = 0;
    virtual std::vector<Settlement> settlementsOfSquad(std::string_view squadId) = 0;
    // Those of every squad `userId` belongs to.
    virtual std::vector<Settlement> settlementsVisibleTo(std::string_view userId) = 0;
    // Moves the payment to `to` only while it is in `from`, so that two answers racing cannot
    // both take effect; false when it was not in `from` (or does not exist).
    virtual bool moveSettlement(std::string_view settlementId, SettlementState from,
                                SettlementState to) = 0;

    // Calendar feeds, one per user at most. Setting one replaces the user's earlier feed, whose
    // address then finds nothing; none removes it.
    virtual void setCalendarFeed(std::string_view userId,
                                 const std::optional<CalendarFeedKey>& key) = 0;
    virtual std::optional<CalendarFeedKey> calendarFeedOf(std::string_view userId) = 0;
    virtual std::optional<CalendarFeedKey> calendarFeedByHash(std::string_view tokenHash) = 0;
    // The catalogue place with this id, for the few routes that need one place.
    virtual std::optional<Place> place(std::string_view placeId) = 0;

    // Bank accounts, kept with their owners' settings. None removes the account.
    virtual void setBankAccount(std::string_view userId,
                                const std::optional<BankAccount>& account) = 0;
    // The account of `userId` and those of everyone in a squad with them who opened up to
    // them (openUpTo), by user id.
    virtual std::vector<BankAccount> bankAccountsVisibleTo(std::string_view userId) = 0;
};

} // namespace rondevo::server
