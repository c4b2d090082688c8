#include "shell/AppAssembly.h"
#include "shell/CommandLine.h"
#include "social/CallbackRelay.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;

int main(int argc, char* argv[]) {
    // X11 names the window's class after this; docks match it with the desktop entry's id.
    if (!qEnvironmentVariableIsSet("RESOURCE_NAME"))
        qputenv("RESOURCE_NAME", "com.tessiva.rondevo");
    QGuiApplication::setOrganizationName(QStringLiteral("Tessiva"));
    QGuiApplication::setApplicationName(QStringLiteral("Rondevo"));
    // --help and --version answer on the terminal, also where there is no display.
    if (const std::optional<int> exitCode = answerCommandLine(argc, argv))
        return *exitCode;
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tessiva.rondevo"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/com.tessiva.rondevo.svg")));

    // Started by the browser with a sign-in callback, or with an invitation link: the running
    // app takes it, and this process has nothing else to do.
    CallbackRelay relay;
    const std::optional<QString> callback = CallbackRelay::callbackArgument(app.arguments());
    if (callback && relay.forward(*callback))
        return 0;
    // Launched again without a URL: the running window comes to the front instead of a second
    // app opening beside it.
    if (!callback && relay.activate())
        return 0;
    relay.listen();

    AppAssembly assembly;
    // An address of the app is an invitation to a squad or a sign-in callback.
    const auto deliver = [&assembly](const QString& url) {
        if (!assembly.invitations().deliver(url))
            assembly.sheets().deliverCallback(url);
    };
    QObject::connect(&relay, &CallbackRelay::callbackReceived, &app, deliver);
    // After a sign-in in the browser, and on a second launch, the app is what the user wants
    // to see next.
    QObject::connect(&relay, &CallbackRelay::callbackReceived, &app,
                     [&assembly] { assembly.bringToFront(); });
    QObject::connect(&relay, &CallbackRelay::activationRequested, &app,
                     [&assembly] { assembly.bringToFront(); });
    if (!assembly.load())
        return 1;
    assembly.rememberWindowPlacement();
    if (callback)
        deliver(*callback);
    return QGuiApplication::exec();
}
