#pragma once

#include "records/Squad.h"
#include "time/Instant.h"

#include <chrono>
#include <string>
#include <string_view>

namespace rondevo {

// Who may change a squad message, and until when. The app asks to decide whether it offers
// "Edit" and "Delete", the server to decide whether it accepts them, both on a clock of their
// own (the server's is the one that counts).

// A message can be edited or deleted by its author for this long after it was sent: long
// enough to mend a typo or take back a message sent to the wrong squad, short enough that a
// conversation others have answered does not change under them.
inline constexpr std::chrono::minutes messageChangeWindow{15};

// Why a change is refused; the first reason that applies, in the order the server checks.
enum class MessageRefusal {
    None,      // permitted
    NotAuthor, // only the author changes a message
    Deleted,   // a deleted message stays deleted
    NotText,   // photos and bills are not edited or deleted this way
    TooLate,   // the window has passed (or the sending time is unreadable)
};

MessageRefusal messageChangeRefusal(const SquadMessage& message, std::string_view userId,
                                    Instant now);

// The start of a message's text as a reply quotes it: line breaks and tabs as blanks, at most
// `quoteCodePoints` code points, an ellipsis where it was cut. Never cuts a UTF-8 sequence.
inline constexpr std::size_t quoteCodePoints = 80;
std::string quoteExcerpt(std::string_view content);

} // namespace rondevo
