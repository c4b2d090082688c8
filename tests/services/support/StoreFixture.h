#pragma once

// A store wired to a scripted HTTPS server, an in-memory credential store and a clock moved by
// hand, with replies for the snapshot routes that tests override per route.

#include "config/ApiConfiguration.h"
#include "reminders/ScriptedNotificationCenter.h"
#include "settings/Preferences.h"
#include "store/AppState.h"
#include "support/Await.h"
#include "support/ScriptedHttpsServer.h"
#include "time/ManualClock.h"
#include "vault/MemoryCredentialStore.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace rondevo::test {

class StoreFixture {
public:
    // Seconds since the epoch at which every test starts: 2025-03-01T00:00:00Z.
    static constexpr std::int64_t startSeconds = 1740787200;

    StoreFixture();

    ScriptedHttpsServer server;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ManualClock clock{Instant(std::chrono::seconds(startSeconds))};
    ScriptedNotificationCenter notifications;
    QTemporaryDir settingsDirectory;
    QSettings settings{settingsDirectory.filePath("preferences.ini"), QSettings::IniFormat};
    Preferences preferences{settings};
    std::unique_ptr<AppState> store;

    AppState::Platform platform() {
        return {&network, credentials, clock, notifications, preferences};
    }

    // Replies by "METHOD /path?query"; the snapshot and session routes have defaults.
    QHash<QString, ScriptedReply> routes;

    static AuthSession session(const std::string& token, std::int64_t expiresAt);
    // Puts a session in the vault, as a previous run of the app would have left it.
    void storeSession(const AuthSession& session);
    std::optional<AuthSession> storedSession() const;
    // Signs in without the network: writes the session and makes it current.
    void signIn(const std::string& token = "token-1", std::int64_t lifetime = 3600);

    static QByteArray appData(const QStringList& placeIds, std::optional<bool> included);
    static QByteArray squadsData(const QString& squadId);
    int count(const QString& request) const { return server.log().count(request); }
};

} // namespace rondevo::test
