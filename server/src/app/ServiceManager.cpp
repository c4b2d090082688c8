/*
 * Sends a state string as one datagram to the Unix socket that NOTIFY_SOCKET names, and returns
 * false both when the variable is unset and when sending fails.
 */
#include "app/ServiceManager.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace rondevo::server {

bool notifyServiceManager(std::string_view state, const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Being strictly shorter than sun_path leaves a zero byte from the initialiser after a
    // filesystem path.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path ||
        (socketPath.front() != '/' && socketPath.front() != '@'))
        return false;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    if (socketPath.front() == '@')
        address.sun_path[0] = '\0'; // an abstract socket
    // The length counts only the name's own bytes, since in an abstract name trailing zeros would
    // be significant: "@abc" gives the offset plus 4.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + socketPath.size());

    const int descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    const ssize_t sent = ::sendto(descriptor, state.data(), state.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(descriptor);
    return sent == ssize_t(state.size());
}

bool notifyServiceManager(std::string_view state) {
    const char* socketPath = std::getenv("NOTIFY_SOCKET");
    // The null check comes first because a std::string cannot be built from a null pointer.
    return socketPath && notifyServiceManager(state, socketPath);
}

} // namespace rondevo::server
