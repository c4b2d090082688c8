/*
 * Checks how a configuration file and environment variables become command-line arguments, in
 * which order, and how mistakes in them are reported. Most cases hand text and a map to
 * configurationArguments through argumentsFor; the others write or name a real path and go through
 * argumentsWithConfiguration, which finds the file itself. Variables are looked up through a
 * callback over a map, so the process's own environment plays no part. Both ways share one list of
 * known options, and errors are judged by the text of ConfigurationError.
 */
#include "app/Configuration.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <map>

using namespace rondevo::server;

namespace {

// The flag tells whether an option takes a value: listen becomes "--listen=" and its value, while
// seed-demo is a switch that appears as a bare "--seed-demo" or not at all.
const std::vector<OptionName> known{
    {"listen", true}, {"max-body-bytes", true}, {"seed-demo", false}, {"demo-walkers", false}};

// The first parameter is the text of the file, not a path; the fixed name beside it turns up in
// the error messages, before the line number.
std::vector<std::string> argumentsFor(const std::string& file,
                                      const std::map<std::string, std::string>& environment) {
    return configurationArguments(
        file, "rondevo-server.conf",
        [&](const std::string& name) -> std::optional<std::string> {
            // A variable that is not set gives an empty optional, which keeps it apart from one
            // set to an empty text.
            const auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional(found->second);
        },
        known);
}

} // namespace

// Options from a configuration file and the environment become arguments placed before the
// command line's, file first, so that the environment wins over the file and the command line
// over both.
class ConfigurationTest : public QObject {
    Q_OBJECT

private slots:
    void fileAndEnvironmentInOrder() {
        // The comment and the blank line give nothing, and the spaces around "max-body-bytes=2048"
        // are trimmed. "yes" turns a switch on and "false" leaves it out, yet the environment's
        // "true" still adds --demo-walkers. A variable's name is RONDEVO_ and the option in
        // capitals, with "_" for "-"; one that matches no known option has no effect.
        const std::vector<std::string> arguments = argumentsFor("# the public listener\n"
                                                                "listen = 0.0.0.0:8443\n"
                                                                "\n"
                                                                "  max-body-bytes=2048  \n"
                                                                "seed-demo = yes\n"
                                                                "demo-walkers = false\n",
                                                                {{"RONDEVO_LISTEN", "[::]:9443"},
                                                                 {"RONDEVO_DEMO_WALKERS", "true"},
                                                                 {"RONDEVO_UNRELATED", "ignored"}});
        // --listen stands twice, the file's value first, because precedence comes from the order
        // alone: nothing is merged or removed here. The parentheses around the vector keep the
        // commas in its braces from splitting the macro's arguments.
        QCOMPARE(arguments,
                 (std::vector<std::string>{"--listen=0.0.0.0:8443", "--max-body-bytes=2048",
                                           "--seed-demo", "--listen=[::]:9443", "--demo-walkers"}));
        // A value keeps its own "=" and spaces inside.
        QCOMPARE(argumentsFor("listen = a=b c\n", {}), std::vector<std::string>{"--listen=a=b c"});
    }

    // The file comes from --config on the command line, else from RONDEVO_CONFIG; its
    // options go first, then the environment's, then the command line's.
    void readsTheFileTheCommandLineOrEnvironmentNames_data() {
        QTest::addColumn<QStringList>("commandLine"); // "FILE" stands for the file's path
        QTest::addColumn<bool>("fileInEnvironment");
        QTest::addColumn<QStringList>("expected");
        // The --config argument is not consumed: it stays where it stood among the command line's
        // own arguments, behind those of the file and the environment.
        QTest::newRow("named on the command line")
            << QStringList{"--config", "FILE", "--listen=[::1]:1"} << false
            << QStringList{"--listen=0.0.0.0:8443", "--listen=[::]:9443", "--config", "FILE",
                           "--listen=[::1]:1"};
        QTest::newRow("named with an equals sign")
            << QStringList{"--config=FILE"} << false
            << QStringList{"--listen=0.0.0.0:8443", "--listen=[::]:9443", "--config=FILE"};
        // A file named by RONDEVO_CONFIG comes back as a --config argument of its own, just before
        // the command line's, although config is not in the list of known options.
        QTest::newRow("named by the environment")
            << QStringList{"--seed-demo"} << true
            << QStringList{"--listen=0.0.0.0:8443", "--listen=[::]:9443", "--config=FILE",
                           "--seed-demo"};
        // Without a file only the environment's listen is put in front.
        QTest::newRow("none") << QStringList{"--seed-demo"} << false
                              << QStringList{"--listen=[::]:9443", "--seed-demo"};
    }
    void readsTheFileTheCommandLineOrEnvironmentNames() {
        QFETCH(QStringList, commandLine);
        QFETCH(bool, fileInEnvironment);
        QFETCH(QStringList, expected);
        QTemporaryDir directory;
        const QString file = directory.filePath("rondevo-server.conf");
        // The temporary stream closes at the end of the statement, so the line is on disk before
        // the file is read.
        std::ofstream(file.toStdString()) << "listen = 0.0.0.0:8443\n";
        // Puts the real path in place of FILE, in the input and in the expected list alike, since
        // the temporary directory differs from run to run. Each argument is taken by value because
        // replace changes the string it is called on.
        const auto withFile = [&](const QStringList& list) {
            std::vector<std::string> out;
            for (QString argument : list)
                out.push_back(argument.replace("FILE", file).toStdString());
            return out;
        };
        // Set for every row, which is why each expected list holds "--listen=[::]:9443".
        std::map<std::string, std::string> environment{{"RONDEVO_LISTEN", "[::]:9443"}};
        if (fileInEnvironment)
            environment["RONDEVO_CONFIG"] = file.toStdString();
        const auto arguments = argumentsWithConfiguration(
            withFile(commandLine),
            [&](const std::string& name) -> std::optional<std::string> {
                const auto found = environment.find(name);
                return found == environment.end() ? std::nullopt : std::optional(found->second);
            },
            known);
        QCOMPARE(arguments, withFile(expected));
    }

    // A file that was asked for and cannot be read is an error, not an empty configuration, and
    // the message has to name its path.
    void refusesAFileItCannotRead() {
        try {
            argumentsWithConfiguration(
                {"--config", "/nonexistent/rondevo-server.conf"},
                [](const std::string&) { return std::optional<std::string>(); }, known);
            QFAIL("read anyway");
        } catch (const ConfigurationError& error) {
            QVERIFY2(QString(error.what()).contains("/nonexistent/rondevo-server.conf"),
                     error.what());
        }
    }

    void namesWhatItCannotRead_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        // The first line is valid, so the 2 in the message shows that lines are counted from 1 and
        // that the faulty one is named.
        QTest::newRow("unknown option")
            << "listen = x\nlisten-address = y\n"
            << ""
            << ""
            << "rondevo-server.conf:2: unknown option \"listen-address\"";
        QTest::newRow("no equals sign") << "\n\nseed-demo\n"
                                        << ""
                                        << ""
                                        << "rondevo-server.conf:3: expected name = value";
        QTest::newRow("switch with a word") << "seed-demo = sure\n"
                                            << ""
                                            << ""
                                            << "rondevo-server.conf:1: seed-demo is a switch";
        // A variable has no file or line, so its own name opens the message instead.
        QTest::newRow("switch in the environment") << ""
                                                   << "RONDEVO_SEED_DEMO"
                                                   << "enabled"
                                                   << "RONDEVO_SEED_DEMO: seed-demo is a switch";
    }
    void namesWhatItCannotRead() {
        QFETCH(QString, file);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        std::map<std::string, std::string> environment;
        // Rows about the file leave the variable empty, and the environment then stays empty too.
        if (!variable.isEmpty())
            environment[variable.toStdString()] = value.toStdString();
        try {
            argumentsFor(file.toStdString(), environment);
            QFAIL("read anyway");
        } catch (const ConfigurationError& error) {
            // Only the beginning is compared, so the message may go on after the reason.
            QVERIFY2(QString(error.what()).startsWith(reason), error.what());
        }
    }
};

QTEST_GUILESS_MAIN(ConfigurationTest)
#include "tst_configuration.moc"
