/*
 * Builds the small change records and turns them into JSON and back, so that they can travel
 * between processes. The factory functions fill just the members their kind uses and leave the
 * rest empty. encode() leaves empty members out and decode() reads missing ones as empty, so a
 * change survives the round trip unchanged.
 */
#include "live/Change.h"

#include "json/JsonWriter.h"

#include <simdjson.h>

#include <array>
#include <utility>

namespace rondevo::server {

namespace {

// Used in both directions, by kindName() and decode(). A new kind needs a row here and a larger
// array size; without a row it would be sent as "change", which decode() rejects.
constexpr std::array<std::pair<Change::Kind, std::string_view>, 6> kinds{{
    {Change::Kind::squad, "squad"},
    {Change::Kind::meeting, "meeting"},
    {Change::Kind::position, "position"},
    {Change::Kind::notification, "notification"},
    {Change::Kind::profile, "profile"},
    {Change::Kind::signedOut, "signedOut"},
}};

Change made(Change::Kind kind, std::string_view id, std::string_view what, std::string_view user) {
    return Change{kind, std::string(id), std::string(what), std::string(user)};
}

} // namespace

std::string_view kindName(Change::Kind kind) {
    for (const auto& [each, name] : kinds)
        if (each == kind)
            return name;
    return "change";
}

Change Change::squad(std::string_view squadId, std::string_view what) {
    return made(Kind::squad, squadId, what, {});
}

Change Change::meeting(std::string_view meetingId, std::string_view what) {
    return made(Kind::meeting, meetingId, what, {});
}

Change Change::position(std::string_view meetingId, std::string_view userId) {
    return made(Kind::position, meetingId, {}, userId);
}

Change Change::notification(std::string_view userId) {
    return made(Kind::notification, {}, {}, userId);
}

Change Change::profile(std::string_view userId) {
    return made(Kind::profile, {}, {}, userId);
}

Change Change::sessionEnded(std::string_view tokenHash) {
    return made(Kind::signedOut, sessionKey(tokenHash), {}, {});
}

Change Change::sessionsEnded(std::string_view userId) {
    return made(Kind::signedOut, {}, {}, userId);
}

// EventHub compares this for equality with the key given when a stream was opened, so both sides
// must shorten the hash through the same function. A hash under 16 characters is kept whole.
std::string Change::sessionKey(std::string_view tokenHash) {
    return std::string(tokenHash.substr(0, 16));
}

// A position change of meeting m1 by user u7 becomes {"k":"position","i":"m1","u":"u7"}.
std::string Change::encode() const {
    JsonWriter writer;
    writer.beginObject();
    writer.key("k");
    writer.string(kindName(kind));
    const auto member = [&](const char* name, const std::string& value) {
        if (value.empty())
            return;
        writer.key(name);
        writer.string(value);
    };
    member("i", id);
    member("w", what);
    member("u", user);
    writer.endObject();
    return writer.take();
}

std::optional<Change> Change::decode(std::string_view text) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS || !root.is_object())
        return std::nullopt;
    // Copies the value because the view points into the parser's memory, which ends with this
    // call. A member that is missing or not a string reads as empty; for "k" that matches no kind
    // and gives none.
    const auto field = [&](const char* name) {
        std::string_view value;
        if (root[name].get_string().get(value) != simdjson::SUCCESS)
            return std::string();
        return std::string(value);
    };
    const std::string kind = field("k");
    for (const auto& [each, name] : kinds)
        if (name == kind)
            return Change{each, field("i"), field("w"), field("u")};
    return std::nullopt;
}

} // namespace rondevo::server
