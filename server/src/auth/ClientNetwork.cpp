/*
 * Reduces a client address to the network prefix used as a throttling key; text that does not
 * parse is returned unchanged.
 */
#include "auth/ClientNetwork.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace rondevo::server {

std::string clientNetwork(std::string_view clientAddress) {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(std::string(clientAddress), error);
    if (error)
        return std::string(clientAddress);
    if (address.is_v4()) {
        auto bytes = address.to_v4().to_bytes();
        // A last byte of 57 becomes 0, so 256 addresses share one key.
        bytes[3] = 0;
        return boost::asio::ip::address_v4(bytes).to_string() + "/24";
    }
    auto bytes = address.to_v6().to_bytes();
    // Keeps the first 8 of 16 bytes, which are the 64 prefix bits.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

} // namespace rondevo::server
