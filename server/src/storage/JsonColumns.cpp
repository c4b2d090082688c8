/*
 * Turns lists of texts and payload objects into JSON for a single text column and back. Writing
 * escapes every text through JsonWriter; reading parses with simdjson and throws DatabaseError
 * when the column does not have the expected shape.
 */
#include "storage/JsonColumns.h"

#include "json/JsonWriter.h"
#include "storage/Database.h"

#include <simdjson.h>

namespace rondevo::server {

namespace {

// The element returned points into the parser's memory, so the caller owns the parser and keeps it
// alive while reading. An empty column is malformed too, not an empty list.
simdjson::dom::element parseColumn(simdjson::dom::parser& parser, std::string_view json) {
    simdjson::dom::element root;
    if (parser.parse(json.data(), json.size()).get(root))
        throw DatabaseError("a JSON column holds malformed JSON");
    return root;
}

} // namespace

std::string encodeTexts(const std::vector<std::string>& texts) {
    JsonWriter writer;
    writer.beginArray();
    for (const std::string& text : texts)
        writer.string(text);
    writer.endArray();
    return writer.take();
}

std::vector<std::string> decodeTexts(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::array array;
    if (parseColumn(parser, json).get(array))
        throw DatabaseError("a list column holds no JSON array");
    std::vector<std::string> texts;
    for (simdjson::dom::element item : array) {
        std::string_view text;
        if (item.get(text))
            throw DatabaseError("a list column holds a value that is no text");
        texts.emplace_back(text);
    }
    return texts;
}

std::string encodePayload(const Payload& payload) {
    std::string json = "{";
    for (const auto& [key, value] : payload) {
        JsonWriter name;
        name.string(key);
        // A size above 1 means a member already follows the brace, so {a: 1, b: 2} gets its comma
        // only before "b".
        json += (json.size() > 1 ? "," : "") + name.text() + ":" + value.toJson();
    }
    return json + "}";
}

Payload decodePayload(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parseColumn(parser, json).get(object))
        throw DatabaseError("a payload column holds no JSON object");
    Payload payload;
    // Each value goes back to JSON text because JSONValue reads text, not simdjson elements.
    for (auto [key, value] : object)
        payload[std::string(key)] = JSONValue::fromJson(simdjson::minify(value));
    return payload;
}

} // namespace rondevo::server
