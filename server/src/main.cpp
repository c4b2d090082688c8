#include "app/DataDirectory.h"
#include "app/Options.h"
#include "app/ServerApplication.h"
#include "app/ServiceManager.h"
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

using namespace rondevo::server;

namespace {

int backUp(const Options& options, const std::filesystem::path& destination) {
    const bool inPostgres = isPostgresUrl(options.database);
    try {
        const BackupReport report = backupDataDirectory(
            options.dataDirectory,
            inPostgres ? std::nullopt : std::optional(sqliteDatabaseFile(options.dataDirectory)),
            destination);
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
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end()) {
        std::cout << "rondevo-server " << RONDEVO_VERSION << '\n';
        return 0;
    }
    // "rondevo-server backup DIR [OPTION]...": the options say whose data to copy.
    std::optional<std::filesystem::path> backupDestination;
    if (!arguments.empty() && arguments.front() == "backup") {
        if (arguments.size() < 2 || arguments[1].starts_with('-')) {
            std::cerr << "rondevo-server: backup needs the new folder to write the copy into "
                         "(see --help)\n";
            return 2;
        }
        backupDestination = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    std::optional<Options> options;
    try {
        const auto environment = [](const char* name) {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        };
        options = Options::fromCommandLine(arguments, environment("RONDEVO_DEMO_PASSWORD"),
                                           environment("RONDEVO_GOOGLE_CLIENT_SECRET"));
        if (options)
            options->smtpPassword = environment("RONDEVO_SMTP_PASSWORD").value_or("");
    } catch (const OptionError& error) {
        std::cerr << "rondevo-server: " << error.what() << '\n';
        return 2;
    }
    if (!options) {
        std::cout << Options::help();
        return 0;
    }
    if (backupDestination)
        return backUp(*options, *backupDestination);

    try {
        // Registered before start-up, so that even an early SIGTERM stops the server cleanly
        // and SIGHUP, whose default ends the process, never does.
        boost::asio::io_context signals;
        boost::asio::signal_set signalSet(signals, SIGINT, SIGTERM, SIGHUP);

        ServerApplication server(*options, rondevo::currentInstant, standardErrorLog());
        // On standard output, for scripts that start the server and need to trust it.
        const TlsFiles& tls = server.tlsFiles();
        if (tls.operatorsOwn())
            std::cout << "Certificate: " << tls.serverCertificate.string() << '\n';
        else
            std::cout << "CA certificate: " << tls.caCertificate.string() << '\n';
        std::cout << "Listening on " << server.options().baseUrl() << std::endl;
        if (tls.warning)
            std::cerr << "Warning: " << *tls.warning << '\n';
        // Under systemd's Type=notify, the unit is started once this arrives.
        notifyServiceManager("READY=1");
        if (!options->devOutbox && options->smtpUrl.empty())
            std::cerr << "No mail transport: verification and reset codes cannot be sent "
                         "(--smtp-url names a relay; --dev-outbox keeps them in the data "
                         "directory for development)\n";

        // SIGHUP reads tls/ again; SIGINT and SIGTERM stop.
        std::function<void(const boost::system::error_code&, int)> onSignal =
            [&](const boost::system::error_code& error, int number) {
                if (error || number != SIGHUP) {
                    signals.stop();
                    return;
                }
                notifyServiceManager("RELOADING=1");
                try {
                    server.reloadTls();
                    std::cerr << "Reloaded the certificate in "
                              << server.tlsFiles().serverCertificate.string()
                              << " for new connections\n";
                    if (server.tlsFiles().warning)
                        std::cerr << "Warning: " << *server.tlsFiles().warning << '\n';
                } catch (const std::exception& failure) {
                    std::cerr << "The certificate was not reloaded, the previous one still "
                                 "serves: "
                              << failure.what() << '\n';
                }
                notifyServiceManager("READY=1");
                signalSet.async_wait(onSignal);
            };
        signalSet.async_wait(onSignal);
        signals.run();
        notifyServiceManager("STOPPING=1");
        std::cerr << "Stopping: the requests in flight may finish within "
                  << std::chrono::duration_cast<std::chrono::seconds>(options->stopGrace).count()
                  << " s\n";
        if (!server.drain(options->stopGrace))
            std::cerr << "Stopped: requests still in flight after the grace time were cut\n";
    } catch (const std::exception& error) {
        std::cerr << "rondevo-server: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
