#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// Tells the service manager that started the server (systemd, through $NOTIFY_SOCKET) how it
// is: "READY=1" once it serves, "RELOADING=1" and "STOPPING=1" around a reload and a stop.
// Does nothing when no service manager listens. `socketPath` is $NOTIFY_SOCKET's value: a
// file-system path, or an abstract socket's name after "@". True when the message was sent.
bool notifyServiceManager(std::string_view state, const std::string& socketPath);

// The same, to the socket $NOTIFY_SOCKET names, when it is set.
bool notifyServiceManager(std::string_view state);

} // namespace rondevo::server
