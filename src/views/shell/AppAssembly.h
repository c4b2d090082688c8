#pragma once

#include "config/ApiConfiguration.h"
#include "desktop/DesktopNews.h"
#include "desktop/DesktopNotifier.h"
#include "location/DesktopLocationManager.h"
#include "reminders/DesktopNotificationCenter.h"
#include "settings/Preferences.h"
#include "shell/InterfacePreferences.h"
#include "shell/WindowPlacement.h"
#include "social/DesktopSignInSheets.h"
#include "store/AppState.h"
#include "store/SquadInvitationInbox.h"
#include "time/SystemClock.h"
#include "vault/KeychainCredentialStore.h"

#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QSettings>

namespace rondevo {

// The app's objects on the desktop, wired once: the platform layers, the store, the interface
// preferences, and the QML engine that shows the window. The app and the screenshot tour build
// the same thing; QGuiApplication must exist first.
class AppAssembly {
public:
    AppAssembly();
    ~AppAssembly();

    // Where the module's QML lives in the resources; Qt 6.4 does not look there by itself.
    static QString moduleImportPath() { return QStringLiteral("qrc:/qt/qml"); }
    // Gives the controls the app's look (Material); before the first QML engine loads them.
    static void useControlsStyle();

    // Loads the window; false when the QML could not be loaded.
    bool load();
    // Opens the window where it was last closed, and keeps its place when the app ends; the
    // app asks for this, the screenshot tour keeps its own fixed size.
    void rememberWindowPlacement();
    // Shows the window in front with the keyboard focus, restored if it was minimised.
    void bringToFront();

    AppState& store() { return store_; }
    InterfacePreferences& interfacePreferences() { return interface_; }
    DesktopSignInSheets& sheets() { return sheets_; }
    SquadInvitationInbox& invitations() { return invitations_; }
    QQmlApplicationEngine& engine() { return engine_; }

private:
    QSettings settings_;
    Preferences preferences_{settings_};
    WindowPlacement placement_{settings_};
    DesktopColorScheme desktopScheme_;
    InterfacePreferences interface_{preferences_};
    QNetworkAccessManager network_;
    KeychainCredentialStore credentials_;
    SystemClock clock_;
    DesktopNotifier notifier_;
    DesktopNotificationCenter notifications_{clock_, notifier_};
    DesktopLocationPlatform location_;
    AppState store_;
    SquadInvitationInbox invitations_{store_};
    DesktopNews news_{store_, preferences_, notifier_};
    DesktopSignInSheets sheets_;
    QQmlApplicationEngine engine_;
};

} // namespace rondevo
