#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// A request body that must be one JSON object, read field by field. Every getter throws
// HttpError 400 naming the field ("<field> must be a text") when the member is missing or
// has another type, so a route reads its input in a few straight lines.
class JsonBody {
public:
    explicit JsonBody(std::string_view body);
    ~JsonBody();
    JsonBody(const JsonBody&) = delete;
    JsonBody& operator=(const JsonBody&) = delete;

    bool has(std::string_view field) const;
    std::string text(std::string_view field) const;
    double number(std::string_view field) const;
    bool boolean(std::string_view field) const;
    std::vector<std::string> texts(std::string_view field) const;
    // The member re-serialised as compact JSON, for decoding it as a record.
    std::string raw(std::string_view field) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rondevo::server
