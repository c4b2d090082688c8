#include "config/ApiConfiguration.h"
#include "reminders/DesktopNotificationCenter.h"
#include "settings/Preferences.h"
#include "shell/InterfacePreferences.h"
#include "store/AppState.h"
#include "store/StoreSingleton.h"
#include "time/SystemClock.h"
#include "vault/KeychainCredentialStore.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QSettings>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tessiva"));
    QGuiApplication::setApplicationName(QStringLiteral("Rondevo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tessiva.rondevo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QSettings settings;
    Preferences preferences(settings);
    InterfacePreferences interface(preferences);
    InterfacePreferences::setInstance(&interface);

    QNetworkAccessManager network;
    KeychainCredentialStore credentials;
    SystemClock clock;
    DesktopNotificationCenter notifications(clock);
    AppState store(ApiConfiguration::fromBuildAndEnvironment(),
                   {&network, credentials, clock, notifications, preferences});
    StoreSingleton::setInstance(&store);

    QQmlApplicationEngine engine;
    interface.applyLanguage(&engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Rondevo/shell/Main.qml")));
    return QGuiApplication::exec();
}
