/*
 * Declares the SQL implementation of the server's domain storage: apart from the constructor, the
 * public methods override RondevoStorage, so callers can work through that base class. Data goes
 * in and out as whole records or as text ids, and lookups that may find nothing return an
 * optional. The object does not own its Database, which it is given at construction. The other
 * state it keeps is an encoded copy of the place catalogue, with the version it belongs to and a
 * mutex.
 */
#pragma once

#include "storage/RondevoStorage.h"

#include <mutex>

namespace rondevo::server {

class Database;

// RondevoStorage on SQL that SQLite and PostgreSQL both run. Its methods live in three files by
// concern: this class's .cpp (places, profiles, notifications), SqlRondevoMeetings.cpp (meetings
// and polls) and SqlRondevoSquads.cpp (squads, messages, bills, reactions, read markers).
class SqlRondevoStorage : public RondevoStorage {
public:
    // Keeps a reference and does not own it: the Database must outlive this object.
    explicit SqlRondevoStorage(Database& database)
        : database_(database) {}

    // The work takes no argument and returns nothing, so it reaches this storage, and hands out
    // results, through what it captures.
    void atomically(const std::function<void()>& work) override;
    std::uint64_t dataVersion() override;
    std::size_t placeCount() override;
    void addPlaces(const std::vector<Place>& places) override;
    std::vector<std::string> unknownPlaces(const std::vector<std::string>& ids) override;
    // The shared pointer keeps the returned text alive for a caller still sending it, even when
    // placesJson_ has since been pointed at a newer text. The text is const because several
    // callers may hold the same one.
    std::shared_ptr<const std::string> placesJson() override;

    // Test the optional before use: an id need not belong to a profile. The string_view parameters
    // here and below own nothing, so the caller keeps their text alive for the length of the call.
    std::optional<Profile> profile(std::string_view userId) override;
    std::optional<std::string> userIdByEmail(std::string_view email) override;
    std::vector<std::string> unknownUsers(const std::vector<std::string>& ids) override;
    std::vector<Profile> visibleProfiles(std::string_view userId) override;
    std::vector<Profile> friendsOf(std::string_view userId) override;
    void addFriendship(std::string_view userId, std::string_view friendId) override;
    void openUpTo(std::string_view ownerId, std::string_view viewerId) override;
    std::set<std::string> openTo(std::string_view viewerId) override;
    void setName(std::string_view userId, std::string_view name,
                 std::string_view initials) override;
    void setHomeLocation(std::string_view userId, const UserLocation& location) override;
    void setSettings(std::string_view userId, const ProfileSettings& settings) override;
    std::optional<std::string> setAvatarFile(std::string_view userId,
                                             std::string_view file) override;

    std::optional<Meeting> meeting(std::string_view meetingId) override;
    std::vector<Meeting> meetingsOf(std::string_view userId) override;
    std::vector<Meeting> publicMeetings() override;
    // The notifications come in the same call as the change they announce, as they do for
    // updateMeeting, cancelMeeting and closePoll, so a caller has no second call to make for them.
    void createMeeting(const Meeting& meeting, std::string_view createdAt,
                       const std::vector<AppNotification>& notifications) override;
    JoinResult joinPublicMeeting(std::string_view meetingId, std::string_view userId) override;
    void updateMeeting(const Meeting& meeting,
                       const std::vector<AppNotification>& notifications) override;
    void cancelMeeting(std::string_view meetingId, std::string_view cancelledAt,
                       const std::vector<AppNotification>& notifications) override;
    void leaveMeeting(std::string_view meetingId, std::string_view userId) override;
    void setMemberStatus(std::string_view meetingId, std::string_view userId,
                         MemberStatus status) override;
    bool addNotificationOnce(const AppNotification& notification) override;
    // The share is optional, so the same method serves for giving one and for passing none.
    // setBankAccount and setCalendarFeed take their values in the same way.
    void setLocationShare(std::string_view meetingId, std::string_view userId,
                          const std::optional<LocationShare>& share) override;
    void completeMeetingsStartedBy(std::string_view dayTime) override;

    std::optional<std::string> meetingOfPoll(std::string_view pollId) override;
    std::string addPollOptions(std::string_view meetingId, std::string_view newPollId,
                               std::string_view endsAt, std::string_view createdBy,
                               const std::vector<std::string>& locationIds) override;
    // The time of the vote is text supplied by the caller, as are the readAt, now and at values of
    // other methods. Callers must therefore keep to one format for times that are to be compared.
    void setVote(std::string_view pollId, std::string_view userId, std::string_view locationId,
                 std::string_view votedAt) override;
    std::vector<Meeting> meetingsWithPollsDue(std::string_view now) override;
    // The winner may be empty, so a poll can be closed without one. Look at the bool result before
    // acting as if this call had closed the poll.
    bool closePoll(std::string_view pollId, const std::optional<std::string>& winner,
                   const std::vector<AppNotification>& notifications) override;

    std::vector<AppNotification> notificationsOf(std::string_view userId) override;
    bool markNotificationRead(std::string_view userId, std::string_view notificationId,
                              std::string_view readAt) override;
    void markAllNotificationsRead(std::string_view userId, std::string_view readAt) override;

    void createSquad(const Squad& squad) override;
    std::optional<Squad> squad(std::string_view squadId) override;
    SquadData squadsOf(std::string_view userId) override;
    void addSquadMember(std::string_view squadId, std::string_view userId) override;
    void removeSquadMember(std::string_view squadId, std::string_view userId,
                           const std::optional<std::string>& creator) override;
    void addSquadInvitation(const SquadInvitation& invitation) override;
    std::optional<SquadInvitation> squadInvitation(std::string_view id) override;
    bool takeSquadInvitation(std::string_view id, std::string_view userId,
                             std::string_view at) override;
    void addMessage(const SquadMessage& message) override;
    std::optional<SquadMessage> message(std::string_view messageId) override;
    bool toggleReaction(std::string_view messageId, std::string_view emoji, std::string_view userId,
                        std::string_view at) override;
    bool markSharePaid(std::string_view messageId, std::string_view userId) override;
    bool editMessage(std::string_view messageId, std::string_view content,
                     std::string_view at) override;
    bool deleteMessage(std::string_view messageId, std::string_view at) override;
    bool markRead(std::string_view squadId, std::string_view userId,
                  std::string_view messageId) override;
    void setBankAccount(std::string_view userId,
                        const std::optional<BankAccount>& account) override;
    std::vector<BankAccount> bankAccountsVisibleTo(std::string_view userId) override;
    void addSettlement(const Settlement& settlement) override;
    void holdSquad(std::string_view squadId) override;
    std::optional<Settlement> settlement(std::string_view settlementId) override;
    std::vector<Settlement> settlementsOfSquad(std::string_view squadId) override;
    std::vector<Settlement> settlementsVisibleTo(std::string_view userId) override;
    // Takes the state to leave as well as the state to enter, so a caller names what it believes
    // the settlement to be in. The bool result has to be checked before the move is taken as done.
    bool moveSettlement(std::string_view settlementId, SettlementState from,
                        SettlementState to) override;
    void setCalendarFeed(std::string_view userId,
                         const std::optional<CalendarFeedKey>& key) override;
    std::optional<CalendarFeedKey> calendarFeedOf(std::string_view userId) override;
    // Expects the hash and not the token itself, so a caller holding a token hashes it first, in
    // the same way as for the stored key.
    std::optional<CalendarFeedKey> calendarFeedByHash(std::string_view tokenHash) override;
    std::optional<Place> place(std::string_view placeId) override;

private:
    Database& database_;
    // A mutex can be neither copied nor moved, and so neither can this class: share one instance
    // by reference.
    std::mutex placesMutex_;
    // The encoded catalogue and the version of the catalogue it was encoded from, which every
    // server on the database moves when it changes the places.
    std::shared_ptr<const std::string> placesJson_;
    // Starts at -1 while placesJson_ starts null: nothing has been encoded yet. The two describe
    // one state and have to change together.
    std::int64_t placesJsonVersion_ = -1;
};

} // namespace rondevo::server
