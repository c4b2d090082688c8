/*
 * Parses the argument list into an Options object and answers bad input with OptionError.
 * fromCommandLine walks the arguments once: it turns away secrets, then tries the metrics list,
 * the switches and finally the table of options with a value, whose setters each check and store
 * one value. Rules that join several options, and the reading of secret files, wait until the loop
 * ends, since options may come in any order. names() offers the same tables to the configuration
 * code, so a new table entry can also be set from a file or the environment.
 */
#include "app/Options.h"

#include "http/AddressRanges.h"
#include "http/TrustedProxies.h"
#include "storage/Database.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>

namespace rondevo::server {

namespace {

// Both bounds are inclusive. The option's name is passed in only for the error message, so each
// setter repeats its own.
std::uint64_t number(const std::string& option, const std::string& text, std::uint64_t lowest,
                     std::uint64_t highest) {
    std::uint64_t value = 0;
    // from_chars takes no sign and skips no spaces, so "+5", "-1" and " 5" set the error, as do an
    // empty text and a number too big for 64 bits. "12x" parses as 12 but stops at the x, which
    // the comparison with the end of the text catches.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        throw OptionError(option + " needs a whole number from " + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ", not \"" + text + "\"");
    return value;
}

// "127.0.0.1:8443", "[::1]:8443" or "0.0.0.0:443".
void readListen(Options& options, const std::string& text) {
    // The last colon starts the port, because an IPv6 address has colons of its own: "[::1]:8443"
    // splits at index 5 into "[::1]" and "8443".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw OptionError("--listen needs ADDRESS:PORT, such as 127.0.0.1:8443, not \"" + text +
                          "\"");
    std::string address = text.substr(0, colon);
    // The address is stored without brackets, "::1" here, which is the form make_address is given;
    // baseUrl puts the brackets back.
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    boost::system::error_code error;
    // The overload with an error code does not throw, so the failure can be reported as an
    // OptionError. It parses numeric addresses only: a host name such as localhost is refused.
    boost::asio::ip::make_address(address, error);
    if (error)
        throw OptionError("--listen: \"" + address + "\" is not an IP address");
    options.listenAddress = address;
    options.listenPort =
        static_cast<std::uint16_t>(number("--listen", text.substr(colon + 1), 0, 65535));
}

// A plain-HTTP listener carries sessions unencrypted: only to a proxy on this host.
void readPlainHttp(Options& options, const std::string& text) {
    // A scratch object lets readListen do the parsing without touching the real listenAddress and
    // listenPort. Its errors speak of --listen, so they are caught and replaced by one that names
    // this option.
    Options parsed;
    try {
        readListen(parsed, text);
    } catch (const OptionError&) {
        throw OptionError("--plain-http needs ADDRESS:PORT, such as 127.0.0.1:8080, not \"" + text +
                          "\"");
    }
    // The throwing overload is enough here, because readListen has just accepted the same text as
    // an address.
    if (!boost::asio::ip::make_address(parsed.listenAddress).is_loopback())
        throw OptionError("--plain-http takes a loopback address only (127.0.0.1 or ::1): "
                          "unencrypted requests must not leave this host");
    options.plainHttpAddress = parsed.listenAddress;
    options.plainHttpPort = parsed.listenPort;
}

// "127.0.0.1/8,10.0.0.0/8" or one entry per use; the first use replaces the default.
void readMetricsAllow(Options& options, const std::string& text, bool& replaced) {
    // The flag belongs to the caller and lasts for one whole parse: the first use drops the
    // default list, and later uses add to what the earlier ones gave. An empty value on the first
    // use leaves the list empty.
    if (!replaced)
        options.metricsAllow.clear();
    replaced = true;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        std::string entry(rest.substr(0, comma));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        // An entry of spaces only is erased whole here. The next line is still valid then: npos +
        // 1 wraps to 0, which erases from the start of an empty string.
        entry.erase(0, entry.find_first_not_of(' '));
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (entry.empty())
            continue;
        try {
            // Built only to have the entry checked and then thrown away; the list keeps the text.
            // Checking one entry at a time lets the error come up at start-up, under this option's
            // name.
            AddressRanges{std::vector<std::string>{entry}, "--metrics-allow"};
        } catch (const std::invalid_argument& error) {
            throw OptionError(error.what());
        }
        options.metricsAllow.push_back(entry);
    }
}

// The first line of a file that holds a secret, so that the secret stays off the command line.
std::string secretFromFile(const char* option, const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string secret;
    // A file of no bytes fails in getline and is reported as unreadable, while a file whose first
    // line is blank gets as far as the "is empty" error below.
    if (!in || !std::getline(in, secret))
        throw OptionError(std::string(option) + ": cannot read " + file.string());
    // getline removes only the '\n', so a file with Windows line ends would otherwise add an
    // invisible character to the secret.
    if (!secret.empty() && secret.back() == '\r')
        secret.pop_back();
    if (secret.empty())
        throw OptionError(std::string(option) + ": " + file.string() + " is empty");
    return secret;
}

// Secrets an operator might try to pass as options, each with where it goes instead.
const std::map<std::string, std::string>& refusedSecrets() {
    // The keys are compared with the whole option name, so "--smtp-password" is refused while
    // "--smtp-password-file" goes on to the table of known options.
    static const std::map<std::string, std::string> secrets{
        {"--google-client-secret",
         "the environment variable RONDEVO_GOOGLE_CLIENT_SECRET or --google-client-secret-file"},
        {"--smtp-password", "the environment variable RONDEVO_SMTP_PASSWORD or "
                            "--smtp-password-file"},
        {"--database-password", "the environment variable RONDEVO_DATABASE_PASSWORD or "
                                "--database-password-file"},
    };
    return secrets;
}

void readPublicUrl(Options& options, std::string text) {
    while (text.ends_with('/'))
        text.pop_back();
    if (!text.starts_with("https://") || text.size() == 8)
        throw OptionError("--public-url needs an https:// address, not \"" + text + "\"");
    options.publicBaseUrl = text;
}

using Setter = std::function<void(Options&, const std::string&)>;

// Provider endpoints are reached with certificate checks, which only HTTPS has.
Setter httpsUrl(const char* option, std::string Options::*field) {
    // The closure keeps the pointer to the name, not a copy of it, so callers must pass text that
    // outlives the table, such as a string literal. The member pointer says which field to fill,
    // so one function serves several options.
    return [option, field](Options& o, const std::string& v) {
        if (!v.starts_with("https://") || v.size() == 8)
            throw OptionError(std::string(option) + " needs an https:// address, not \"" + v +
                              "\"");
        o.*field = v;
    };
}

// For text fields with no format to check. An empty value, as in "--smtp-user=", is an error here,
// because fields such as googleClientId are later tested for being empty to see whether they were
// given.
Setter nonEmpty(const char* option, std::string Options::*field) {
    return [option, field](Options& o, const std::string& v) {
        if (v.empty())
            throw OptionError(std::string(option) + " needs a value (see --help)");
        o.*field = v;
    };
}

// A PostgreSQL URL, without a password: a command line is visible to every user of the
// machine. libpq takes the password from PGPASSWORD or a password file instead.
void readDatabase(Options& o, const std::string& url) {
    if (!isPostgresUrl(url))
        throw OptionError("--database needs a postgresql:// URL (see --help)");
    const std::string_view rest = std::string_view(url).substr(url.find("//") + 2);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
    // The last '@' ends the user part, so a password that itself contains an '@' is still seen as
    // lying before it.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
        throw OptionError("--database must not carry a password: give it in PGPASSWORD or a "
                          "password file (PGPASSFILE, ~/.pgpass) instead");
    // libpq also accepts the password as a parameter in the URL's query, which the look at the
    // authority does not cover.
    if (url.find("password=") != std::string::npos)
        throw OptionError("--database must not carry a password: give it in PGPASSWORD or a "
                          "password file (PGPASSFILE, ~/.pgpass) instead");
    o.database = url;
}

// Shared by the command line and the environment, so both follow one rule. The length is in bytes,
// not characters: a letter that takes two bytes in UTF-8 counts twice.
void checkDemoPassword(const std::string& password) {
    if (password.size() < 8 || password.size() > 72)
        throw OptionError("The demo password must contain 8 to 72 bytes");
}

// One option that takes a value. The name includes its two dashes, which names() relies on when it
// cuts them off. The setter checks the text before storing it and throws OptionError when it does
// not fit.
struct ValueOption {
    const char* name;
    Setter set;
};

const std::vector<ValueOption>& valueOptions() {
    using std::chrono::seconds;
    // Built on first use and shared by fromCommandLine and names(). Most setters assign, so a
    // repeated option keeps its last value; --trusted-proxy appends. A setter sees only the
    // Options and its own text, so a rule about two options belongs after the loop in
    // fromCommandLine.
    static const std::vector<ValueOption> options{
        {"--data-dir", [](Options& o, const std::string& v) { o.dataDirectory = v; }},
        {"--database", readDatabase},
        {"--listen", readListen},
        {"--public-url", readPublicUrl},
        {"--session-days",
         [](Options& o, const std::string& v) {
             // The bound on days also keeps the product small: 3650 days are 87600 hours.
             o.sessionLifetime = std::chrono::hours(24 * number("--session-days", v, 1, 3650));
         }},
        {"--poll-seconds",
         [](Options& o, const std::string& v) {
             // The limit is 30 days, 2592000 seconds.
             o.pollDuration = std::chrono::seconds(number("--poll-seconds", v, 1, 30 * 86400));
         }},
        {"--demo-password",
         [](Options& o, const std::string& v) {
             // Checked before it is stored, so demoPassword does not hold a value outside the
             // limits. This replaces a password taken from the environment, which fromCommandLine
             // stores before it reads the arguments.
             checkDemoPassword(v);
             o.demoPassword = v;
         }},
        {"--demo-places",
         [](Options& o, const std::string& v) {
             o.demoPlaces = number("--demo-places", v, 100, 1'000'000);
         }},
        {"--tiles",
         [](Options& o, const std::string& v) {
             // Only the presence of a name is checked; the file is not opened while options are
             // parsed.
             if (v.empty())
                 throw OptionError("--tiles needs an MBTiles file (see --help)");
             o.tilesFile = v;
         }},
        {"--max-header-bytes",
         [](Options& o, const std::string& v) {
             o.maxHeaderBytes = number("--max-header-bytes", v, 1024, 1024 * 1024);
         }},
        {"--max-body-bytes",
         [](Options& o, const std::string& v) {
             // The bounds are multiplied as int before they become 64-bit. 256 MiB, 268435456,
             // fits; a bound of 2 GiB or more would need a wider literal.
             o.maxJsonBodyBytes = number("--max-body-bytes", v, 1024, 256 * 1024 * 1024);
         }},
        {"--max-avatar-bytes",
         [](Options& o, const std::string& v) {
             o.maxAvatarBytes = number("--max-avatar-bytes", v, 1024, 256 * 1024 * 1024);
         }},
        {"--stop-grace",
         [](Options& o, const std::string& v) {
             // The one duration here that may be 0, which leaves requests in flight no extra time
             // on a stop.
             o.stopGrace = seconds(number("--stop-grace", v, 0, 3600));
         }},
        {"--idle-timeout",
         [](Options& o, const std::string& v) {
             o.idleTimeout = seconds(number("--idle-timeout", v, 1, 24 * 3600));
         }},
        {"--request-timeout",
         [](Options& o, const std::string& v) {
             o.requestTimeout = seconds(number("--request-timeout", v, 1, 3600));
         }},
        {"--min-body-rate",
         [](Options& o, const std::string& v) {
             // The upper bound is 1073741824, the largest power of two that a 32-bit int holds, so
             // doubling it needs a wider literal.
             o.minBodyBytesPerSecond = number("--min-body-rate", v, 1024, 1024 * 1024 * 1024);
         }},
        {"--max-large-bodies",
         [](Options& o, const std::string& v) {
             o.maxLargeBodies = number("--max-large-bodies", v, 1, 1'000'000);
         }},
        {"--max-connections",
         [](Options& o, const std::string& v) {
             o.maxConnections = number("--max-connections", v, 1, 1'000'000);
         }},
        {"--max-connections-per-address",
         [](Options& o, const std::string& v) {
             o.maxConnectionsPerAddress = number("--max-connections-per-address", v, 1, 1'000'000);
         }},
        {"--handshake-timeout",
         [](Options& o, const std::string& v) {
             o.handshakeTimeout = seconds(number("--handshake-timeout", v, 1, 3600));
         }},
        {"--events-per-user",
         [](Options& o, const std::string& v) {
             o.eventsPerUser = number("--events-per-user", v, 1, 1'000'000);
         }},
        {"--events-per-address",
         [](Options& o, const std::string& v) {
             o.eventsPerAddress = number("--events-per-address", v, 1, 1'000'000);
         }},
        {"--events-max",
         [](Options& o, const std::string& v) {
             o.maxEventStreams = number("--events-max", v, 1, 1'000'000);
         }},
        {"--events-heartbeat-seconds",
         [](Options& o, const std::string& v) {
             o.eventsHeartbeat = seconds(number("--events-heartbeat-seconds", v, 1, 3600));
         }},
        {"--google-client-id", nonEmpty("--google-client-id", &Options::googleClientId)},
        {"--google-auth-url", httpsUrl("--google-auth-url", &Options::googleAuthUrl)},
        {"--google-token-url", httpsUrl("--google-token-url", &Options::googleTokenUrl)},
        {"--google-jwks-url", httpsUrl("--google-jwks-url", &Options::googleJwksUrl)},
        {"--apple-client-id", nonEmpty("--apple-client-id", &Options::appleClientId)},
        {"--apple-jwks-url", httpsUrl("--apple-jwks-url", &Options::appleJwksUrl)},
        {"--geocoder-url", httpsUrl("--geocoder-url", &Options::geocoderUrl)},
        {"--provider-ca-file",
         [](Options& o, const std::string& v) {
             if (v.empty())
                 throw OptionError("--provider-ca-file needs a value (see --help)");
             o.providerCaFile = v;
         }},
        {"--trusted-proxy",
         [](Options& o, const std::string& v) {
             try {
                 // A temporary that only checks the entry: its exception becomes an OptionError
                 // and the text itself is stored. Each use adds one entry to the list, and unlike
                 // --metrics-allow the value is not split at commas.
                 TrustedProxies{std::vector<std::string>{v}};
             } catch (const std::invalid_argument& error) {
                 throw OptionError(error.what());
             }
             o.trustedProxies.push_back(v);
         }},
        {"--smtp-url",
         [](Options& o, const std::string& v) {
             // Only the scheme is checked here. That a sender goes with the relay is checked after
             // the loop, since --mail-from may follow later.
             if (!v.starts_with("smtp://") && !v.starts_with("smtps://"))
                 throw OptionError("--smtp-url needs an smtp:// or smtps:// URL (see --help)");
             o.smtpUrl = v;
         }},
        {"--smtp-user", nonEmpty("--smtp-user", &Options::smtpUser)},
        {"--smtp-password-file",
         [](Options& o, const std::string& v) {
             // Only the path is kept: fromCommandLine does not read this file, as it does those
             // for the Google and database secrets.
             if (v.empty())
                 throw OptionError("--smtp-password-file needs a value (see --help)");
             o.smtpPasswordFile = v;
         }},
        {"--mail-from", nonEmpty("--mail-from", &Options::mailFrom)},
        {"--smtp-ca-file",
         [](Options& o, const std::string& v) {
             if (v.empty())
                 throw OptionError("--smtp-ca-file needs a value (see --help)");
             o.smtpCaFile = v;
         }},
        {"--threads",
         [](Options& o, const std::string& v) {
             // The bound of 1024 makes the cast to unsigned lossless. 0 is allowed and stands for
             // one thread per processor core, as the help says.
             o.threads = static_cast<unsigned>(number("--threads", v, 0, 1024));
         }},
        {"--tls-certificate",
         [](Options& o, const std::string& v) {
             // Whether this field is set at all is what the pair check after the loop looks at, so
             // an empty name must not count as given.
             if (v.empty())
                 throw OptionError("--tls-certificate needs a file (see --help)");
             o.tlsCertificate = v;
         }},
        {"--tls-key",
         [](Options& o, const std::string& v) {
             if (v.empty())
                 throw OptionError("--tls-key needs a file (see --help)");
             o.tlsKey = v;
         }},
        {"--config",
         [](Options& o, const std::string& v) {
             // Stores the path only. Reading the file and turning its lines into arguments is the
             // work of argumentsWithConfiguration, which adds a --config argument when the name
             // came from the environment.
             if (v.empty())
                 throw OptionError("--config needs a file (see --help)");
             o.configFile = v;
         }},
        {"--plain-http", readPlainHttp},
        {"--plain-http-socket",
         [](Options& o, const std::string& v) {
             // Excludes --plain-http. That is checked after the loop, when both fields are final
             // whatever their order.
             if (v.empty())
                 throw OptionError("--plain-http-socket needs a path (see --help)");
             o.plainHttpSocket = v;
         }},
        {"--log-level",
         [](Options& o, const std::string& v) {
             // An unknown name yields no level and is refused, so a typing error does not quietly
             // leave the default in force.
             const auto level = logLevelNamed(v);
             if (!level)
                 throw OptionError("--log-level takes error, warn, info or debug, not \"" + v +
                                   "\"");
             o.logLevel = *level;
         }},
        {"--log-format",
         [](Options& o, const std::string& v) {
             // With other words refused first, anything that is not "json" below can only be
             // "text".
             if (v != "text" && v != "json")
                 throw OptionError("--log-format takes text or json, not \"" + v + "\"");
             o.logFormat = v == "json" ? LogFormat::json : LogFormat::text;
         }},
        {"--google-client-secret-file",
         [](Options& o, const std::string& v) {
             // The file is read after the loop, so when the option is repeated only the last one
             // named is opened.
             if (v.empty())
                 throw OptionError("--google-client-secret-file needs a value (see --help)");
             o.googleClientSecretFile = v;
         }},
        {"--database-password-file",
         [](Options& o, const std::string& v) {
             if (v.empty())
                 throw OptionError("--database-password-file needs a value (see --help)");
             o.databasePasswordFile = v;
         }},
    };
    return options;
}

// Switches, each with the field it turns on. They are looked up by the whole argument, so
// "--seed-demo=true" is no match here and ends as an unknown option; the configuration code
// therefore passes on a bare "--seed-demo" for true.
const std::map<std::string, bool Options::*>& flagOptions() {
    static const std::map<std::string, bool Options::*> flags{
        {"--seed-demo", &Options::seedDemo},
        {"--demo-walkers", &Options::demoWalkers},
        {"--dev-identity-provider", &Options::developmentIdentityProvider},
        {"--fail-mail", &Options::failMail},
        {"--dev-outbox", &Options::devOutbox},
    };
    return flags;
}

} // namespace

// The public URL wins when it is set; otherwise the result is built from the listen address. There
// is no trailing slash in either case, because readPublicUrl has removed it, so callers add paths
// that start with one.
std::string Options::baseUrl() const {
    if (!publicBaseUrl.empty())
        return publicBaseUrl;
    const bool ipv6 = listenAddress.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + listenAddress + "]" : listenAddress;
    return "https://" + host + ":" + std::to_string(listenPort);
}

// Returns nothing when help is asked for and throws OptionError on bad input, so a caller that
// gets Options knows that the checks below have passed. Arguments are taken in order: a mistake
// before --help is reported in place of the help.
std::optional<Options>
Options::fromCommandLine(const std::vector<std::string>& arguments,
                         std::optional<std::string> demoPasswordFromEnvironment,
                         std::optional<std::string> googleClientSecretFromEnvironment) {
    Options options;
    // Set before the arguments are read, so that a secret file named there can replace it after
    // the loop.
    if (googleClientSecretFromEnvironment)
        options.googleClientSecret = std::move(*googleClientSecretFromEnvironment);
    // An empty variable counts as not set, while a non-empty one must meet the same length rule as
    // the option. Stored first, it gives way to --demo-password among the arguments.
    if (demoPasswordFromEnvironment && !demoPasswordFromEnvironment->empty()) {
        checkDemoPassword(*demoPasswordFromEnvironment);
        options.demoPassword = std::move(demoPasswordFromEnvironment);
    }

    // Lives outside the loop, so that it outlasts each single use of --metrics-allow, and starts
    // anew with each parse.
    bool metricsAllowGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return std::nullopt;
        // Without an '=' find gives npos and substr returns the whole argument, so both spellings
        // of an option yield the same name.
        const std::string name = argument.substr(0, argument.find('='));
        // Asked before the known options, so that the operator learns where the secret goes
        // instead of reading "Unknown option". The message repeats the name alone, not the value
        // that came with it.
        if (const auto secret = refusedSecrets().find(name); secret != refusedSecrets().end())
            throw OptionError(name +
                              " is refused: every user of the machine can read a command "
                              "line. Give the secret in " +
                              secret->second);
        // Handled apart from the table because it has to know whether it was used before, which a
        // Setter has no way to receive. names() has to add it by hand for the same reason.
        if (name == "--metrics-allow") {
            // An argument longer than its name must have an '=' next. In "--metrics-allow=::1" the
            // name is 15 characters, so the value starts at 16. In the other spelling, ++i takes
            // the next argument and keeps the loop from reading it as an option.
            const bool inline_ = argument.size() > name.size();
            if (!inline_ && i + 1 == arguments.size())
                throw OptionError("--metrics-allow needs a value (see --help)");
            readMetricsAllow(options, inline_ ? argument.substr(name.size() + 1) : arguments[++i],
                             metricsAllowGiven);
            continue;
        }
        // Compares the whole argument, not the name, because a switch takes no value.
        if (const auto flag = flagOptions().find(argument); flag != flagOptions().end()) {
            options.*(flag->second) = true;
            continue;
        }
        // "--name value" or "--name=value"
        const std::size_t equals = argument.find('=');
        // The name without its value is looked up, and the order of the table does not matter for
        // the result. The vector is static, so the iterator stays valid while the setter runs.
        const auto known = std::find_if(valueOptions().begin(), valueOptions().end(),
                                        [&](const ValueOption& o) { return name == o.name; });
        if (known == valueOptions().end())
            throw OptionError("Unknown option \"" + name + "\" (see --help)");
        // The first '=' ends the name, so the value keeps later ones, as a URL with a query needs.
        // "--name=" passes an empty text, which the setter judges.
        if (equals != std::string::npos) {
            known->set(options, argument.substr(equals + 1));
        } else {
            // Tested before ++i, which would otherwise step past the end. The next argument is
            // taken whatever it looks like, even when it starts with dashes.
            if (i + 1 == arguments.size())
                throw OptionError(name + " needs a value (see --help)");
            known->set(options, arguments[++i]);
        }
    }
    // True when exactly one of the two is set; both or neither is accepted.
    if (options.tlsCertificate.has_value() != options.tlsKey.has_value())
        throw OptionError("--tls-certificate and --tls-key go together");
    if (options.plainHttpAddress && options.plainHttpSocket)
        throw OptionError("--plain-http and --plain-http-socket: choose one");
    // Read after the loop and stored over the value from the environment, so the file wins when
    // both are given. It must come before the check of the Google client id below, which needs the
    // final secret.
    if (options.googleClientSecretFile)
        options.googleClientSecret =
            secretFromFile("--google-client-secret-file", *options.googleClientSecretFile);
    // Like the Google secret, this opens the file at once, so a wrong path fails during parsing
    // and not at the first connection.
    if (options.databasePasswordFile)
        options.databasePassword =
            secretFromFile("--database-password-file", *options.databasePasswordFile);
    // The sender is checked only when a relay is set. It must contain an '@' and neither CR nor
    // LF, since a line break would end the header line in a mail.
    if (!options.smtpUrl.empty() &&
        (options.mailFrom.empty() || options.mailFrom.find('@') == std::string::npos ||
         options.mailFrom.find_first_of("\r\n") != std::string::npos))
        throw OptionError("--smtp-url needs --mail-from, the sender's address");
    // Half a configuration would only show up as failed sign-ins: say so at start-up.
    if (!options.googleClientId.empty() && options.googleClientSecret.empty())
        throw OptionError("--google-client-id needs the client secret in the environment "
                          "variable RONDEVO_GOOGLE_CLIENT_SECRET or --google-client-secret-file");
    return options;
}

// Lists the options the configuration code may accept, without their dashes. Names in
// refusedSecrets are in neither table, so a line such as "smtp-password = x" in the file is an
// unknown option.
std::vector<OptionName> Options::names() {
    std::vector<OptionName> names;
    // --config is left out, so a configuration file cannot name another one, and RONDEVO_CONFIG is
    // read by argumentsWithConfiguration alone. The comparison goes through string_view because
    // name is a C string, where != would compare pointers. Adding 2 skips the dashes: "--data-dir"
    // becomes "data-dir".
    for (const ValueOption& option : valueOptions())
        if (std::string_view(option.name) != "--config")
            names.push_back({std::string(option.name + 2), true});
    // Has no entry in valueOptions, so without this line it could be set on the command line only.
    names.push_back({"metrics-allow", true});
    // The false marks a switch: the configuration code then expects a word such as true or false
    // and passes on the name alone, without a value.
    for (const auto& [flag, field] : flagOptions())
        names.push_back({flag.substr(2), false});
    return names;
}

// The text is written by hand and not built from the tables, so a changed default, limit or option
// name has to be changed here as well.
std::string Options::help() {
    // A raw string: line breaks and quotes stand as they are, and the text starts right after the
    // opening parenthesis, without a blank line. It ends at the first closing parenthesis followed
    // directly by a double quote, so the text must not contain that pair.
    return R"(Usage: rondevo-server [OPTION]...
  or:  rondevo-server backup DIR [OPTION]...
The Rondevo backend: HTTPS only, with its data (SQLite database, TLS material, avatars,
development mail outbox) in one directory, or its database in PostgreSQL.

On first start in a data directory the server creates a local certificate authority and a
server certificate for localhost, 127.0.0.1 and ::1, and prints where the CA certificate is:
give that file to clients so that they trust exactly this server.

  --data-dir PATH            data directory, created if missing (default: rondevo-data)
  --database URL             keep the data in PostgreSQL (postgresql://user@host:port/name)
                             instead of the data directory's SQLite file; servers that share
                             the database and the data directory act as one. The password
                             comes from PGPASSWORD or ~/.pgpass, never from the URL
  --listen ADDRESS:PORT      where to accept connections (default: 127.0.0.1:8443;
                             IPv6 as [::1]:8443; port 0 picks a free port)
  --public-url URL           https:// base URL clients reach the server at, used for absolute
                             avatar URLs (default: derived from --listen)
  --session-days N           lifetime of a sign-in session in days (default: 30)
  --poll-seconds N           how long a new place poll stays open, unless its meeting starts
                             sooner (default: 86400, a day)

  --tls-certificate FILE     serve this certificate (its intermediates after it) instead of
  --tls-key FILE             tls/'s, with this key, e.g. from /etc/letsencrypt/live/...;
                             SIGHUP reads both again, from the paths configured then

Demo city:
  --seed-demo                fill an empty database with the demo city
  --demo-password PASSWORD   password of the demo account (8 to 72 bytes); without one the
                             account cannot sign in. Prefer the environment
                             variable RONDEVO_DEMO_PASSWORD or the configuration file:
                             command lines are visible to other users of the machine
  --demo-places N            places in the demo catalogue (default: 2000; up to 1000000)
  --demo-walkers             the demo members who share their position walk toward their
                             confirmed meeting, a step every few seconds

Backups:
  backup DIR                 write a consistent copy of the data into the new folder DIR, also
                             while a server runs on it: the SQLite database, the server's
                             secret (secret.key), tls/ and avatars/; --data-dir and --database
                             say whose. With --database the database itself is left to
                             pg_dump. To restore, stop the server and make DIR its data
                             directory (with pg_restore first for PostgreSQL)

Map tiles:
  --tiles FILE.mbtiles       serve the map tiles of this MBTiles file at
                             /tiles/{z}/{x}/{y}.png (public, cacheable for a day)

Development (off by default, never in production):
  --dev-identity-provider    a built-in identity provider that completes social sign-in on
                             loopback
  --dev-outbox               keep mail in <data>/outbox.jsonl and serve it at /api/dev/outbox
                             to clients on loopback; without it no mail can be sent
  --fail-mail                the mail sink refuses every message, to exercise failed sends
                             (logged and kept for another try; the answers stay the same)

Behind a reverse proxy:
  --trusted-proxy ADDRESS    believe the Forwarded or X-Forwarded-For header of requests from
                             this address or range (e.g. 127.0.0.1, 10.0.0.0/8); repeatable.
                             The client is then the rightmost address there that is no trusted
                             proxy, for rate limits and the log; development routes answer only
                             to a loopback peer whose request no proxy forwarded

Mail (sign-up and password-reset codes):
  --smtp-url URL             send mail through this relay: smtp://HOST:587 (the connection must
                             turn to TLS with STARTTLS) or smtps://HOST:465; the relay's
                             certificate is checked
  --smtp-user NAME           log in to the relay as NAME; the password comes from the
                             environment variable RONDEVO_SMTP_PASSWORD or from
  --smtp-password-file PATH  (its first line), never from the command line
  --mail-from ADDRESS        the sender's address, e.g. no-reply@meet.example.org
  --smtp-ca-file PATH        a CA certificate trusted for the relay besides the system's

Identity providers (each on when its client id is given):
  --google-client-id ID      OAuth client id for Google sign-in; the client secret must be in
                             the environment variable RONDEVO_GOOGLE_CLIENT_SECRET. Register
                             <public URL>/api/auth/google/callback as its redirect URI
  --google-auth-url URL      Google's authorization endpoint
                             (default: https://accounts.google.com/o/oauth2/v2/auth)
  --google-token-url URL     Google's token endpoint
                             (default: https://oauth2.googleapis.com/token)
  --google-jwks-url URL      Google's signing keys
                             (default: https://www.googleapis.com/oauth2/v3/certs)
  --apple-client-id ID       the app's bundle id, the audience of Sign in with Apple tokens
  --apple-jwks-url URL       Apple's signing keys (default: https://appleid.apple.com/auth/keys)
  --provider-ca-file PATH    a CA certificate trusted for provider connections besides the
                             system's trust store
  --geocoder-url URL         pass address searches on to this Nominatim (https; at most one
                             request per second, answers cached); default: the server's own
                             places and the demo city's districts and wards

Limits:
  --max-header-bytes N       request line and headers (default: 16384); larger: 413
  --max-body-bytes N         JSON request bodies (default: 1048576); larger: 413
  --max-avatar-bytes N       avatar uploads (default: 5242880); larger: 413
  --idle-timeout SECONDS     an idle keep-alive connection closes after this (default: 30)
  --stop-grace SECONDS       on SIGTERM, requests in flight may finish within this before they
                             are cut (default: 10)
  --request-timeout SECONDS  a request's header must arrive within this, counted from its
                             first byte (default: 30); its body within this plus its length
                             at --min-body-rate; slower: 408 and the connection closes
  --min-body-rate N          bytes per second a request body is allowed for (default: 65536)
  --max-large-bodies N       request bodies of 256 KiB or more read at once, a quarter of
                             them per client network (default: 32); beyond: 503 and
                             Retry-After
  --max-connections N        connections served at once (default: 512); beyond it an idle,
                             new or slow connection is closed to make room (see the README),
                             and when none is a new connection gets 503 "Server busy"
  --max-connections-per-address N
                             the same, for the connections of one client network: an IPv4
                             address or an IPv6 /64 (default: 64)
  --handshake-timeout SECONDS
                             a new connection must complete its TLS handshake within this
                             (default: 5)
  --events-per-user N        push-channel streams one user may hold open (default: 5);
                             beyond: 429 and Retry-After
  --events-per-address N     the same per client network (default: 50)
  --events-max N             push-channel streams in all (default: 10000); beyond: 503
  --events-heartbeat-seconds SECONDS
                             a comment on every stream this often, so that proxies keep it
                             and dead readers show (default: 15)
  --threads N                worker threads (default: 0, one per processor core)

Operation:
  --config FILE              read options from FILE as well, one "name = value" a line (the
                             long option's name without its dashes; a switch takes true or
                             false; # starts a comment); also RONDEVO_CONFIG. Every option can
                             also come from the environment, as RONDEVO_ and its name in
                             capitals with _ for - (RONDEVO_LISTEN, RONDEVO_SEED_DEMO=true).
                             The command line wins over the environment, which wins over the
                             file. SIGHUP reads the file again for --log-level, --log-format,
                             --metrics-allow, --tls-certificate and --tls-key, and the
                             certificate itself
  --metrics-allow LIST       addresses and ranges, comma-separated, that may read /metrics
                             (default: 127.0.0.0/8,::1); behind a trusted proxy, the client it
                             names
  --plain-http ADDRESS:PORT  also serve plain HTTP here, for a TLS-terminating proxy on this
                             host: loopback addresses only (127.0.0.1:8080, [::1]:8080)
  --plain-http-socket PATH   the same on a Unix socket (mode 0660), instead
  --log-level LEVEL          error, warn, info (default) or debug; health, readiness and
                             metrics requests are logged at debug
  --log-format FORMAT        text (default) or json: one object per line with time, level,
                             message and, for requests, requestId, clientAddress, method,
                             route, status and durationMs

Secrets never go on the command line, which every user of the machine can read:
  --google-client-secret-file PATH
                             the Google client secret (its first line); or the environment
                             variable RONDEVO_GOOGLE_CLIENT_SECRET
  --database-password-file PATH
                             the PostgreSQL password (its first line); or the environment
                             variable RONDEVO_DATABASE_PASSWORD, or libpq's own PGPASSWORD
                             and ~/.pgpass
  (and --smtp-password-file or RONDEVO_SMTP_PASSWORD for the relay)

  -h, --help                 show this help and exit
      --version              show the version and exit

Exit status: 0 after a clean stop (SIGINT or SIGTERM), 1 when the server cannot start,
2 for a bad command line.
)";
}

} // namespace rondevo::server
