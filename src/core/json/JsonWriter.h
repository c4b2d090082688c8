#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rondevo {

// Writes compact JSON. Numbers come out in the shortest form that reads back to the same
// double; strings are escaped as RFC 8259 requires and otherwise passed through as UTF-8.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void string(std::string_view text);
    void number(double value); // throws EncodeError for NaN and infinities
    void integer(std::int64_t value);
    void boolean(bool value);
    void null();

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void separate();

    std::string out_;
    bool needsComma_ = false;
};

} // namespace rondevo
