#pragma once

// A store wired to a scripted HTTPS server, an in-memory credential store and a clock moved by
// hand, with replies for the snapshot routes that tests override per route.

#include "config/ApiConfiguration.h"
#include "desktop/DesktopNews.h"
#include "desktop/DesktopNotifier.h"
#include "store/AppState.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/ScriptedHttpsServer.h"

#include <QHash>

#include <memory>

namespace rondevo::test {

class StoreFixture : public PlatformDoubles {
public:
    StoreFixture();

    ScriptedHttpsServer server;
    std::unique_ptr<AppState> store;

    // Replies by "METHOD /path?query"; the snapshot and session routes have defaults.
    QHash<QString, ScriptedReply> routes;

    // The desktop notices of `store`, made on first use, on a bus that is never connected:
    // screens that read the notices' switches need them, and nothing reaches a desktop.
    DesktopNews& desktopNews() {
        if (!news_)
            news_ = std::make_unique<DesktopNews>(*store, preferences, notifier_);
        return *news_;
    }

    static AuthSession session(const std::string& token, std::int64_t expiresAt);
    // Puts a session in the vault, as a previous run of the app would have left it.
    void storeSession(const AuthSession& session);
    std::optional<AuthSession> storedSession() const;
    // Signs in without the network: writes the session and makes it current.
    void signIn(const std::string& token = "token-1", std::int64_t lifetime = 3600);

    static QByteArray appData(const QStringList& placeIds, std::optional<bool> included);
    static QByteArray squadsData(const QString& squadId);
    int count(const QString& request) const { return server.log().count(request); }

private:
    DesktopNotifier notifier_{QDBusConnection(QStringLiteral("rondevo-no-bus"))};
    std::unique_ptr<DesktopNews> news_;
};

} // namespace rondevo::test
