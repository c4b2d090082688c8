/*
 * Reduces a client address to the network that rate limits count by, so that an IPv6 client cannot
 * gain fresh allowances by changing the lower 64 bits.
 */
#include "auth/ClientNetwork.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace rondevo::server {

std::string clientNetwork(std::string_view clientAddress) {
    boost::system::error_code error;
    auto address = boost::asio::ip::make_address(std::string(clientAddress), error);
    // Text that is no IP address stands for itself.
    if (error)
        return std::string(clientAddress);
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    if (address.is_v4())
        return address.to_v4().to_string() + "/32";
    auto bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

} // namespace rondevo::server
