#pragma once

#include "records/Squad.h"

#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// Who may change a squad's members. The app asks these to decide what it offers, the server to
// decide what it accepts. The creator looks after the members: adds them, removes them and
// invites by link; anyone in the squad may leave it.
//
// The creator may leave too: the squad is the members' conversation and bills as much as the
// creator's, so it is not closed with the creator gone, nor is the creator held in it. The role
// passes to the member who has been in it longest (the next in the squad's order); the last
// member leaving takes the squad with them.

enum class SquadAction {
    AddMember,    // put someone in the squad
    RemoveMember, // take someone else out of it
    Leave,        // take oneself out
    Invite,       // make an invitation link to the squad
};

// Why an action is refused; the first reason that applies.
enum class SquadRefusal {
    None,          // permitted
    Unseen,        // the user is not in the squad: answered as if it did not exist
    NotCreator,    // only the creator changes the members
    Self,          // removing oneself is leaving
    AlreadyMember, // the person to add is in the squad
    NotMember,     // the person to remove is not in the squad
};

bool isSquadMember(const Squad& squad, std::string_view userId);
bool isSquadCreator(const Squad& squad, std::string_view userId);

// `target`: the person added or removed (ignored for Leave and Invite).
SquadRefusal squadRefusal(const Squad& squad, std::string_view userId, SquadAction action,
                          std::string_view target = {});
inline bool squadPermits(const Squad& squad, std::string_view userId, SquadAction action,
                         std::string_view target = {}) {
    return squadRefusal(squad, userId, action, target) == SquadRefusal::None;
}

// The squad once `userId` has left it: without them and, when they created it, with the next
// member as its creator. None when nobody is left.
std::optional<Squad> afterLeaving(Squad squad, std::string_view userId);

} // namespace rondevo
