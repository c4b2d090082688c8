/*
 * Appends JSON to a single string, with one flag, needsComma_, as the only state between calls.
 * Openers and values ask separate() for a comma first. Openers and key() then clear the flag,
 * while closers and finished values set it. Nesting is not recorded, so the caller must balance
 * every begin with its end and write a key before each member's value.
 */
#include "json/JsonWriter.h"

#include "json/DecodeError.h"

#include <charconv>
#include <cmath>

namespace rondevo {

void JsonWriter::separate() {
    if (needsComma_)
        out_ += ',';
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
    needsComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    needsComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needsComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needsComma_ = true;
}

// string() writes any comma and leaves the flag set. It has to be cleared after the colon, or the
// value would come out as "a":,1.
void JsonWriter::key(std::string_view name) {
    string(name);
    out_ += ':';
    needsComma_ = false;
}

void JsonWriter::string(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    separate();
    out_ += '"';
    for (char c : text) {
        // Plain char may be signed. Without the cast, UTF-8 bytes from 0x80 up would be negative,
        // pass the test below 0x20 and be escaped one by one.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        case '\b':
            out_ += "\\b";
            break;
        case '\f':
            out_ += "\\f";
            break;
        default:
            if (byte < 0x20) {
                out_ += "\\u00";
                out_ += hex[byte >> 4];
                out_ += hex[byte & 0xF];
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
    needsComma_ = true;
}

void JsonWriter::number(double value) {
    // Tested before separate(), so a throw leaves no stray comma in the output.
    if (!std::isfinite(value))
        throw EncodeError("cannot encode a non-finite number as JSON");
    separate();
    if (value == 0 && std::signbit(value)) {
        // "-0" would read back as the integer 0 and lose its sign.
        out_ += "-0.0";
        needsComma_ = true;
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest form of a whole double from 2^63 up is a bare integer literal
    // ("18446744073709552000" for 2^64), which strict readers hold to 64 bits and refuse.
    // The exponent form reads back to the same double everywhere.
    constexpr double firstBeyondInt64 = 9223372036854775808.0;
    // The magnitude is compared, so large negative whole numbers take the exponent form too.
    if (std::abs(value) >= firstBeyondInt64 &&
        std::string_view(buffer, result.ptr).find_first_of(".e") == std::string_view::npos)
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    out_.append(buffer, result.ptr);
    needsComma_ = true;
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    needsComma_ = true;
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    needsComma_ = true;
}

void JsonWriter::null() {
    separate();
    out_ += "null";
    needsComma_ = true;
}

} // namespace rondevo
