#include "app/Options.h"
#include "app/ServerApplication.h"
#include "http/RequestLog.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

using namespace rondevo::server;

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end()) {
        std::cout << "rondevo-server " << RONDEVO_VERSION << '\n';
        return 0;
    }
    std::optional<Options> options;
    try {
        const auto environment = [](const char* name) {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        };
        options = Options::fromCommandLine(arguments, environment("RONDEVO_DEMO_PASSWORD"),
                                           environment("RONDEVO_GOOGLE_CLIENT_SECRET"));
    } catch (const OptionError& error) {
        std::cerr << "rondevo-server: " << error.what() << '\n';
        return 2;
    }
    if (!options) {
        std::cout << Options::help();
        return 0;
    }

    try {
        // Registered before start-up, so that even an early SIGTERM stops the server cleanly.
        boost::asio::io_context signals;
        boost::asio::signal_set stopSignals(signals, SIGINT, SIGTERM);

        ServerApplication server(*options, rondevo::currentInstant, standardErrorLog());
        // On standard output, for scripts that start the server and need to trust it.
        const TlsFiles& tls = server.tlsFiles();
        if (tls.operatorsOwn())
            std::cout << "Certificate: " << tls.serverCertificate.string() << '\n';
        else
            std::cout << "CA certificate: " << tls.caCertificate.string() << '\n';
        std::cout << "Listening on " << server.context().options.baseUrl() << std::endl;
        if (tls.warning)
            std::cerr << "Warning: " << *tls.warning << '\n';
        if (!options->devOutbox)
            std::cerr << "No mail transport: verification and reset codes cannot be sent "
                         "(--dev-outbox keeps them in the data directory for development)\n";

        stopSignals.async_wait([](const boost::system::error_code&, int) {});
        signals.run();
        std::cerr << "Stopping\n";
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "rondevo-server: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
