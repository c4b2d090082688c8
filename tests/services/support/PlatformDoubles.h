#pragma once

// The scripted doubles of everything the store takes from the platform: an in-memory vault,
// a clock moved by hand, a notification centre that records, preferences in a scratch file.

#include "location/ScriptedLocationManager.h"
#include "reminders/ScriptedNotificationCenter.h"
#include "settings/Preferences.h"
#include "store/AppState.h"
#include "time/ManualClock.h"
#include "vault/MemoryCredentialStore.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

namespace rondevo::test {

struct PlatformDoubles {
    // Seconds since the epoch at which the clock starts: 2025-03-01T00:00:00Z.
    static constexpr std::int64_t startSeconds = 1740787200;

    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ManualClock clock{Instant(std::chrono::seconds(startSeconds))};
    ScriptedNotificationCenter notifications;
    QTemporaryDir settingsDirectory;
    QSettings settings{settingsDirectory.filePath("preferences.ini"), QSettings::IniFormat};
    Preferences preferences{settings};
    ScriptedLocationPlatform location;

    AppState::Platform platform() {
        return {&network, credentials, clock, notifications, preferences, location};
    }
};

} // namespace rondevo::test
