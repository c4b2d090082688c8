#include "app/Options.h"

namespace rondevo::server {

std::string Options::baseUrl() const {
    if (!publicBaseUrl.empty())
        return publicBaseUrl;
    const bool ipv6 = listenAddress.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + listenAddress + "]" : listenAddress;
    return "https://" + host + ":" + std::to_string(listenPort);
}

} // namespace rondevo::server
