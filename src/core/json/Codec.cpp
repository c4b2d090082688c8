#include "json/Codec.h"

#include "json/ParserMemory.h"
#include "json/WideNumbers.h"
#include "records/Snapshot.h"

namespace rondevo::json {

using simdjson::dom::element_type;

namespace {

// One parser and one padded copy of the input per thread, both reused from one reply to the
// next: simdjson reads a few bytes past the end, and a fresh multi-megabyte buffer per reply
// would cost more than the parse.
struct ThreadBuffers {
    simdjson::dom::parser parser;
    std::string padded;
};

ThreadBuffers& threadBuffers() {
    thread_local ThreadBuffers buffers;
    return buffers;
}

} // namespace

void releaseParserMemory(std::size_t keepBytes) {
    ThreadBuffers& buffers = threadBuffers();
    if (buffers.padded.capacity() > keepBytes + simdjson::SIMDJSON_PADDING)
        std::string().swap(buffers.padded);
    if (buffers.parser.capacity() > keepBytes)
        buffers.parser = simdjson::dom::parser();
}

Element parse(std::string_view bytes) {
    ThreadBuffers& buffers = threadBuffers();
    const auto parsePadded = [&buffers](std::string_view text, Element& root) {
        buffers.padded.reserve(text.size() + simdjson::SIMDJSON_PADDING);
        buffers.padded.assign(text);
        buffers.padded.append(simdjson::SIMDJSON_PADDING, ' ');
        return buffers.parser.parse(buffers.padded.data(), text.size(), false).get(root);
    };
    Element root;
    auto error = parsePadded(bytes, root);
    if (error == simdjson::NUMBER_ERROR) {
        // Rare: a number literal too wide for the parser's tape. Read it again with those
        // literals rewritten, so that only a field that reads one can fail.
        if (std::optional<WideNumbers> wide = rewriteWideNumbers(bytes)) {
            error = parsePadded(wide->text, root);
            if (!error)
                markBeyondRange(buffers.parser.doc, wide->beyondRange);
        }
    }
    if (error)
        throw DecodeError(std::string("invalid JSON: ") + simdjson::error_message(error));
    return root;
}

void read(Element element, std::string& out) {
    std::string_view text;
    if (element.get(text))
        throw DecodeError("expected string");
    out.assign(text);
}

void read(Element element, double& out) {
    switch (element.type()) {
    case element_type::INT64:
        out = static_cast<double>(element.get_int64().value_unsafe());
        return;
    case element_type::UINT64:
        out = static_cast<double>(element.get_uint64().value_unsafe());
        return;
    case element_type::DOUBLE:
        out = element.get_double().value_unsafe();
        if (isBeyondRange(out))
            throw DecodeError("number beyond the range of a double");
        return;
    default:
        throw DecodeError("expected number");
    }
}

void read(Element element, std::int64_t& out) {
    // Only an integer literal that fits: 5.0, 1e3 and 2^63 are not integers here.
    if (element.type() != element_type::INT64)
        throw DecodeError("expected integer");
    out = element.get_int64().value_unsafe();
}

void read(Element element, bool& out) {
    if (element.get(out))
        throw DecodeError("expected boolean");
}

void read(Element element, JSONValue& out) {
    switch (element.type()) {
    case element_type::NULL_VALUE:
        out.value = nullptr;
        return;
    case element_type::STRING:
        out.value = std::string(element.get_string().value_unsafe());
        return;
    case element_type::BOOL:
        out.value = element.get_bool().value_unsafe();
        return;
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: {
        double number = 0;
        read(element, number);
        out.value = number;
        return;
    }
    default:
        throw DecodeError("expected string, number, boolean or null");
    }
}

void write(JsonWriter& writer, const std::string& value) {
    writer.string(value);
}
void write(JsonWriter& writer, double value) {
    writer.number(value);
}
void write(JsonWriter& writer, std::int64_t value) {
    writer.integer(value);
}
void write(JsonWriter& writer, bool value) {
    writer.boolean(value);
}

void write(JsonWriter& writer, const JSONValue& value) {
    std::visit(
        [&writer](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::nullptr_t>)
                writer.null();
            else
                write(writer, held);
        },
        value.value);
}

} // namespace rondevo::json
