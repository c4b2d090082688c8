#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// The network a client address belongs to as far as throttling goes: the IPv4 address itself
// (neighbours behind other addresses of one provider are other people), and the /64 of an IPv6
// one (what one household or office usually holds, and what one IPv6 client can spread its
// requests over). An IPv4-mapped IPv6 address counts as its IPv4 address. Text that is no
// address comes back as it is.
std::string clientNetwork(std::string_view clientAddress);

} // namespace rondevo::server
