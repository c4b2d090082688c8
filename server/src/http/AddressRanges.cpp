/*
 * Turns a list of textual addresses and CIDR ranges into network and prefix pairs, then tests
 * whether an address falls in one of them. Both sides go through plainAddress(), the entries by
 * way of parseAddress() and the queried address in contains(), so an IPv4-mapped IPv6 address
 * meets IPv4 ranges. The list is filled in the constructor and only read by contains().
 */
#include "http/AddressRanges.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace rondevo::server {

namespace ip = boost::asio::ip;

namespace {

bool inRange(const ip::address& address, const ip::address& network, unsigned prefix) {
    if (address.is_v4() != network.is_v4())
        return false;
    // Both addresses are of one family here, so the two byte vectors have equal length: 4 or 16.
    const auto bytesOf = [](const ip::address& a) {
        std::vector<unsigned char> bytes;
        if (a.is_v4()) {
            const auto b = a.to_v4().to_bytes();
            bytes.assign(b.begin(), b.end());
        } else {
            const auto b = a.to_v6().to_bytes();
            bytes.assign(b.begin(), b.end());
        }
        return bytes;
    };
    const std::vector<unsigned char> a = bytesOf(address);
    const std::vector<unsigned char> n = bytesOf(network);
    for (unsigned bit = 0; bit < prefix; ++bit) {
        const unsigned mask = 0x80u >> (bit % 8);
        if ((a[bit / 8] & mask) != (n[bit / 8] & mask))
            return false;
    }
    return true;
}

} // namespace

ip::address plainAddress(const ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

AddressRanges::AddressRanges(const std::vector<std::string>& entries, const std::string& option) {
    for (const std::string& entry : entries) {
        const std::size_t slash = entry.find('/');
        // Without a slash, substr(0, npos) is the whole entry.
        const std::optional<ip::address> network = parseAddress(entry.substr(0, slash));
        unsigned prefix = 0;
        bool valid = network.has_value();
        if (valid) {
            const unsigned bits = network->is_v4() ? 32 : 128;
            prefix = bits;
            if (slash != std::string::npos) {
                const std::string_view digits = std::string_view(entry).substr(slash + 1);
                const auto [end, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
                // The whole rest must be digits: "/8x" stops before the end and "/33" on IPv4
                // exceeds the bits, so both are refused.
                valid = error == std::errc() && end == digits.data() + digits.size() &&
                        !digits.empty() && prefix <= bits;
            }
        }
        if (!valid)
            throw std::invalid_argument(option +
                                        " needs an address or a range such as "
                                        "10.0.0.0/8, not \"" +
                                        entry + "\"");
        ranges_.push_back({*network, prefix});
    }
}

std::optional<ip::address> parseAddress(std::string_view text) {
    boost::system::error_code error;
    const ip::address address = ip::make_address(std::string(text), error);
    if (error)
        return std::nullopt;
    return plainAddress(address);
}

bool AddressRanges::contains(const ip::address& address) const {
    const ip::address plain = plainAddress(address);
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
        return inRange(plain, range.network, range.prefix);
    });
}

} // namespace rondevo::server
