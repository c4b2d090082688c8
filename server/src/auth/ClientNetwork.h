#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// The network a client address belongs to as far as throttling goes: its /24 for IPv4, its
// /64 for IPv6 (what one household or office usually holds, and what one IPv6 client can
// spread its requests over). Text that is no address comes back as it is.
std::string clientNetwork(std::string_view clientAddress);

} // namespace rondevo::server
