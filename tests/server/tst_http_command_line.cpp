/*
 * Feeds argument lists to Options::fromCommandLine and compares the resulting fields, derived base
 * URL or error text with what an operator should get. Besides the arguments, the parser takes two
 * values from its caller: the demo password and the Google client secret, both found in the
 * environment. Parsing has three outcomes that the tests tell apart: a filled result, an empty one
 * when help is asked for, and an OptionError for bad input. The table-driven tests take their rows
 * from the slot of the same name ending in _data, and a null environment cell there stands for an
 * unset variable. The tests share no state, so they can run in any order or alone.
 */
#include "app/Options.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using rondevo::server::OptionError;
using rondevo::server::Options;

namespace {

// Table-driven tests fetch a local variable that is also called arguments and hides this function,
// so they have to call it as ::arguments.
std::vector<std::string> arguments(const QStringList& list) {
    std::vector<std::string> result;
    for (const QString& argument : list)
        result.push_back(argument.toStdString());
    return result;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them itself. A slot ending in
// _data is not a test: it runs first, and the slot without the suffix is then called once per row.
// A renamed test therefore needs its _data slot renamed with it.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Mixes the two spellings on purpose, "--name value" and "--name=value", so both ways of
    // reading a value are covered by one parse.
    void readsEveryOption() {
        using namespace std::chrono;
        // The nullopt at the end of the call says that the environment holds no demo password.
        const auto options = Options::fromCommandLine(arguments({"--data-dir",
                                                                 "/srv/rondevo",
                                                                 "--listen",
                                                                 "[::1]:9443",
                                                                 "--public-url",
                                                                 "https://rondevo.example/",
                                                                 "--session-days=7",
                                                                 "--poll-seconds=90",
                                                                 "--seed-demo",
                                                                 "--demo-places",
                                                                 "10000",
                                                                 "--dev-identity-provider",
                                                                 "--fail-mail",
                                                                 "--dev-outbox",
                                                                 "--max-header-bytes",
                                                                 "8192",
                                                                 "--max-body-bytes",
                                                                 "65536",
                                                                 "--max-avatar-bytes",
                                                                 "2097152",
                                                                 "--idle-timeout",
                                                                 "5",
                                                                 "--request-timeout=12",
                                                                 "--max-connections",
                                                                 "64",
                                                                 "--max-connections-per-address",
                                                                 "8",
                                                                 "--handshake-timeout=3",
                                                                 "--min-body-rate",
                                                                 "32768",
                                                                 "--max-large-bodies=12",
                                                                 "--database",
                                                                 "postgresql://rondevo@db/rondevo",
                                                                 "--threads",
                                                                 "3"}),
                                                      std::nullopt);
        // fromCommandLine can return an empty optional, and QVERIFY leaves the test when it fails,
        // so the dereferences below are not reached without a value.
        QVERIFY(options);
        QCOMPARE(options->dataDirectory, std::filesystem::path("/srv/rondevo"));
        // "[::1]:9443" is split at the colon after the bracket: the address is stored without its
        // brackets, the port as a number beside it.
        QCOMPARE(options->listenAddress, std::string("::1"));
        QCOMPARE(options->listenPort, 9443);
        QCOMPARE(options->baseUrl(), std::string("https://rondevo.example"));
        // Days are converted, not just stored: 7 days must equal 168 hours.
        QVERIFY(options->sessionLifetime == hours(24 * 7));
        QVERIFY(options->pollDuration == seconds(90));
        // These four are flags without a value. On the command line above, "--seed-demo" is
        // directly followed by "--demo-places", so a parser that took the next argument as the
        // flag's value would lose that option.
        QVERIFY(options->seedDemo && options->developmentIdentityProvider && options->failMail &&
                options->devOutbox);
        QCOMPARE(options->maxConnectionsPerAddress, std::size_t(8));
        QVERIFY(options->handshakeTimeout == std::chrono::seconds(3));
        QCOMPARE(options->demoPlaces, std::size_t(10000));
        // Asking for demo data does not bring a password with it: without one on the command line
        // or in the environment the field stays empty.
        QVERIFY(!options->demoPassword);
        QCOMPARE(options->maxHeaderBytes, std::size_t(8192));
        // --max-body-bytes sets the limit for JSON bodies; avatars have a limit of their own,
        // checked on the next line.
        QCOMPARE(options->maxJsonBodyBytes, std::size_t(65536));
        QCOMPARE(options->maxAvatarBytes, std::size_t(2097152));
        QVERIFY(options->idleTimeout == seconds(5));
        QVERIFY(options->requestTimeout == seconds(12));
        QCOMPARE(options->maxConnections, std::size_t(64));
        QCOMPARE(options->minBodyBytesPerSecond, std::size_t(32768));
        QCOMPARE(options->maxLargeBodies, std::size_t(12));
        QCOMPARE(options->threads, 3u);
        QCOMPARE(options->database, std::string("postgresql://rondevo@db/rondevo"));
    }

    // The third parameter of fromCommandLine carries the Google client secret. It has to be passed
    // here because a Google client id without a secret is refused, as a row of
    // refusesBadCommandLines_data shows. The Apple client id is accepted without one.
    void readsTheIdentityProviderSettings() {
        const auto options = Options::fromCommandLine(
            arguments({"--google-client-id", "1234.apps.example", "--google-auth-url",
                       "https://idp.example/auth", "--google-token-url=https://idp.example/token",
                       "--google-jwks-url", "https://idp.example/keys", "--apple-client-id",
                       "com.tessiva.rondevo", "--apple-jwks-url", "https://idp.example/apple",
                       "--provider-ca-file", "/etc/rondevo/idp-ca.pem"}),
            std::nullopt, "secret-from-the-environment");
        QVERIFY(options);
        QCOMPARE(options->googleClientId, std::string("1234.apps.example"));
        QCOMPARE(options->googleClientSecret, std::string("secret-from-the-environment"));
        QCOMPARE(options->googleAuthUrl, std::string("https://idp.example/auth"));
        QCOMPARE(options->googleTokenUrl, std::string("https://idp.example/token"));
        QCOMPARE(options->googleJwksUrl, std::string("https://idp.example/keys"));
        QCOMPARE(options->appleClientId, std::string("com.tessiva.rondevo"));
        QCOMPARE(options->appleJwksUrl, std::string("https://idp.example/apple"));
        // value_or turns a missing path into an empty one, so a lost setting fails the comparison
        // instead of dereferencing an empty optional.
        QCOMPARE(options->providerCaFile.value_or(""),
                 std::filesystem::path("/etc/rondevo/idp-ca.pem"));

        // Without settings the real providers stay off and point at the providers' own hosts.
        const auto defaults = Options::fromCommandLine({}, std::nullopt);
        // An empty client id is what marks a provider as off, although the endpoint URLs below
        // have defaults even then.
        QVERIFY(defaults->googleClientId.empty() && defaults->appleClientId.empty());
        QCOMPARE(defaults->googleTokenUrl, std::string("https://oauth2.googleapis.com/token"));
        QCOMPARE(defaults->appleJwksUrl, std::string("https://appleid.apple.com/auth/keys"));
    }

    // Covers settings that name files, and secrets read from files. The files holding secrets are
    // opened during parsing, so they must exist before the call; for the configuration,
    // certificate and key this test creates no files and checks only that the paths come back.
    void readsTheOperatorsOptions() {
        // Deletes the directory and both secret files when it goes out of scope, also when a check
        // below leaves the test early.
        QTemporaryDir directory;
        const std::string secretFile = directory.filePath("google-secret").toStdString();
        const std::string passwordFile = directory.filePath("db-password").toStdString();
        // The stream is a temporary, destroyed at the end of the statement, which flushes and
        // closes the file before the parser opens it. The content checks that just the first line
        // counts and that a Windows line ending is removed whole: the expected secret is
        // "from-a-file", with no carriage return left on it.
        std::ofstream(secretFile) << "from-a-file\r\nsecond line ignored\n";
        // A file written by an editor or echo ends in a newline, which must not become part of the
        // password.
        std::ofstream(passwordFile) << "pg-password\n";
        const auto options = Options::fromCommandLine(
            arguments({"--config", "/etc/rondevo-server.conf", "--metrics-allow",
                       "10.0.0.0/8, fd00::/8", "--metrics-allow=192.0.2.1", "--plain-http",
                       "[::1]:8080", "--log-level", "debug", "--log-format=json",
                       "--tls-certificate", "/etc/ssl/meet.pem", "--tls-key=/etc/ssl/meet.key",
                       "--google-client-id", "1234.apps.example", "--google-client-secret-file",
                       QString::fromStdString(secretFile), "--database-password-file",
                       QString::fromStdString(passwordFile)}),
            std::nullopt);
        QVERIFY(options);
        QCOMPARE(options->configFile.value_or(""),
                 std::filesystem::path("/etc/rondevo-server.conf"));
        QCOMPARE(options->metricsAllow,
                 (std::vector<std::string>{"10.0.0.0/8", "fd00::/8", "192.0.2.1"}));
        QCOMPARE(options->plainHttpAddress.value_or(""), std::string("::1"));
        QCOMPARE(options->plainHttpPort, 8080);
        QVERIFY(options->logLevel == rondevo::server::LogLevel::debug);
        QVERIFY(options->logFormat == rondevo::server::LogFormat::json);
        QCOMPARE(options->googleClientSecret, std::string("from-a-file"));
        QCOMPARE(options->databasePassword, std::string("pg-password"));
        QCOMPARE(options->tlsCertificate.value_or(""), std::filesystem::path("/etc/ssl/meet.pem"));
        QCOMPARE(options->tlsKey.value_or(""), std::filesystem::path("/etc/ssl/meet.key"));

        const auto defaults = Options::fromCommandLine({}, std::nullopt);
        // With nothing configured, metrics can be read from the loopback networks of IPv4 and
        // IPv6, not from everywhere.
        QCOMPARE(defaults->metricsAllow, (std::vector<std::string>{"127.0.0.0/8", "::1"}));
        QVERIFY(!defaults->plainHttpAddress && !defaults->plainHttpSocket);
        QVERIFY(defaults->logLevel == rondevo::server::LogLevel::info);
        QVERIFY(defaults->logFormat == rondevo::server::LogFormat::text);
    }

    // Without --public-url the base URL is built from the listen address. The rows check that the
    // port is kept, even 443, the default for https, and that an IPv6 address gets back the
    // brackets that are removed when it is stored.
    void derivesTheBaseUrlFromTheListenAddress_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("defaults") << QStringList{} << "https://127.0.0.1:8443";
        QTest::newRow("IPv4") << QStringList{"--listen", "0.0.0.0:443"} << "https://0.0.0.0:443";
        QTest::newRow("IPv6 in brackets")
            << QStringList{"--listen", "[::1]:8443"} << "https://[::1]:8443";
    }
    void derivesTheBaseUrlFromTheListenAddress() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, baseUrl);
        // The leading :: picks the conversion function; the plain name is the QStringList fetched
        // above.
        const auto options = Options::fromCommandLine(::arguments(arguments), std::nullopt);
        QCOMPARE(QString::fromStdString(options->baseUrl()), baseUrl);
    }

    // A command line is visible to every user of the machine, the environment is not.
    void takesTheDemoPasswordFromEitherPlace_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment"); // null: not set
        QTest::addColumn<QString>("password");    // null: no demo account
        QTest::newRow("neither") << QStringList{"--seed-demo"} << QString() << QString();
        QTest::newRow("environment") << QStringList{"--seed-demo"} << "from-the-env"
                                     << "from-the-env";
        // Both places hold a password of acceptable length, so only precedence decides the result.
        QTest::newRow("command line wins")
            << QStringList{"--demo-password", "on-the-line"} << "from-the-env"
            << "on-the-line";
        // The literal "" becomes a QString that is empty but not null, so the parser receives a
        // present, empty string. It must treat that like an unset variable, not refuse it as a
        // password that is too short.
        QTest::newRow("empty environment variable is unset") << QStringList{} << "" << QString();
    }
    void takesTheDemoPasswordFromEitherPlace() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, password);
        // Testing isNull, not isEmpty, keeps "not set" apart from "set to nothing"; isEmpty would
        // turn the last row into a repeat of the unset case.
        const auto options = Options::fromCommandLine(
            ::arguments(arguments),
            environment.isNull() ? std::nullopt : std::optional(environment.toStdString()));
        // Compared before the value itself: a mismatch ends the test here, so the dereference
        // below happens only when a password is present.
        QCOMPARE(options->demoPassword.has_value(), !password.isNull());
        if (!password.isNull())
            QCOMPARE(QString::fromStdString(*options->demoPassword), password);
    }

    // Each row is a command line that must be refused, and "mentions" is a piece of text the error
    // must contain, so that the operator learns which option or value to correct. Rows should have
    // one fault only, or another check could refuse them first.
    void refusesBadCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList{"--port", "1"} << QString() << "--port";
        QTest::newRow("value missing at the end")
            << QStringList{"--data-dir"} << QString() << "--data-dir";
        QTest::newRow("listen without port")
            << QStringList{"--listen", "127.0.0.1"} << QString() << "--listen";
        // Only a literal address can be listened on; names are not resolved, not even localhost.
        QTest::newRow("listen on a host name")
            << QStringList{"--listen", "localhost:8443"} << QString() << "localhost";
        // The highest TCP port is 65535, so 70000 must be refused, not wrapped round to 4464.
        QTest::newRow("port out of range")
            << QStringList{"--listen", "127.0.0.1:70000"} << QString() << "--listen";
        QTest::newRow("plain http public URL")
            << QStringList{"--public-url", "http://example.com"} << QString() << "https://";
        QTest::newRow("negative number")
            << QStringList{"--threads", "-1"} << QString() << "--threads";
        // The whole value has to be a number. A conversion that stops at the first other character
        // would read 10 here and ignore the unit.
        QTest::newRow("number with trailing text")
            << QStringList{"--idle-timeout", "10s"} << QString() << "--idle-timeout";
        QTest::newRow("zero time-out")
            << QStringList{"--request-timeout=0"} << QString() << "--request-timeout";
        // The lowest rate accepted is 1024 bytes a second, and 100 falls below it.
        QTest::newRow("body rate below a KiB a second")
            << QStringList{"--min-body-rate", "100"} << QString() << "--min-body-rate";
        QTest::newRow("no large bodies")
            << QStringList{"--max-large-bodies=0"} << QString() << "--max-large-bodies";
        QTest::newRow("zero connections")
            << QStringList{"--max-connections", "0"} << QString() << "--max-connections";
        // "short" has 5 bytes, three fewer than the minimum.
        QTest::newRow("short demo password")
            << QStringList{"--demo-password", "short"} << QString() << "8 to 72 bytes";
        // 73 bytes is one past the upper bound, and it comes from the environment, so the length
        // rule is shown to hold for both sources.
        QTest::newRow("long demo password from the environment")
            << QStringList{} << QString(73, 'x') << "8 to 72 bytes";
        QTest::newRow("Google client id without the secret in the environment")
            << QStringList{"--google-client-id", "1234.apps.example"} << QString()
            << "RONDEVO_GOOGLE_CLIENT_SECRET";
        QTest::newRow("plain http provider endpoint")
            << QStringList{"--google-token-url", "http://idp.example/token"} << QString()
            << "--google-token-url";
        QTest::newRow("database that is not PostgreSQL")
            << QStringList{"--database", "sqlite:///srv/rondevo.db"} << QString()
            << "postgresql://";
        // A command line is visible to every user of the machine.
        QTest::newRow("database password in the URL")
            << QStringList{"--database", "postgresql://rondevo:secret@db/rondevo"} << QString()
            << "PGPASSWORD";
        // A PostgreSQL URL can carry the password in its query as well as before the host, so
        // looking at the user part alone would miss this one.
        QTest::newRow("database password as a parameter")
            << QStringList{"--database", "postgresql://db/rondevo?user=r&password=secret"}
            << QString() << "PGPASSWORD";
        QTest::newRow("empty Apple client id")
            << QStringList{"--apple-client-id="} << QString() << "--apple-client-id";
        // Secrets stay off the command line, and each refusal says where the secret goes.
        QTest::newRow("SMTP password on the command line")
            << QStringList{"--smtp-password", "hunter22"} << QString() << "RONDEVO_SMTP_PASSWORD";
        QTest::newRow("Google client secret on the command line")
            << QStringList{"--google-client-secret=s3cret"} << QString()
            << "--google-client-secret-file";
        QTest::newRow("database password on the command line")
            << QStringList{"--database-password", "pw"} << QString() << "RONDEVO_DATABASE_PASSWORD";
        QTest::newRow("unreadable secret file")
            << QStringList{"--google-client-secret-file", "/nonexistent/secret"} << QString()
            << "cannot read /nonexistent/secret";
        QTest::newRow("plain HTTP beyond this host")
            << QStringList{"--plain-http", "0.0.0.0:8080"} << QString() << "loopback";
        QTest::newRow("plain HTTP without a port")
            << QStringList{"--plain-http", "127.0.0.1"} << QString() << "--plain-http";
        QTest::newRow("both plain listeners")
            << QStringList{"--plain-http", "127.0.0.1:8080", "--plain-http-socket", "/run/r.sock"}
            << QString() << "choose one";
        // An IPv4 prefix has at most 32 bits. The bad entry comes second, so checking only the
        // first of the list would not catch it.
        QTest::newRow("metrics readers with a bad range")
            << QStringList{"--metrics-allow", "127.0.0.1/8,10.0.0.0/33"} << QString()
            << "10.0.0.0/33";
        QTest::newRow("certificate without its key")
            << QStringList{"--tls-certificate", "/etc/letsencrypt/live/x/fullchain.pem"}
            << QString() << "go together";
        QTest::newRow("unknown log level")
            << QStringList{"--log-level", "verbose"} << QString() << "--log-level";
        QTest::newRow("unknown log format")
            << QStringList{"--log-format=xml"} << QString() << "--log-format";
    }
    // Catches only OptionError: an exception of another type escapes the test and fails it, so bad
    // input has to be reported through that type.
    void refusesBadCommandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, mentions);
        try {
            Options::fromCommandLine(
                ::arguments(arguments),
                environment.isNull() ? std::nullopt : std::optional(environment.toStdString()));
            // Reached only when the parser returned normally; QFAIL records the failure and leaves
            // the test.
            QFAIL("accepted");
        } catch (const OptionError& error) {
            // The second argument prints the actual message on failure, which shows what was said
            // in place of the expected text.
            QVERIFY2(QString(error.what()).contains(mentions), error.what());
        }
    }

    // Every documented option is one the parser knows, and the other way round is covered by
    // readsEveryOption reading each of them.
    void helpDocumentsEveryOptionItAccepts() {
        // --help makes the parser return an empty optional instead of throwing, even after another
        // valid option.
        QVERIFY(!Options::fromCommandLine(arguments({"--seed-demo", "--help"}), std::nullopt));
        const QString help = QString::fromStdString(Options::help());
        for (const char* option : {"--data-dir",
                                   "--listen",
                                   "--public-url",
                                   "--session-days",
                                   "--poll-seconds",
                                   "--seed-demo",
                                   "--demo-password",
                                   "--demo-places",
                                   "--dev-identity-provider",
                                   "--fail-mail",
                                   "--max-header-bytes",
                                   "--max-body-bytes",
                                   "--max-avatar-bytes",
                                   "--idle-timeout",
                                   "--request-timeout",
                                   "--max-connections",
                                   "--threads",
                                   "--max-connections-per-address",
                                   "--handshake-timeout",
                                   "--dev-outbox",
                                   "--google-client-id",
                                   "--google-auth-url",
                                   "--google-token-url",
                                   "--google-jwks-url",
                                   "--apple-client-id",
                                   "--apple-jwks-url",
                                   "--provider-ca-file",
                                   "--database",
                                   "--min-body-rate",
                                   "--max-large-bodies",
                                   "--config",
                                   "--metrics-allow",
                                   "--plain-http",
                                   "--plain-http-socket",
                                   "--log-level",
                                   "--log-format",
                                   "--google-client-secret-file",
                                   "--database-password-file"}) {
            // The blank after the name stops a longer option from standing in for a shorter one:
            // without it "--max-connections-per-address" would satisfy the search for
            // "--max-connections", and "--plain-http-socket" the one for "--plain-http".
            QVERIFY2(help.contains(QString(option) + " "), option);
            try {
                // Each option is passed alone. A flag parses, while an option that needs a value
                // throws because none follows; both show that the parser knows the name. Only an
                // error starting with "Unknown option" fails the test, so this check depends on
                // that wording.
                Options::fromCommandLine(arguments({option}), std::nullopt);
            } catch (const OptionError& error) {
                QVERIFY2(!QString(error.what()).startsWith("Unknown option"), error.what());
            }
        }
        QVERIFY(help.contains("RONDEVO_DEMO_PASSWORD"));
    }
};

// Runs the tests without creating an application object, which parsing needs none of. The moc
// include after it is required because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "tst_http_command_line.moc"
