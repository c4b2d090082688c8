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
#include "storage/RondevoStorage.h"

#include <algorithm>
#include <regex>

namespace rondevo::server {

namespace {

bool belongsTo(const Squad& squad, const Caller& caller) {
    return std::find(squad.members.begin(), squad.members.end(), caller.userId) !=
           squad.members.end();
}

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
    memberSquad(context, caller, message->squadId);
    return std::move(*message);
}

Response createSquad(ServerContext& context, const Request& request) {
    const Caller caller = authenticate(context, request);
    const JsonBody body(request.body);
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
    static const std::regex colour("#[0-9A-Fa-f]{6}");
    if (!std::regex_match(squad.color, colour))
        throw HttpError(400, "color must be a colour written #RRGGBB");
    if (squad.emoji.empty())
        squad.emoji = "👥";
    const std::vector<std::string> memberIds = body.texts("memberIds");
    if (memberIds.size() > limits::invitees)
        throw HttpError(400, "A squad can take at most 100 people at once");
    for (const std::string& id : memberIds)
        if (std::find(squad.members.begin(), squad.members.end(), id) == squad.members.end())
            squad.members.push_back(id);
    RondevoStorage& storage = context.storage.rondevo;
    if (!storage.unknownUsers(squad.members).empty())
        throw HttpError(400, "Every member must be an existing user");
    storage.createSquad(squad);
    for (const std::string& member : squad.members)
        storage.openUpTo(caller.userId, member);
    return Response::json(200, SquadResponse{squad.id}.toJson());
}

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
            if (!original || original->squadId != squad.id)
                throw HttpError(400, "A reply must answer a message of the same squad");
            if (original->isDeleted())
                throw HttpError(409, "This message was deleted");
            message.replyTo = MessageQuote{original->id, {}, {}, {}, false};
        }
    } else if (type == "image") {
        message.content = body.text("imageUrl");
        if (!isHttpsLink(message.content))
            throw HttpError(400, "A photo link must be an https:// address");
    } else {
        Bill bill = Bill::fromJson(body.raw("bill"));
        requireValidBill(bill, squad);
        // Only the payer's own share starts paid; everyone marks their own share later.
        for (BillSplit& split : bill.splits)
            split.paid = split.userId == bill.paidBy;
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
    if (!context.storage.rondevo.editMessage(message.id, content, caller.timestamp))
        throw HttpError(409, "This message was deleted");
    return Response::ok();
}

Response deleteMessage(ServerContext& context, const Request& request,
                       const std::string& messageId) {
    const Caller caller = authenticate(context, request);
    const SquadMessage message = changeableMessage(context, caller, messageId);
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

void registerSquadRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::createSquad, [&context](const Request& request, const RouteParams&) {
        return createSquad(context, request);
    });
    const std::pair<api::Route, std::string> kinds[] = {{api::Route::postText, "text"},
                                                        {api::Route::postImage, "image"},
                                                        {api::Route::postBill, "bill"}};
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
