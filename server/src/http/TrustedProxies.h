#pragma once

#include "http/AddressRanges.h"

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// The reverse proxies whose word on a request's origin the server takes: addresses or ranges
// ("127.0.0.1", "10.0.0.0/8", "fd00::/8"). Only a request that reaches the server from one of
// them has its Forwarded or X-Forwarded-For header believed, and then only up to the first
// address that is not itself a trusted proxy, counted from the right: whatever a client writes
// into the header itself lies to the left of what its proxy appends.
class TrustedProxies {
public:
    TrustedProxies() = default;
    // Throws std::invalid_argument naming the entry that is no address or range.
    explicit TrustedProxies(const std::vector<std::string>& entries);

    bool empty() const { return proxies_.empty(); }
    bool trusts(const boost::asio::ip::address& address) const;

    // The address the request comes from: `peer` itself, unless `peer` is trusted and a
    // header names where the request came from before it. `forwarded` holds the values of the
    // Forwarded headers (RFC 7239) in order, `xForwardedFor` those of X-Forwarded-For;
    // Forwarded wins when both are there. A value that cannot be read ends the walk at the
    // last address known.
    boost::asio::ip::address
    clientAddress(const boost::asio::ip::address& peer,
                  const std::vector<std::string_view>& forwarded,
                  const std::vector<std::string_view>& xForwardedFor) const;

private:
    AddressRanges proxies_;
};

} // namespace rondevo::server
