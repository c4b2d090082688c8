#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rondevo::server {

// The request could not be made or no complete answer arrived: a refused certificate, an
// unreachable host, a time-out. what() is for the log and never holds the request's body.
class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FetchSettings {
    // Trusted besides the system's store; lets a test or a private deployment name its own CA.
    std::optional<std::filesystem::path> extraCaFile;
    // Bounds the whole exchange, from name resolution to the last byte of the answer.
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
    // How the server names itself to the service; some (Nominatim) ask for a contact in it.
    std::string userAgent = "rondevo-server";
};

struct FetchedResponse {
    int status = 0;
    std::string body;
};

// Blocking HTTPS requests to identity providers: TLS 1.2 or later, the peer certificate
// checked against the system trust store (and the extra CA) and against the URL's host.
// Throws FetchError. Only "https://host[:port]/path" URLs are accepted.
FetchedResponse httpsGet(const std::string& url, const FetchSettings& settings);
// POSTs an application/x-www-form-urlencoded body.
FetchedResponse httpsPostForm(const std::string& url, const std::string& formBody,
                              const FetchSettings& settings);

// Percent-encodes everything but the unreserved characters, for query strings and form bodies.
std::string formEncode(std::string_view text);

} // namespace rondevo::server
