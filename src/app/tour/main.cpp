// rondevo-tour: starts the app, signs in through the sign-in screen like a person would, and
// saves a screenshot of each screen it passes. The run command uses it when there is no display.
//
//   RONDEVO_TOUR_PASSWORD=… rondevo-tour --email demo@rondevo.test --output DIR [--width 360]
//       [--language vi|en] [--appearance light|dark]
//
// The scale factor is the toolkit's own: QT_SCALE_FACTOR=2 shows the walk on a HiDPI screen.

#include "shell/AppAssembly.h"
#include "tour/ScreenTour.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tessiva"));
    QGuiApplication::setApplicationName(QStringLiteral("Rondevo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"email", "The account to sign in with.", "address"});
    parser.addOption({"output", "The folder the screenshots go to.", "folder"});
    parser.addOption({"width", "The window's width in pixels, to see a narrow phone.", "pixels"});
    parser.addOption({"language", "The interface language: vi or en.", "language"});
    parser.addOption({"appearance", "The colours: light, dark or system.", "appearance"});
    parser.process(app);
    const QString password = qEnvironmentVariable("RONDEVO_TOUR_PASSWORD");
    if (!parser.isSet("email") || !parser.isSet("output") || password.isEmpty()) {
        std::fprintf(stderr, "Needs --email, --output and RONDEVO_TOUR_PASSWORD.\n");
        return 2;
    }

    rondevo::AppAssembly assembly;
    // Chosen before the window loads, as a person's earlier choice would be.
    if (parser.isSet("language"))
        assembly.interfacePreferences().setLanguage(parser.value("language"));
    if (parser.isSet("appearance"))
        assembly.interfacePreferences().setAppearance(parser.value("appearance"));
    if (!assembly.load())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(assembly.engine().rootObjects().value(0));
    if (parser.isSet("width"))
        window->setWidth(parser.value("width").toInt());
    rondevo::ScreenTour tour(window, parser.value("output"));
    const bool ok = tour.run(parser.value("email"), password);
    for (const QString& line : tour.report())
        std::printf("%s\n", qPrintable(line));
    return ok ? 0 : 1;
}
