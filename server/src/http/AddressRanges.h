#pragma once

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// A set of addresses and ranges given by an operator ("127.0.0.1", "10.0.0.0/8", "fd00::/8"),
// such as the reverse proxies whose forwarding headers are believed.
class AddressRanges {
public:
    AddressRanges() = default;
    // Throws std::invalid_argument naming the entry that is no address or range; `option`
    // names the setting in that message.
    AddressRanges(const std::vector<std::string>& entries, const std::string& option);

    bool empty() const { return ranges_.empty(); }
    bool contains(const boost::asio::ip::address& address) const;

private:
    struct Range {
        boost::asio::ip::address network;
        unsigned prefix;
    };
    std::vector<Range> ranges_;
};

// The address the text names, in its plain form; none when it names no address.
std::optional<boost::asio::ip::address> parseAddress(std::string_view text);

// An address in the form this server compares and logs: an IPv4-mapped IPv6 address as IPv4.
boost::asio::ip::address plainAddress(const boost::asio::ip::address& address);

} // namespace rondevo::server
