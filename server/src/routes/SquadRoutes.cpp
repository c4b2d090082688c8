/*
 * Serves the squad routes: making squads, changing who is in them, inviting by link, and posting,
 * changing and reading their messages. Each handler first authenticates the caller, then loads the
 * squad or message through a helper that answers "not found" to outsiders, then checks the input
 * and the shared rules, and writes last. A refusal at any step is thrown, mostly as an HttpError,
 * so the lines after a check can count on it. Several writes also call openUpTo(), which records
 * that the caller has opened up to someone else. The handlers keep no state between requests; only
 * the invitation limiter is shared between calls.
 */
#include "auth/RateLimiter.h"
#include "auth/SquadInvitationToken.h"
#include "base/Clock.h"
#include "base/Random.h"
#include "domain/BillRules.h"
#include "domain/InputLimits.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "records/Replies.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "rules/MessageRules.h"
#include "rules/SquadRules.h"
#include "storage/RondevoStorage.h"
#include "time/DateTools.h"

#include <algorithm>
#include <memory>
#include <regex>

namespace rondevo::server {

namespace {

bool belongsTo(const Squad& squad, const Caller& caller) {
    return std::find(squad.members.begin(), squad.members.end(), caller.userId) !=
           squad.members.end();
}

// Loads a squad for the message routes. A squad that is missing and one the caller is not in get
// the same answer, so the reply doesn't tell an outsider which ids exist. The last line relies on
// notFound() not returning, as it reads the optional without another check.
Squad memberSquad(ServerContext& context, const Caller& caller, std::string_view squadId) {
    std::optional<Squad> squad = context.storage.rondevo.squad(squadId);
    if (!squad || !belongsTo(*squad, caller))
        notFound();
    return std::move(*squad);
}

// A message of a squad the caller belongs to.
SquadMessage memberMessage(ServerContext& context, const Caller& caller,
                           std::string_view messageId) {
    std::optional<SquadMessage> message = context.storage.rondevo.message(messageId);
    if (!message)
        notFound();
    // Called for its refusal only; the squad it returns is dropped. The message has to be read
    // first because the request names no squad.
    memberSquad(context, caller, message->squadId);
    return std::move(*message);
}

Response createSquad(ServerContext& context, const Request& request) {
    const Caller caller = authenticate(context, request);
    const JsonBody body(request.body);
    // The creator is put in as the first member here, before the requested ids are added, so a
    // squad never starts without them.
    Squad squad{newId(),
                body.text("name"),
                body.text("emoji"),
                body.text("description"),
                body.text("color"),
                {caller.userId},
                caller.userId,
                caller.timestamp};
    requireText(squad.name, "Squad name", limits::squadName);
    requireOptionalText(squad.emoji, "Emoji", limits::emoji);
    requireOptionalText(squad.description, "Description", limits::squadDescription, Lines::Several);
    // Static, so the expression is compiled once and not for each request. regex_match needs the
    // whole text to fit: #12ab9F passes, while #12ab9F0 and 12ab9F do not.
    static const std::regex colour("#[0-9A-Fa-f]{6}");
    if (!std::regex_match(squad.color, colour))
        throw HttpError(400, "color must be a colour written #RRGGBB");
    if (squad.emoji.empty())
        squad.emoji = "👥";
    const std::vector<std::string> memberIds = body.texts("memberIds");
    // The ids are counted as sent, before duplicates are dropped, which also bounds the search
    // below that compares each id with the members so far.
    if (memberIds.size() > limits::invitees)
        throw HttpError(400, "A squad can take at most 100 people at once");
    // Repeated ids and the creator's own are skipped: when a creates a squad with b, b and a, the
    // members become a, b.
    for (const std::string& id : memberIds)
        if (std::find(squad.members.begin(), squad.members.end(), id) == squad.members.end())
            squad.members.push_back(id);
    RondevoStorage& storage = context.storage.rondevo;
    // Checked before anything is stored, so one unknown id refuses the whole squad and does not
    // leave a smaller one behind.
    if (!storage.unknownUsers(squad.members).empty())
        throw HttpError(400, "Every member must be an existing user");
    storage.createSquad(squad);
    // One way only: the creator opens up to the members, who have done nothing towards the creator
    // yet.
    for (const std::string& member : squad.members)
        storage.openUpTo(caller.userId, member);
    return Response::json(200, SquadResponse{squad.id}.toJson());
}

// Turns a refusal of the shared squad rules into the server's answer.
void requireSquadPermits(const Squad& squad, const Caller& caller, SquadAction action,
                         std::string_view target = {}) {
    // Returns only when the rules permit the action, so callers can go straight on to their write.
    // The target is the person acted on and stays empty for actions without one, such as leaving.
    switch (squadRefusal(squad, caller.userId, action, target)) {
    case SquadRefusal::None:
        return;
    // Answers like a squad that does not exist. notFound() must not return here, or control would
    // run on into the next case.
    case SquadRefusal::Unseen:
        notFound();
    case SquadRefusal::NotCreator:
        throw HttpError(403, "Only the squad's creator can change its members");
    case SquadRefusal::Self:
        throw HttpError(400, "Leave the squad instead of removing yourself");
    case SquadRefusal::AlreadyMember:
        throw HttpError(409, "This person is already in the squad");
    case SquadRefusal::NotMember:
        throw HttpError(404, "This person is not in the squad");
    }
    // Reached only for a value that no case above names; it is refused rather than let through.
    notFound();
}

// A squad by id, as the rules see it; one the caller is not in answers as if it did not exist.
Squad squadFor(ServerContext& context, const Caller& caller, std::string_view squadId) {
    std::optional<Squad> squad = context.storage.rondevo.squad(squadId);
    if (!squad || !isSquadMember(*squad, caller.userId))
        notFound();
    return std::move(*squad);
}

Response addMember(ServerContext& context, const Request& request, const std::string& squadId) {
    const Caller caller = authenticate(context, request);
    const Squad squad = squadFor(context, caller, squadId);
    const std::string userId = JsonBody(request.body).text("userId");
    // An id over the limit gets the same answer as an unknown user, without being looked up.
    if (userId.size() > limits::userId)
        throw HttpError(400, "Every member must be an existing user");
    // The rules come before the look-up of the user, so a caller who may not add members gets that
    // refusal whether or not the id exists.
    requireSquadPermits(squad, caller, SquadAction::AddMember, userId);
    RondevoStorage& storage = context.storage.rondevo;
    if (!storage.unknownUsers({userId}).empty())
        throw HttpError(400, "Every member must be an existing user");
    // Putting someone in a squad opens up to them, as creating it with them does.
    storage.atomically([&] {
        // Both writes go through atomically() together, so that the membership is not stored
        // without the opening up that belongs to it.
        storage.addSquadMember(squad.id, userId);
        storage.openUpTo(caller.userId, userId);
    });
    return Response::ok();
}

Response removeMember(ServerContext& context, const Request& request, const std::string& squadId,
                      const std::string& userId) {
    const Caller caller = authenticate(context, request);
    const Squad squad = squadFor(context, caller, squadId);
    requireSquadPermits(squad, caller, SquadAction::RemoveMember, userId);
    // The last argument names a new creator when there is one. Removing someone else leaves that
    // role alone; only leave() may pass it on.
    context.storage.rondevo.removeSquadMember(squad.id, userId, std::nullopt);
    return Response::ok();
}

Response leave(ServerContext& context, const Request& request, const std::string& squadId) {
    const Caller caller = authenticate(context, request);
    const Squad squad = squadFor(context, caller, squadId);
    requireSquadPermits(squad, caller, SquadAction::Leave);
    // Works on a copy of the squad to learn who would be its creator afterwards. If a, the
    // creator, leaves a and b, and the result names b, then b is handed to storage. If the creator
    // is unchanged, or there is no resulting squad, creator stays empty.
    const std::optional<Squad> after = afterLeaving(squad, caller.userId);
    std::optional<std::string> creator;
    if (after && after->createdBy != squad.createdBy)
        creator = after->createdBy;
    context.storage.rondevo.removeSquadMember(squad.id, caller.userId, creator);
    return Response::ok();
}

// Invitation links a user may make in invitationWindow: a squad's worth of friends, few enough
// that nobody fills the database with invitations.
constexpr std::size_t invitationsPerUser = 30;
// The refusal text in invite() tells the user to wait a day, so a change here needs a change
// there.
constexpr std::chrono::seconds invitationWindow = std::chrono::hours(24);

Response invite(ServerContext& context, const Request& request, const std::string& squadId,
                RateLimiter& limiter) {
    const Caller caller = authenticate(context, request);
    const Squad squad = squadFor(context, caller, squadId);
    requireSquadPermits(squad, caller, SquadAction::Invite);
    // Counted only once the request is known to make one.
    if (!limiter.allow({{caller.userId, invitationsPerUser}}))
        throw HttpError(429, "Too many invitation links. Wait a day and try again.");
    // The id ties the link to its stored row: acceptInvitation() reads it from the token and looks
    // the row up by it. The expiry is cut down to whole seconds, so 10:00:00.750 becomes 10:00:00,
    // and the token, the row and the reply all carry that same time.
    const SquadInvitationClaim claim{
        newId(), std::chrono::floor<std::chrono::seconds>(caller.now + squadInvitationLifetime)};
    const std::string expiresAt = formatTimestamp(claim.expiresAt);
    context.storage.rondevo.addSquadInvitation({claim.id, squad.id, caller.userId, caller.timestamp,
                                                expiresAt, std::nullopt, std::nullopt});
    // Must use the same secret as readSquadInvitationToken() in acceptInvitation(), or the link
    // would be refused as not valid.
    const std::string token = squadInvitationToken(context.settings.serverSecret, claim);
    return Response::json(200,
                          SquadInvitationResponse{squadInvitationLink(token), expiresAt}.toJson());
}

// Taking an invitation: the link must be one this server signed, not expired, not taken, and
// still stand for its maker, who must still look after the squad's members.
Response acceptInvitation(ServerContext& context, const Request& request) {
    const Caller caller = authenticate(context, request);
    const std::string token = JsonBody(request.body).text("token");
    // The token is checked before storage is asked anything, so a made-up one costs no look-up.
    const std::optional<SquadInvitationClaim> claim =
        readSquadInvitationToken(context.settings.serverSecret, token);
    if (!claim)
        throw HttpError(400, "This invitation link is not valid");
    // The expiry moment itself is already too late: a link that expires at 10:00:00 is refused at
    // exactly 10:00:00.
    if (claim->expiresAt <= caller.now)
        throw HttpError(410, "This invitation has expired. Ask for a new link.");
    RondevoStorage& storage = context.storage.rondevo;
    const std::optional<SquadInvitation> invitation = storage.squadInvitation(claim->id);
    const std::optional<Squad> squad =
        invitation ? storage.squad(invitation->squadId) : std::nullopt;
    // A missing row, a missing squad and a maker who may no longer invite all give the same
    // answer. A squad is looked up only when there is an invitation, so past the first test
    // invitation can be read.
    if (!squad || !squadPermits(*squad, invitation->createdBy, SquadAction::Invite))
        throw HttpError(410, "This invitation has been withdrawn. Ask for a new link.");
    // Returns before the invitation is taken, so a member who opens the link does not use it up
    // for the person it was meant for.
    if (isSquadMember(*squad, caller.userId)) // opened again by someone already in
        return Response::json(200, SquadResponse{squad->id}.toJson());
    storage.atomically([&] {
        // This call, not the checks above, decides who gets the link. When two people open it
        // together, the one whose call returns false leaves here by the throw, before being added
        // as a member.
        if (!storage.takeSquadInvitation(claim->id, caller.userId, caller.timestamp))
            throw HttpError(409, "This invitation has already been used. Ask for a new link.");
        storage.addSquadMember(squad->id, caller.userId);
        // Both acted towards each other: one invited, the other accepted.
        storage.openUpTo(invitation->createdBy, caller.userId);
        storage.openUpTo(caller.userId, invitation->createdBy);
    });
    return Response::json(200, SquadResponse{squad->id}.toJson());
}

// One handler for three routes. The type comes from the registration, not from the request, and
// anything other than "text" or "image" is read as a bill. Each branch fills its own part of the
// message, and the storing and opening up at the end are common to all.
Response post(ServerContext& context, const Request& request, const std::string& squadId,
              const std::string& type) {
    const Caller caller = authenticate(context, request);
    const Squad squad = memberSquad(context, caller, squadId);
    const JsonBody body(request.body);
    SquadMessage message{newId(),      squad.id,     caller.userId,    type,
                         {},           std::nullopt, caller.timestamp, std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt};
    if (type == "text") {
        message.content = body.text("content");
        requireText(message.content, "Message", limits::messageText, Lines::Several);
        if (body.has("replyTo")) {
            const std::optional<SquadMessage> original =
                context.storage.rondevo.message(body.text("replyTo"));
            // A message of another squad is refused in the same words as a missing one, so a reply
            // can't be used to find out about it.
            if (!original || original->squadId != squad.id)
                throw HttpError(400, "A reply must answer a message of the same squad");
            if (original->isDeleted())
                throw HttpError(409, "This message was deleted");
            // Only the id is filled in. presentSquads() adds the author, type, deleted flag and
            // excerpt from the original at each read, so a quote follows later edits and
            // deletions.
            message.replyTo = MessageQuote{original->id, {}, {}, {}, false};
        }
    } else if (type == "image") {
        message.content = body.text("imageUrl");
        if (!isHttpsLink(message.content))
            throw HttpError(400, "A photo link must be an https:// address");
    } else {
        Bill bill = Bill::fromJson(body.raw("bill"));
        // Validated before its splits are used. The paid flags the client sent are then
        // overwritten: with a paying for a, b and c, they become true, false, false.
        requireValidBill(bill, squad);
        // Only the payer's own share starts paid; everyone marks their own share later.
        for (BillSplit& split : bill.splits)
            split.paid = split.userId == bill.paidBy;
        // The title doubles as the message's content, which is what a reply to the bill quotes. It
        // has to be copied before the next line moves the bill away.
        message.content = bill.title;
        message.bill = std::move(bill);
    }
    context.storage.rondevo.addMessage(message);
    // Writing to the squad is taking part in it: the writer opens up to its members.
    for (const std::string& member : squad.members)
        context.storage.rondevo.openUpTo(caller.userId, member);
    return Response::ok();
}

Response react(ServerContext& context, const Request& request, const std::string& messageId) {
    const Caller caller = authenticate(context, request);
    const SquadMessage message = memberMessage(context, caller, messageId);
    const std::string emoji = JsonBody(request.body).text("emoji");
    requireText(emoji, "Emoji", limits::emoji);
    context.storage.rondevo.toggleReaction(message.id, emoji, caller.userId, caller.timestamp);
    return Response::ok();
}

// Marks the caller's share and nobody else's: the user id comes from the authenticated caller, and
// the request has no say in it.
Response billPaid(ServerContext& context, const Request& request, const std::string& messageId) {
    const Caller caller = authenticate(context, request);
    const SquadMessage message = memberMessage(context, caller, messageId);
    if (!message.bill)
        throw HttpError(409, "This message is not a bill");
    if (!context.storage.rondevo.markSharePaid(message.id, caller.userId))
        throw HttpError(409, "You have no share in this bill");
    return Response::ok();
}

// The caller's own text message, still within the window in which it may change.
SquadMessage changeableMessage(ServerContext& context, const Caller& caller,
                               std::string_view messageId) {
    // Membership is settled before authorship, so an outsider gets "not found" and not the 403
    // that would confirm the message exists.
    SquadMessage message = memberMessage(context, caller, messageId);
    switch (messageChangeRefusal(message, caller.userId, caller.now)) {
    case MessageRefusal::None:
        return message;
    case MessageRefusal::NotAuthor:
        throw HttpError(403, "You can change only your own messages");
    case MessageRefusal::Deleted:
        throw HttpError(409, "This message was deleted");
    case MessageRefusal::NotText:
        throw HttpError(409, "Only text messages can be changed");
    // Leaves the switch for the throw below, which also catches a value that no case names. The
    // function therefore returns only for None.
    case MessageRefusal::TooLate:
        break;
    }
    throw HttpError(409, "A message can be changed only within 15 minutes of sending it");
}

Response editMessage(ServerContext& context, const Request& request, const std::string& messageId) {
    const Caller caller = authenticate(context, request);
    const SquadMessage message = changeableMessage(context, caller, messageId);
    const std::string content = JsonBody(request.body).text("content");
    requireText(content, "Message", limits::messageText, Lines::Several);
    // The message may have been deleted since changeableMessage() read it, so the result of the
    // write is checked too.
    if (!context.storage.rondevo.editMessage(message.id, content, caller.timestamp))
        throw HttpError(409, "This message was deleted");
    return Response::ok();
}

Response deleteMessage(ServerContext& context, const Request& request,
                       const std::string& messageId) {
    const Caller caller = authenticate(context, request);
    // Deleting follows the same rules as editing: the caller's own text message, within the same
    // window. Photos and bills are refused.
    const SquadMessage message = changeableMessage(context, caller, messageId);
    // When two deletions of one message race, both can pass the check above; a false result here
    // turns into the 409.
    if (!context.storage.rondevo.deleteMessage(message.id, caller.timestamp))
        throw HttpError(409, "This message was deleted");
    return Response::ok();
}

Response markRead(ServerContext& context, const Request& request, const std::string& squadId) {
    const Caller caller = authenticate(context, request);
    const Squad squad = memberSquad(context, caller, squadId);
    const std::optional<SquadMessage> message =
        context.storage.rondevo.message(JsonBody(request.body).text("messageId"));
    // Another squad's message is as unknown here as one that does not exist.
    if (!message || message->squadId != squad.id)
        throw HttpError(400, "messageId must name a message of this squad");
    context.storage.rondevo.markRead(squad.id, caller.userId, message->id);
    return Response::ok();
}

} // namespace

// Ties each route to its handler. The lambdas hold the context by reference, so it must outlive
// the router.
void registerSquadRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::createSquad, [&context](const Request& request, const RouteParams&) {
        return createSquad(context, request);
    });
    router.add(api::Route::addSquadMember,
               [&context](const Request& request, const RouteParams& params) {
                   return addMember(context, request, params["squadId"]);
               });
    router.add(api::Route::removeSquadMember,
               [&context](const Request& request, const RouteParams& params) {
                   return removeMember(context, request, params["squadId"], params["userId"]);
               });
    router.add(api::Route::leaveSquad,
               [&context](const Request& request, const RouteParams& params) {
                   return leave(context, request, params["squadId"]);
               });
    // Made once and shared with the route's lambda, which keeps it alive after this function
    // returns. A limiter made per request would not be the common one that invite() counts on.
    auto invitations = std::make_shared<RateLimiter>(context.storage.database, "squad-invitations",
                                                     context.now, invitationWindow);
    router.add(api::Route::createSquadInvitation,
               [&context, invitations](const Request& request, const RouteParams& params) {
                   return invite(context, request, params["squadId"], *invitations);
               });
    router.add(api::Route::acceptSquadInvitation,
               [&context](const Request& request, const RouteParams&) {
                   return acceptInvitation(context, request);
               });
    const std::pair<api::Route, std::string> kinds[] = {{api::Route::postText, "text"},
                                                        {api::Route::postImage, "image"},
                                                        {api::Route::postBill, "bill"}};
    // The type is captured by value because the array it comes from is gone once registration
    // ends, while the route goes on being called.
    for (const auto& [route, type] : kinds)
        router.add(route, [&context, type](const Request& request, const RouteParams& params) {
            return post(context, request, params["squadId"], type);
        });
    router.add(api::Route::react, [&context](const Request& request, const RouteParams& params) {
        return react(context, request, params["messageId"]);
    });
    router.add(api::Route::markBillPaid,
               [&context](const Request& request, const RouteParams& params) {
                   return billPaid(context, request, params["messageId"]);
               });
    router.add(api::Route::editMessage,
               [&context](const Request& request, const RouteParams& params) {
                   return editMessage(context, request, params["messageId"]);
               });
    router.add(api::Route::deleteMessage,
               [&context](const Request& request, const RouteParams& params) {
                   return deleteMessage(context, request, params["messageId"]);
               });
    router.add(api::Route::markSquadRead,
               [&context](const Request& request, const RouteParams& params) {
                   return markRead(context, request, params["squadId"]);
               });
}

} // namespace rondevo::server
