/*
 * Works out which address a request comes from by walking the hops its forwarding headers name,
 * from the nearest proxy back towards the client. Both header forms are first turned into the same
 * list, one entry per comma-separated element and empty where no address can be read, so a single
 * loop in clientAddress() serves both.
 */
#include "http/TrustedProxies.h"

#include <algorithm>
#include <stdexcept>

namespace rondevo::server {

namespace ip = boost::asio::ip;

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // For the last part `end` is npos, and substr() cuts the oversized length down to what is
        // left. Empty text gives one empty part, and so does the end of a text that closes with a
        // separator.
        parts.push_back(trimmed(text.substr(start, end - start)));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A node of a Forwarded "for=" parameter or an X-Forwarded-For entry: "192.0.2.60",
// "192.0.2.60:4711", "[2001:db8::17]", "[2001:db8::17]:4711", "2001:db8::17", possibly
// quoted. "unknown" and obfuscated names ("_hidden") are no address.
std::optional<ip::address> parseNode(std::string_view node) {
    node = trimmed(node);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (node.size() >= 2 && node.front() == '"' && node.back() == '"')
        node = node.substr(1, node.size() - 2);
    if (node.starts_with('[')) {
        const std::size_t close = node.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // Whatever follows the bracket is dropped: in "[2001:db8::17]:4711" the bracket closes at
        // 13, and the 12 characters from 1 on are the address.
        return parseAddress(node.substr(1, close - 1));
    }
    // One colon: IPv4 with a port; more: a bare IPv6 address.
    if (std::count(node.begin(), node.end(), ':') == 1)
        node = node.substr(0, node.find(':'));
    return parseAddress(node);
}

// The hops a Forwarded header names, in order, or none where an element has no readable for=.
std::vector<std::optional<ip::address>> forwardedHops(const std::vector<std::string_view>& values) {
    std::vector<std::optional<ip::address>> hops;
    for (const std::string_view value : values)
        for (const std::string_view element : split(value, ',')) {
            // Stays empty without a readable for=, and is still added to the list: leaving it out
            // would let the walk step over the gap to entries further left.
            std::optional<ip::address> hop;
            for (const std::string_view pair : split(element, ';')) {
                const std::size_t equals = pair.find('=');
                if (equals == std::string_view::npos)
                    continue;
                std::string name(trimmed(pair.substr(0, equals)));
                // Parameter names are matched in any case, so "For=" counts too. The unsigned char
                // matters, as tolower() is undefined for negative values other than EOF.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return char(std::tolower(c)); });
                if (name == "for")
                    hop = parseNode(pair.substr(equals + 1));
            }
            hops.push_back(hop);
        }
    return hops;
}

std::vector<std::optional<ip::address>>
forwardedForHops(const std::vector<std::string_view>& values) {
    std::vector<std::optional<ip::address>> hops;
    for (const std::string_view value : values)
        for (const std::string_view entry : split(value, ','))
            hops.push_back(parseNode(entry));
    return hops;
}

} // namespace

TrustedProxies::TrustedProxies(const std::vector<std::string>& entries)
    : proxies_(entries, "--trusted-proxy") {}

bool TrustedProxies::trusts(const ip::address& address) const {
    return proxies_.contains(address);
}

ip::address
TrustedProxies::clientAddress(const ip::address& peer,
                              const std::vector<std::string_view>& forwarded,
                              const std::vector<std::string_view>& xForwardedFor) const {
    ip::address client = plainAddress(peer);
    // From any other peer the headers aren't even parsed.
    if (!trusts(client))
        return client;
    // The choice depends on whether a Forwarded value is present, not on whether it can be read.
    const std::vector<std::optional<ip::address>> hops =
        forwarded.empty() ? forwardedForHops(xForwardedFor) : forwardedHops(forwarded);
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        if (!*hop)
            return client; // unreadable: nothing to its left can be checked
        client = **hop;
        if (!trusts(client))
            return client;
    }
    // Reached when every hop is trusted, giving the leftmost one, or when there are no hops,
    // giving the peer.
    return client;
}

} // namespace rondevo::server
