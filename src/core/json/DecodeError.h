#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace rondevo {

// Thrown when bytes do not decode as the requested record. The path names the first fault,
// e.g. "locations[12].lat" with the reason "expected number". The path is assembled while the
// error travels up through the nested decoders, so decoding pays nothing for it on success.
class DecodeError : public std::exception {
public:
    explicit DecodeError(std::string reason);

    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return message_.c_str(); }

    void prependKey(std::string_view key);
    void prependIndex(std::size_t index);

private:
    void updateMessage();

    std::string path_;
    std::string reason_;
    std::string message_;
};

// Thrown when a value cannot be written as JSON (a NaN or infinite number).
class EncodeError : public std::exception {
public:
    explicit EncodeError(std::string message)
        : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace rondevo
