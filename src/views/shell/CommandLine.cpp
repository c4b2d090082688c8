/*
 * Answers help, version and unknown options on the terminal and returns an exit code, or nothing
 * when startup should go on. A first look at the raw arguments skips all Qt setup when none of
 * them is an option. Otherwise a temporary QCoreApplication lives for the length of the call, so
 * that the arguments can be parsed and the texts translated.
 */
#include "shell/CommandLine.h"

#include "config/BuildSettings.h"
#include "settings/Preferences.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>
#include <QTranslator>

#include <cstring>

namespace rondevo {
namespace {

// The texts of the terminal, in the language the window would speak.
void translateLikeTheWindow(QTranslator& translator) {
    QSettings settings;
    const Preferences preferences(settings, QLocale::system());
    // Without a matching translation file nothing is installed and the texts stay in English.
    // Installing does not pass ownership, so the caller keeps the translator alive while it
    // prints.
    if (translator.load(QStringLiteral(":/i18n/rondevo_%1.qm").arg(preferences.language())))
        QCoreApplication::installTranslator(&translator);
}

QString helpText() {
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: rondevo [options] [address]\n"
        "Plan meet-ups with your squads.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help and exit.\n"
        "  -v, --version  Show the version and exit.\n"
        "\n"
        "Arguments:\n"
        "  address        A sign-in address (com.tessiva.rondevo://…) as the browser\n"
        "                 hands it over, or an invitation link to a squad\n"
        "                 (com.tessiva.rondevo://invite/…); a running window takes it.\n");
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    // The common start (from a launcher, or with the browser's address) needs none of this.
    bool anyOption = false;
    // A lone "-" counts as a plain argument, as it does for QCommandLineParser.
    for (int i = 1; i < argc; ++i)
        anyOption = anyOption || (argv[i][0] == '-' && std::strcmp(argv[i], "-") != 0);
    if (!anyOption)
        return std::nullopt;

    // Being local, it is gone on return, which leaves room for the window's application object; Qt
    // allows only one at a time.
    QCoreApplication terminal(argc, argv);
    QTranslator translator;
    translateLikeTheWindow(translator);

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("address"), QString());

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Unlike process(), parse() neither prints nor exits, so the messages and exit codes are
    // decided here. An unknown option wins even beside --help.
    if (!parser.parse(terminal.arguments())) {
        const QString name = parser.unknownOptionNames().value(0);
        // The dashes are put back by length: "x" is shown as "-x" and "colour" as "--colour".
        const QString unknown =
            (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        err << QCoreApplication::translate("CommandLine",
                                           "rondevo: unknown option “%1”. See “rondevo --help”.")
                   .arg(unknown)
            << '\n';
        return 2;
    }
    if (parser.isSet(help)) {
        out << helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out << QCoreApplication::translate("CommandLine", "Rondevo %1")
                   .arg(QString::fromUtf8(buildSettings::appVersion))
            << '\n';
        return 0;
    }
    // Reached, for example, with "--" before an address: it looks like an option to the first
    // check but sets none.
    return std::nullopt;
}

} // namespace rondevo
