/*
 * Ties JSON keys to C++ members through specializations of Fields, in which a constexpr tuple
 * pairs a key with a pointer to the member it stands for. The tables contain data and no
 * conversion logic; json::decode and json::encode are the entry points for turning text into
 * records and back. A specialization has to be declared before the first use that would
 * instantiate the template for that type, so this header belongs ahead of code that converts these
 * records.
 */
#pragma once

// The JSON form of every record: each field travels under exactly its own name.
// Internal to rondevo_core.

#include "json/Codec.h"
#include "records/Account.h"
#include "records/CalendarFeed.h"
#include "records/Meeting.h"
#include "records/PollResponse.h"
#include "records/Replies.h"
#include "records/Settlement.h"
#include "records/Snapshot.h"
#include "records/Squad.h"

#include <tuple>

namespace rondevo::json {

// user_metadata is a map from string to string, so the C++ side has no place for a nested object
// or a number inside it.
template <>
struct Fields<AuthUser> {
    // The member pointers differ in type, so the entries need a tuple rather than an array, and
    // its type is deduced from them. A static constexpr member is implicitly inline, which lets
    // several source files include this header.
    static constexpr std::tuple list{
        field("id", &AuthUser::id),
        field("email", &AuthUser::email),
        field("user_metadata", &AuthUser::user_metadata),
    };
};

// These keys use underscores where most other tables use camel case; a key has to keep the exact
// spelling of the other side. expires_at is an integer count of seconds, unlike Poll's endsAt,
// which Poll::isOpen parses as an ISO date.
template <>
struct Fields<AuthSession> {
    static constexpr std::tuple list{
        field("user", &AuthSession::user),
        field("access_token", &AuthSession::access_token),
        field("expires_at", &AuthSession::expires_at),
        field("token_type", &AuthSession::token_type),
    };
};

// Coordinates are doubles under "lat" and "lng". A GeocodePlace holds them as decimal texts under
// "lat" and "lon", so moving a position between the two takes a conversion and not just a copy.
template <>
struct Fields<UserLocation> {
    static constexpr std::tuple list{
        field("lat", &UserLocation::lat),
        field("lng", &UserLocation::lng),
        field("area", &UserLocation::area),
    };
};

// The four switches are plain bools, so this record cannot tell "not set" from "off". That
// difference is held one level up, where Profile::settings is optional.
template <>
struct Fields<ProfileSettings> {
    static constexpr std::tuple list{
        field("shareMyLocation", &ProfileSettings::shareMyLocation),
        field("meetingInvites", &ProfileSettings::meetingInvites),
        field("pollReminders", &ProfileSettings::pollReminders),
        field("privateAccount", &ProfileSettings::privateAccount),
    };
};

// Several members here are plain strings, so exchanging the pointers of, say, name and initials
// would still compile and would silently swap the two values. A member added to the struct but not
// to this list also compiles, yet the table does not know it.
template <>
struct Fields<Profile> {
    static constexpr std::tuple list{
        field("id", &Profile::id),
        field("name", &Profile::name),
        field("initials", &Profile::initials),
        field("color", &Profile::color),
        field("location", &Profile::location),
        field("email", &Profile::email),
        field("avatar", &Profile::avatar),
        field("settings", &Profile::settings),
    };
};

template <>
struct Fields<Place> {
    static constexpr std::tuple list{
        field("id", &Place::id),
        field("name", &Place::name),
        field("address", &Place::address),
        field("category", &Place::category),
        field("lat", &Place::lat),
        field("lng", &Place::lng),
        field("image", &Place::image),
        field("rating", &Place::rating),
        field("avgDistance", &Place::avgDistance),
        field("tags", &Place::tags),
        field("ratingLabel", &Place::ratingLabel),
    };
};

template <>
struct Fields<LocationShare> {
    static constexpr std::tuple list{
        field("lat", &LocationShare::lat),         field("lng", &LocationShare::lng),
        field("label", &LocationShare::label),     field("sharedAt", &LocationShare::sharedAt),
        field("arrived", &LocationShare::arrived),
    };
};

// Meeting::acceptedCount compares status with MemberStatus::Accepted, so the way this field is
// read decides who is counted.
template <>
struct Fields<MeetingMember> {
    static constexpr std::tuple list{
        field("userId", &MeetingMember::userId),
        field("status", &MeetingMember::status),
        field("locationShare", &MeetingMember::locationShare),
    };
};

// votes may be absent. PollOption::voteIDs() reads that as an empty list, which spares callers the
// test on the raw member.
template <>
struct Fields<PollOption> {
    static constexpr std::tuple list{
        field("locationId", &PollOption::locationId),
        field("votes", &PollOption::votes),
    };
};

template <>
struct Fields<Poll> {
    static constexpr std::tuple list{
        field("id", &Poll::id),
        field("meetingId", &Poll::meetingId),
        field("options", &Poll::options),
        field("endsAt", &Poll::endsAt),
        field("createdBy", &Poll::createdBy),
    };
};

// The day and the time of day travel as separate fields, and Meeting::start() joins them into an
// instant. members may be absent, which Meeting::participants() treats as nobody.
template <>
struct Fields<Meeting> {
    static constexpr std::tuple list{
        field("id", &Meeting::id),
        field("title", &Meeting::title),
        field("description", &Meeting::description),
        field("date", &Meeting::date),
        field("time", &Meeting::time),
        field("type", &Meeting::type),
        field("members", &Meeting::members),
        field("status", &Meeting::status),
        field("emoji", &Meeting::emoji),
        field("createdBy", &Meeting::createdBy),
        field("venueName", &Meeting::venueName),
        field("venueAddress", &Meeting::venueAddress),
        field("capacity", &Meeting::capacity),
        field("poll", &Meeting::poll),
        field("confirmedLocationId", &Meeting::confirmedLocationId),
        field("revision", &Meeting::revision),
    };
};

// Its keys are a subset of Meeting's. There is no entry for type, members, status, poll or
// revision, so an edit encoded through this table cannot carry them.
template <>
struct Fields<MeetingChanges> {
    static constexpr std::tuple list{
        field("title", &MeetingChanges::title),
        field("description", &MeetingChanges::description),
        field("emoji", &MeetingChanges::emoji),
        field("date", &MeetingChanges::date),
        field("time", &MeetingChanges::time),
        field("venueName", &MeetingChanges::venueName),
        field("venueAddress", &MeetingChanges::venueAddress),
        field("capacity", &MeetingChanges::capacity),
        field("confirmedLocationId", &MeetingChanges::confirmedLocationId),
    };
};

// The people are listed under "memberIds", not "members" as in Meeting. The id, status, creator
// and revision have no entry, so a new meeting does not state them.
template <>
struct Fields<NewMeeting> {
    static constexpr std::tuple list{
        field("title", &NewMeeting::title),
        field("description", &NewMeeting::description),
        field("date", &NewMeeting::date),
        field("time", &NewMeeting::time),
        field("emoji", &NewMeeting::emoji),
        field("type", &NewMeeting::type),
        field("venueName", &NewMeeting::venueName),
        field("venueAddress", &NewMeeting::venueAddress),
        field("capacity", &NewMeeting::capacity),
        field("memberIds", &NewMeeting::memberIds),
    };
};

// A squad does not contain its messages. They have a key of their own in SquadData, and a
// SquadMessage names its squad through squadId.
template <>
struct Fields<Squad> {
    static constexpr std::tuple list{
        field("id", &Squad::id),
        field("name", &Squad::name),
        field("emoji", &Squad::emoji),
        field("description", &Squad::description),
        field("color", &Squad::color),
        field("members", &Squad::members),
        field("createdBy", &Squad::createdBy),
        field("createdAt", &Squad::createdAt),
    };
};

// amount is in major units, as Bill::equalSplit writes it: 3334 units at a factor of 100 become
// 33.34. That function also marks the payer's own share as paid.
template <>
struct Fields<BillSplit> {
    static constexpr std::tuple list{
        field("userId", &BillSplit::userId),
        field("amount", &BillSplit::amount),
        field("paid", &BillSplit::paid),
    };
};

// Bill::equalSplit does not fill meetingTitle, so a caller that wants it sent has to set it
// afterwards.
template <>
struct Fields<Bill> {
    static constexpr std::tuple list{
        field("title", &Bill::title),       field("total", &Bill::total),
        field("currency", &Bill::currency), field("paidBy", &Bill::paidBy),
        field("splits", &Bill::splits),     field("meetingTitle", &Bill::meetingTitle),
    };
};

template <>
struct Fields<Reaction> {
    static constexpr std::tuple list{
        field("emoji", &Reaction::emoji),
        field("userIds", &Reaction::userIds),
    };
};

// A quote has its own excerpt and deleted entries. It has none for the full content, the bill or
// the time, so those have to come from the quoted message.
template <>
struct Fields<MessageQuote> {
    static constexpr std::tuple list{
        field("id", &MessageQuote::id),           field("userId", &MessageQuote::userId),
        field("type", &MessageQuote::type),       field("excerpt", &MessageQuote::excerpt),
        field("deleted", &MessageQuote::deleted),
    };
};

// There is no user id here, so the marker by itself does not say whose reading position it is.
template <>
struct Fields<ReadMarker> {
    static constexpr std::tuple list{
        field("squadId", &ReadMarker::squadId),
        field("messageId", &ReadMarker::messageId),
    };
};

// One table serves the different message types: content and bill stand side by side, with type
// next to them.
template <>
struct Fields<SquadMessage> {
    static constexpr std::tuple list{
        field("id", &SquadMessage::id),
        field("squadId", &SquadMessage::squadId),
        field("userId", &SquadMessage::userId),
        field("type", &SquadMessage::type),
        field("content", &SquadMessage::content),
        field("bill", &SquadMessage::bill),
        field("timestamp", &SquadMessage::timestamp),
        field("reactions", &SquadMessage::reactions),
        field("replyTo", &SquadMessage::replyTo),
        field("editedAt", &SquadMessage::editedAt),
        field("deletedAt", &SquadMessage::deletedAt),
    };
};

// The entries only pair keys with members. The format rules of isVietQrAccountNumber and
// isVietQrAccountName are not part of this table and have to be applied separately.
template <>
struct Fields<BankAccount> {
    static constexpr std::tuple list{
        field("userId", &BankAccount::userId),
        field("bank", &BankAccount::bank),
        field("accountNumber", &BankAccount::accountNumber),
        field("accountName", &BankAccount::accountName),
    };
};

// A settlement names its own currency, so it can be read alone. TransferLine has the same from, to
// and amount but no currency.
template <>
struct Fields<Settlement> {
    static constexpr std::tuple list{
        field("id", &Settlement::id),
        field("squadId", &Settlement::squadId),
        field("from", &Settlement::from),
        field("to", &Settlement::to),
        field("currency", &Settlement::currency),
        field("amount", &Settlement::amount),
        field("state", &Settlement::state),
        field("createdAt", &Settlement::createdAt),
    };
};

template <>
struct Fields<BalanceLine> {
    static constexpr std::tuple list{
        field("userId", &BalanceLine::userId),
        field("net", &BalanceLine::net),
    };
};

template <>
struct Fields<TransferLine> {
    static constexpr std::tuple list{
        field("from", &TransferLine::from),
        field("to", &TransferLine::to),
        field("amount", &TransferLine::amount),
    };
};

// The currency is stated once here, beside the balances and transfers. BalanceLine and
// TransferLine have no key for it, so their figures mean little once taken out of this record.
template <>
struct Fields<CurrencyBalances> {
    static constexpr std::tuple list{
        field("currency", &CurrencyBalances::currency),
        field("balances", &CurrencyBalances::balances),
        field("transfers", &CurrencyBalances::transfers),
    };
};

template <>
struct Fields<SquadBalances> {
    static constexpr std::tuple list{
        field("squadId", &SquadBalances::squadId),
        field("currencies", &SquadBalances::currencies),
    };
};

template <>
struct Fields<SquadData> {
    static constexpr std::tuple list{
        field("squads", &SquadData::squads),
        field("messages", &SquadData::messages),
        field("bankAccounts", &SquadData::bankAccounts),
        field("settlements", &SquadData::settlements),
        field("readMarkers", &SquadData::readMarkers),
    };
};

// userId and actorUserId are two different people's keys in one record, so take care not to
// exchange their pointers.
template <>
struct Fields<AppNotification> {
    static constexpr std::tuple list{
        field("id", &AppNotification::id),
        field("userId", &AppNotification::userId),
        field("actorUserId", &AppNotification::actorUserId),
        field("meetingId", &AppNotification::meetingId),
        field("type", &AppNotification::type),
        field("readAt", &AppNotification::readAt),
        field("createdAt", &AppNotification::createdAt),
        field("payload", &AppNotification::payload),
    };
};

// Squads, messages and settlements have no key here; SquadData carries those.
template <>
struct Fields<AppData> {
    static constexpr std::tuple list{
        field("currentUser", &AppData::currentUser),
        field("users", &AppData::users),
        field("friends", &AppData::friends),
        field("locations", &AppData::locations),
        field("meetings", &AppData::meetings),
        field("publicMeetings", &AppData::publicMeetings),
        field("notifications", &AppData::notifications),
        field("locationsIncluded", &AppData::locationsIncluded),
    };
};

template <>
struct Fields<OKResponse> {
    // With a single entry the tuple type is still deduced, giving a tuple of one element as long
    // as field() does not itself return a tuple.
    static constexpr std::tuple list{field("ok", &OKResponse::ok)};
};

// The lone id is wrapped in an object under its own key, not sent as a bare string.
template <>
struct Fields<MeetingResponse> {
    static constexpr std::tuple list{field("meetingId", &MeetingResponse::meetingId)};
};

template <>
struct Fields<SquadInvitationResponse> {
    static constexpr std::tuple list{
        field("link", &SquadInvitationResponse::link),
        field("expiresAt", &SquadInvitationResponse::expiresAt),
    };
};

template <>
struct Fields<SquadResponse> {
    static constexpr std::tuple list{field("squadId", &SquadResponse::squadId)};
};

template <>
struct Fields<PollResponse> {
    static constexpr std::tuple list{field("pollId", &PollResponse::pollId)};
};

template <>
struct Fields<CurrentResponse> {
    static constexpr std::tuple list{field("user", &CurrentResponse::user)};
};

template <>
struct Fields<AvatarResponse> {
    static constexpr std::tuple list{field("avatarUrl", &AvatarResponse::avatarUrl)};
};

template <>
struct Fields<Challenge> {
    static constexpr std::tuple list{field("challenge", &Challenge::challenge),
                                     field("nonce", &Challenge::nonce)};
};

template <>
struct Fields<Failure> {
    static constexpr std::tuple list{field("error", &Failure::error)};
};

// With url as the one entry, an empty optional is the whole message that no feed exists.
template <>
struct Fields<CalendarFeedResponse> {
    static constexpr std::tuple list{field("url", &CalendarFeedResponse::url)};
};

} // namespace rondevo::json
