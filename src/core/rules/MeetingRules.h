#pragma once

#include "records/Meeting.h"
#include "time/Instant.h"

#include <string_view>

namespace rondevo {

// Who may do what with a meeting. The app asks these to decide what it offers, the server to
// decide what it accepts, so that both give the same answer. A status this build does not
// know (Other) grants nothing that needs a known one.

// What a user asks to do with a meeting.
enum class MeetingAction {
    See,              // read it at all
    Answer,           // accept or decline the invitation, or change the answer
    Join,             // take a seat at a public event
    Suggest,          // add places to the poll
    Vote,             // vote for a place
    PostPosition,     // put one's own position up (the server takes it from any member)
    TakeDownPosition, // remove one's own position (anyone invited, even after declining)
    ShareLive,        // the app's live sharing: only once one's own answer is accepted
    Edit,             // change what the meeting is: title, time, venue, capacity
    Cancel,           // call the meeting off for everyone
    Leave,            // give up one's place at a public event
};

// Why an action is refused; the first reason that applies, in the order the server checks.
enum class Refusal {
    None,           // permitted
    Unseen,         // the meeting is not the user's to see: answered as if it did not exist
    Organiser,      // the organiser has no invitation to answer
    NotInvited,     // the user has no member row
    NotPublic,      // only public events can be joined
    NotParticipant, // only the organiser and accepted members take part
    NotMember,      // only members (not those who declined) share a position
    NotPlanning,    // places are suggested only while the meeting is being planned
    PollClosed,     // there is no open poll
    TakenPlace,     // the meeting is over
    NotOrganiser,   // only the organiser changes or calls off the meeting
    NotJoined,      // the user has no place at the event to give up
    Cancelled,      // the meeting was called off: nothing more happens in it
};

// The member row of the user, or none.
const MeetingMember* memberRow(const Meeting& meeting, std::string_view userId);
bool isOrganiser(const Meeting& meeting, std::string_view userId);

// The user's own row says accepted. The organiser's row counts like anyone's: organising is no
// seat of its own.
bool hasAccepted(const Meeting& meeting, std::string_view userId);
// The organiser or an accepted member: they suggest, vote, see the others' positions and
// find the meeting in their calendar.
bool takesPart(const Meeting& meeting, std::string_view userId);
// The organiser always counts; a member who declined does not, any other row does.
bool isMember(const Meeting& meeting, std::string_view userId);
// Invited and not answered yet (the organiser never is).
bool awaitsAnswer(const Meeting& meeting, std::string_view userId);
// The organiser, anyone with a member row (whatever its status) and, for public meetings,
// everyone.
bool canSee(const Meeting& meeting, std::string_view userId);
// The meeting has taken place: nothing more is answered, joined, voted or shared.
bool hasTakenPlace(const Meeting& meeting);
// The organiser called the meeting off: it stays in everyone's list, marked, and nothing more
// happens in it.
bool isCancelled(const Meeting& meeting);
// Neither over nor called off: what the app still counts as coming up.
bool isActive(const Meeting& meeting);

// Closed from the instant of the poll's end on, and for good when the end cannot be read.
PollState pollState(const Meeting& meeting, Instant now);

Refusal refusal(const Meeting& meeting, std::string_view userId, MeetingAction action, Instant now);
inline bool permits(const Meeting& meeting, std::string_view userId, MeetingAction action,
                    Instant now) {
    return refusal(meeting, userId, action, now) == Refusal::None;
}

} // namespace rondevo
