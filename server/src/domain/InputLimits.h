#pragma once

#include <cstddef>

// The bounds of everything the server accepts, in one place; server/README.md ("Input limits")
// lists the same table. Text limits are in bytes of UTF-8.
namespace rondevo::server::limits {

inline constexpr std::size_t personName = 100;   // sign-up fullName, profile name
inline constexpr std::size_t emailAddress = 254; // sign-up, sign-in, lookup, …
inline constexpr std::size_t homeAddress = 300;  // profile home location's area

inline constexpr std::size_t meetingTitle = 200;
inline constexpr std::size_t meetingDescription = 2000;
inline constexpr std::size_t emoji = 32; // meeting, squad, reaction
inline constexpr std::size_t venueName = 200;
inline constexpr std::size_t venueAddress = 300;
inline constexpr std::size_t invitees = 100; // memberIds of a new meeting or squad
inline constexpr int minCapacity = 2;        // public events
inline constexpr int maxCapacity = 1000;
inline constexpr std::size_t shareLabel = 100; // live location label

inline constexpr std::size_t userId = 64; // a squad member to add
inline constexpr std::size_t squadName = 100;
inline constexpr std::size_t squadDescription = 1000;
inline constexpr std::size_t messageText = 4000;
inline constexpr std::size_t photoLink = 2048;
inline constexpr std::size_t billTitle = 200;
inline constexpr double maxBillTotal = 1e12; // in the currency's units
inline constexpr std::size_t billShares = 100;

inline constexpr unsigned avatarSide = 16384; // pixels on either side of an uploaded picture

} // namespace rondevo::server::limits
