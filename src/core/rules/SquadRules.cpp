/*
 * Answers permission questions by searching the squad's member list, on which every permission
 * here rests, and works out who remains and who is creator after someone leaves.
 */
#include "rules/SquadRules.h"

#include <algorithm>

namespace rondevo {

bool isSquadMember(const Squad& squad, std::string_view userId) {
    return std::find(squad.members.begin(), squad.members.end(), userId) != squad.members.end();
}

bool isSquadCreator(const Squad& squad, std::string_view userId) {
    // A creator no longer listed as a member has no creator rights.
    return squad.createdBy == userId && isSquadMember(squad, userId);
}

SquadRefusal squadRefusal(const Squad& squad, std::string_view userId, SquadAction action,
                          std::string_view target) {
    if (!isSquadMember(squad, userId))
        return SquadRefusal::Unseen;
    switch (action) {
    case SquadAction::Leave:
        return SquadRefusal::None;
    case SquadAction::Invite:
        return isSquadCreator(squad, userId) ? SquadRefusal::None : SquadRefusal::NotCreator;
    case SquadAction::AddMember:
        if (!isSquadCreator(squad, userId))
            return SquadRefusal::NotCreator;
        return isSquadMember(squad, target) ? SquadRefusal::AlreadyMember : SquadRefusal::None;
    case SquadAction::RemoveMember:
        if (!isSquadCreator(squad, userId))
            return SquadRefusal::NotCreator;
        // The user is known to be a member by now, so without this test self-removal would be
        // permitted below.
        if (target == userId)
            return SquadRefusal::Self;
        return isSquadMember(squad, target) ? SquadRefusal::None : SquadRefusal::NotMember;
    }
    return SquadRefusal::NotCreator;
}

std::optional<Squad> afterLeaving(Squad squad, std::string_view userId) {
    std::erase(squad.members, userId);
    if (squad.members.empty())
        return std::nullopt;
    // Must follow the erase and the empty check: members a, b, c created by a become b, c created
    // by b.
    if (squad.createdBy == userId)
        squad.createdBy = squad.members.front();
    return squad;
}

} // namespace rondevo
