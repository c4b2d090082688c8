#pragma once

// The real server (TestServer: HTTPS on 127.0.0.1, a scratch data directory, a clock moved by
// hand) with conveniences for the rondevo route tests: accounts signed in directly, and one
// call that carries a bearer token and a content type.

#include "auth/AuthService.h"
#include "routes/ServerContext.h"
#include "storage/RondevoStorage.h"
#include "support/TestServer.h"

#include <functional>
#include <map>
#include <string>

namespace rondevo::server::testing {

class RondevoHarness {
public:
    struct Account {
        std::string id;
        std::string token;
    };

    // `configure` adjusts the options before the server starts.
    explicit RondevoHarness(const std::function<void(Options&)>& configure = {}) {
        server_.options().publicBaseUrl = "https://rondevo.example";
        if (configure)
            configure(server_.options());
        server_.start();
    }

    ServerContext& context() { return server_.application().context(); }
    const Options& options() { return server_.application().options(); }
    RondevoStorage& storage() { return context().storage.rondevo; }
    AccountStorage& accounts() { return context().storage.accounts; }
    AuthService& auth() { return server_.application().auth(); }
    TestServer& server() { return server_; }
    Instant now() const { return server_.now(); }
    void advance(std::chrono::seconds by) { server_.advance(by); }

    // A verified account with a fresh session, as a social sign-in makes it.
    Account signIn(const std::string& name) {
        const AuthSession session =
            auth().signInVerifiedIdentity(name + "@example.test", name, "test");
        return {session.user.id, session.access_token};
    }

    // GET goes without a body; everything else with `body` (an empty JSON object by default).
    Reply call(const std::string& method, const std::string& target, const std::string& token,
               const std::string& body = "{}", const std::string& contentType = "application/json",
               std::map<std::string, std::string> headers = {}) {
        if (!token.empty())
            headers["Authorization"] = "Bearer " + token;
        if (method == "GET")
            return server_.request(method, target, {}, headers);
        headers["Content-Type"] = contentType;
        return server_.request(method, target, body, headers);
    }

private:
    TestServer server_;
};

} // namespace rondevo::server::testing
