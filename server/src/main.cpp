/*
 * Runs the server, or copies its data when the first argument is "backup", and turns the outcome
 * into an exit code: 0 for success, 1 for a failure at work, 2 for bad usage or configuration.
 * Options are read first, then the signal set is registered and the ServerApplication constructed.
 * The main thread then stays in the signal loop until a stop signal ends it and the server is
 * drained. readOptions and the shared LogOutput live on past start-up because SIGHUP uses them
 * again to change the running server.
 */
#include "app/Configuration.h"
#include "app/DataDirectory.h"
#include "app/Options.h"
#include "app/ServerApplication.h"
#include "app/ServiceManager.h"
#include "http/AddressRanges.h"
#include "http/RequestLog.h"
#include "storage/Backup.h"
#include "storage/Database.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>

using namespace rondevo::server;

namespace {

// For PostgreSQL the backup is given no database file, and the pg_dump hint is printed instead. A
// std::exception becomes exit code 1 with its text on standard error.
int backUp(const Options& options, const std::filesystem::path& destination) {
    const bool inPostgres = isPostgresUrl(options.database);
    try {
        const BackupReport report = backupDataDirectory(
            options.dataDirectory,
            inPostgres ? std::nullopt : std::optional(sqliteDatabaseFile(options.dataDirectory)),
            destination);
        // The separator is added only when something already stands before it: entries a and b
        // give "the database, a, b", or "a, b" when no database was copied.
        std::string copied = report.databaseCopied ? "the database" : "";
        for (const std::string& entry : report.otherEntries)
            copied += (copied.empty() ? "" : ", ") + entry;
        std::cout << "Backed up " << options.dataDirectory.string() << " into "
                  << destination.string() << ": " << copied << '\n';
        if (inPostgres)
            std::cout << "The data itself is in PostgreSQL: back it up with pg_dump, for "
                         "example pg_dump --format=custom --file=rondevo.dump <database>\n";
    } catch (const std::exception& error) {
        std::cerr << "rondevo-server: backup failed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Accepted at any position and answered before the configuration is read, so it works even
    // when that has an error.
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end()) {
        std::cout << "rondevo-server " << RONDEVO_VERSION << '\n';
        return 0;
    }
    // "rondevo-server backup DIR [OPTION]...": the options say whose data to copy.
    std::optional<std::filesystem::path> backupDestination;
    if (!arguments.empty() && arguments.front() == "backup") {
        // A leading '-' is taken for an option: "backup --help" is refused with 2 instead of
        // creating a folder of that name.
        if (arguments.size() < 2 || arguments[1].starts_with('-')) {
            std::cerr << "rondevo-server: backup needs the new folder to write the copy into "
                         "(see --help)\n";
            return 2;
        }
        backupDestination = arguments[1];
        // Removes "backup" and the folder, so that readOptions, which holds arguments by
        // reference, passes on only the options.
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    const auto environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // An empty variable reads as unset, as it does for the shell's own.
        return value && *value ? std::optional<std::string>(value) : std::nullopt;
    };
    // Read at start-up and again on SIGHUP: the file and the environment under the command line.
    const auto readOptions = [&]() -> std::optional<Options> {
        std::optional<Options> read = Options::fromCommandLine(
            argumentsWithConfiguration(arguments, environment, Options::names()),
            environment("RONDEVO_DEMO_PASSWORD"), environment("RONDEVO_GOOGLE_CLIENT_SECRET"));
        // The SMTP password is taken from the environment alone, while a database password already
        // in the options wins over RONDEVO_DATABASE_PASSWORD.
        if (read) {
            read->smtpPassword = environment("RONDEVO_SMTP_PASSWORD").value_or("");
            if (read->databasePassword.empty())
                read->databasePassword = environment("RONDEVO_DATABASE_PASSWORD").value_or("");
        }
        return read;
    };
    std::optional<Options> options;
    try {
        options = readOptions();
    } catch (const std::exception& error) { // OptionError, ConfigurationError
        std::cerr << "rondevo-server: " << error.what() << '\n';
        return 2;
    }
    // An empty result without an exception means that the help text is the answer, so this counts
    // as success.
    if (!options) {
        std::cout << Options::help();
        return 0;
    }
    // libpq reads it from here; set while this is the only thread.
    if (!options->databasePassword.empty())
        ::setenv("PGPASSWORD", options->databasePassword.c_str(), 1);
    // Needs only the options, and returns before any log or server exists.
    if (backupDestination)
        return backUp(*options, *backupDestination);

    // Shared with the log sink, so that a level or format written here on SIGHUP reaches the log
    // already in use.
    const auto output = std::make_shared<LogOutput>();
    output->level = options->logLevel;
    output->format = options->logFormat;
    const LogSink log = standardErrorLog(output);
    if (std::find(arguments.begin(), arguments.end(), "--demo-password") != arguments.end() ||
        std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& a) { return a.starts_with("--demo-password="); }))
        log("The demo password is on the command line, which every user of the machine can "
            "read: give it in RONDEVO_DEMO_PASSWORD or the configuration file instead",
            LogLevel::warn);
    try {
        // Registered before start-up, so that even an early SIGTERM stops the server cleanly
        // and SIGHUP, whose default ends the process, never does.
        boost::asio::io_context signals;
        // A signal that arrives while the server is still being constructed is queued in the set
        // and handed to the first async_wait below.
        boost::asio::signal_set signalSet(signals, SIGINT, SIGTERM, SIGHUP);

        ServerApplication server(*options, rondevo::currentInstant, log);
        // On standard output, for scripts that start the server and need to trust it.
        const TlsFiles& tls = server.tlsFiles();
        if (tls.operatorsOwn())
            std::cout << "Certificate: " << tls.serverCertificate.string() << '\n';
        else
            std::cout << "CA certificate: " << tls.caCertificate.string() << '\n';
        if (options->plainHttpAddress)
            std::cout << "Plain HTTP for a proxy on "
                      << (options->plainHttpAddress->find(':') != std::string::npos
                              ? "[" + *options->plainHttpAddress + "]"
                              : *options->plainHttpAddress)
                      << ":" << server.plainPort() << '\n';
        if (options->plainHttpSocket)
            std::cout << "Plain HTTP for a proxy on " << options->plainHttpSocket->string() << '\n';
        // endl flushes, so a script reading through a pipe gets this line and those before it at
        // once.
        std::cout << "Listening on " << server.options().baseUrl() << std::endl;
        // Through the plain listener every request comes from the proxy: unless its forwarding
        // header is believed, every client is the proxy to the rate limits.
        const std::string proxyPeer = options->plainHttpAddress.value_or("127.0.0.1");
        if ((options->plainHttpAddress || options->plainHttpSocket) &&
            !AddressRanges(options->trustedProxies, "--trusted-proxy")
                 .contains(boost::asio::ip::make_address(proxyPeer)))
            log("Warning: plain HTTP is served for a proxy, but --trusted-proxy does not name " +
                    proxyPeer + ": every client counts as the proxy for rate limits and the log",
                LogLevel::warn);
        if (tls.warning)
            log("Warning: " + *tls.warning, LogLevel::warn);
        // Under systemd's Type=notify, the unit is started once this arrives.
        notifyServiceManager("READY=1");
        if (!options->devOutbox && options->smtpUrl.empty())
            log("No mail transport: verification and reset codes cannot be sent (--smtp-url "
                "names a relay; --dev-outbox keeps them in the data directory for development)",
                LogLevel::warn);

        // SIGHUP reads tls/ and the configuration again; SIGINT and SIGTERM stop.
        std::function<void(const boost::system::error_code&, int)> onSignal =
            [&](const boost::system::error_code& error, int number) {
                // A failed wait stops the server just as SIGINT and SIGTERM do. No new wait is
                // started, but the set stays registered, so a second signal during the drain does
                // not kill the process.
                if (error || number != SIGHUP) {
                    signals.stop();
                    return;
                }
                notifyServiceManager("RELOADING=1");
                std::optional<Options> reread;
                try {
                    reread = readOptions();
                    if (reread) {
                        // Done before the log settings change: if building the ranges throws,
                        // level and format stay as they were.
                        server.allowMetrics(AddressRanges(reread->metricsAllow, "--metrics-allow"));
                        output->level = reread->logLevel;
                        output->format = reread->logFormat;
                        log("Reloaded the configuration: log level, log format, metrics "
                            "readers and certificate paths (other options take effect at the "
                            "next start)");
                    }
                } catch (const std::exception& failure) {
                    log(std::string("The configuration was not reloaded, the previous one "
                                    "stays: ") +
                            failure.what(),
                        LogLevel::error);
                }
                try {
                    // Runs even when the configuration could not be read, so a renewed certificate
                    // is picked up despite an error in the configuration file.
                    if (reread)
                        server.reloadTls(reread->tlsCertificate, reread->tlsKey);
                    else
                        server.reloadTls();
                    log("Reloaded the certificate in " +
                        server.tlsFiles().serverCertificate.string() + " for new connections");
                    if (server.tlsFiles().warning)
                        log("Warning: " + *server.tlsFiles().warning, LogLevel::warn);
                } catch (const std::exception& failure) {
                    log(std::string("The certificate was not reloaded, the previous one still "
                                    "serves: ") +
                            failure.what(),
                        LogLevel::error);
                }
                // Sent after a failed reload too: the server goes on serving, and systemd waits
                // for READY after RELOADING.
                notifyServiceManager("READY=1");
                // One wait delivers one signal, so the handler has to start the next. It captures
                // itself by reference and must therefore outlive signals.run().
                signalSet.async_wait(onSignal);
            };
        signalSet.async_wait(onSignal);
        // Blocks here while the server works on. Handlers run on this thread one after another, so
        // a stop signal waits for a reload in progress to finish.
        signals.run();
        notifyServiceManager("STOPPING=1");
        log("Stopping: the requests in flight may finish within " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::seconds>(options->stopGrace).count()) +
            " s");
        // Cut requests are only logged; the exit code stays 0.
        if (!server.drain(options->stopGrace))
            log("Stopped: requests still in flight after the grace time were cut", LogLevel::warn);
    } catch (const std::exception& error) {
        // Reached by start-up failures as well. Unwinding has already destroyed the server by now,
        // while log, declared outside the try block, can still be used.
        log(std::string("rondevo-server: ") + error.what(), LogLevel::error);
        return 1;
    }
    return 0;
}
