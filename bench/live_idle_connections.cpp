// The push channel's cost while idle: the server's resident memory per open event stream.
//
// Starts rondevo-server (a scratch data directory, the demo city's account) as a child process,
// opens event streams from this process on loopback until STREAMS (5,000) are open beyond a
// warm-up, each signed in as the demo account and past its "ready" event, and compares the
// server's VmRSS before and after. Prints `RATIO live_idle_connection_kib <KiB per stream>`
// (the goal is at most 64). Run by hand:
//
//     build/release/bench/bench_live_idle_connections [STREAMS]
//
// Every wait is bounded; the server is stopped at the end.

// clang-format off
#include <utility>
// clang-format on

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Opened before the first memory reading, so that what the server sets up once for its first
// clients stays out of the difference.
constexpr int warmUp = 100;
// Streams opened at once: within the connections one address may have in progress (64).
constexpr int wave = 50;
const char* const password = "bench-password-1";

// Scans the process's status text in Linux's /proc for a line such as "VmRSS:   81234 kB", which
// gives 81234: stol skips the leading blanks and stops at the unit. A process that is gone has no
// such line and ends in the exception.
long rssKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    throw std::runtime_error("no VmRSS");
}

// The processor time the process has used, user and system, in milliseconds.
long cpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    // The whole text is taken because the command name may itself contain blanks or parentheses;
    // the last ')' is where it ends, and the two characters skipped are that one and the blank
    // after it.
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    // Both counts are in clock ticks. At 100 ticks a second, 7 ticks give 7 * 1000 / 100 = 70 ms;
    // multiplying first keeps the integer division from losing them.
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// Owns the child process and its scratch folder. Once constructed, the child is listening and
// `port` is known; the destructor stops the child before it deletes the folder, so that the server
// is no longer using the files.
struct Server {
    pid_t pid = -1;
    std::uint16_t port = 0;
    std::filesystem::path data;

    Server(int streams) {
        // A writable array, because mkdtemp replaces the X's in place with the name it chose.
        char folder[] = "/tmp/rondevo-bench-XXXXXX";
        if (!mkdtemp(folder))
            throw std::runtime_error("mkdtemp");
        data = folder;
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        // All the streams come from one account and one address, so the same limit is passed per
        // user, per address and in total. For 5,000 streams it is 5,110: the warm-up and ten to
        // spare.
        const std::string limit = std::to_string(streams + warmUp + 10);
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            // Set after the fork, so this process's own environment stays as it was. signIn sends
            // the same password.
            setenv("RONDEVO_DEMO_PASSWORD", password, 1);
            // Port 0 lets the system pick a free port, which is why the parent has to read it from
            // the output. The cast gives the variadic call a real null pointer to end its list.
            execl(RONDEVO_SERVER_BINARY, RONDEVO_SERVER_BINARY, "--data-dir", folder, "--listen",
                  "127.0.0.1:0", "--seed-demo", "--demo-places", "100", "--events-per-user",
                  limit.c_str(), "--events-per-address", limit.c_str(), "--events-max",
                  limit.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl failed. _exit skips the exit handlers and stdio buffers
            // copied from the parent; the pipe then closes, and the parent sees the end instead of
            // an address.
            _exit(127);
        }
        // With this end left open here, read would not report the end of the output when the child
        // dies.
        close(out[1]);
        std::string printed;
        char chunk[512];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // One read may stop in the middle of the port number, so the address counts as complete
        // only once a newline follows it.
        while (printed.find("Listening on https://127.0.0.1:") == std::string::npos ||
               printed.find('\n', printed.find("Listening on")) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the server did not start");
            const ssize_t got = read(out[0], chunk, sizeof chunk);
            if (got <= 0)
                throw std::runtime_error("the server ended before listening");
            printed.append(chunk, static_cast<std::size_t>(got));
        }
        // 31 is the length of the text searched for, so the substring starts at the port: "40123"
        // and a newline give 40123, as stoi stops at the first character that is no digit.
        const std::size_t at = printed.find("Listening on https://127.0.0.1:") + 31;
        port = static_cast<std::uint16_t>(std::stoi(printed.substr(at)));
    }
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
};

using Stream = asio::ssl::stream<asio::ip::tcp::socket>;

asio::awaitable<std::unique_ptr<Stream>> connectTo(asio::ssl::context& tls, std::uint16_t port) {
    auto stream = std::make_unique<Stream>(co_await asio::this_coro::executor, tls);
    co_await stream->next_layer().async_connect({asio::ip::make_address("127.0.0.1"), port},
                                                asio::use_awaitable);
    co_await stream->async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    co_return stream;
}

// Reads until `marker` has arrived; what came is in `received`.
asio::awaitable<void> readUntil(Stream& stream, std::string& received, std::string_view marker) {
    char chunk[4096];
    while (received.find(marker) == std::string::npos) {
        // A closed connection or a read error throws here, so a stream that ends before the marker
        // does not loop. The search covers the text gathered so far, which also finds a marker
        // split between two reads.
        const std::size_t got =
            co_await stream.async_read_some(asio::buffer(chunk), asio::use_awaitable);
        received.append(chunk, got);
    }
}

// Posts the demo account's credentials and cuts the token out of the raw reply text. "Connection:
// close" lets the end of the connection mark the end of the reply, so no length has to be parsed.
asio::awaitable<std::string> signIn(asio::ssl::context& tls, std::uint16_t port) {
    auto stream = co_await connectTo(tls, port);
    const std::string body =
        std::string(R"({"email":"demo@rondevo.test","password":")") + password + "\"}";
    const std::string request = "POST /api/auth/login HTTP/1.1\r\nHost: localhost\r\n"
                                "Content-Type: application/json\r\nConnection: close\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    co_await asio::async_write(*stream, asio::buffer(request), asio::use_awaitable);
    std::string reply;
    error_code ended;
    char chunk[4096];
    for (;;) {
        // The end of the connection is expected here, so it goes into `ended` instead of being
        // thrown. Bytes are appended before that is checked, so none that came with it are lost.
        const std::size_t got = co_await stream->async_read_some(
            asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, ended));
        reply.append(chunk, got);
        if (ended)
            break;
    }
    const std::string key = "\"access_token\":\"";
    const std::size_t at = reply.find(key);
    if (at == std::string::npos)
        throw std::runtime_error("sign-in failed: " + reply.substr(0, 200));
    // Takes a fixed 64 characters; a token of another length would be cut short or carry the
    // closing quote along.
    co_return reply.substr(at + key.size(), 64);
}

// Runs detached, where an escaping exception would be dropped, so failures are caught and counted
// here. The references must stay valid until the coroutine ends. One thread runs the io_context,
// so `kept` and `failures` need no lock.
asio::awaitable<void> openStream(asio::ssl::context& tls, std::uint16_t port,
                                 const std::string& token,
                                 std::vector<std::unique_ptr<Stream>>& kept, int& failures) {
    try {
        auto stream = co_await connectTo(tls, port);
        const std::string request = "GET /api/events HTTP/1.1\r\nHost: localhost\r\n"
                                    "Accept: text/event-stream\r\nAuthorization: Bearer " +
                                    token + "\r\n\r\n";
        co_await asio::async_write(*stream, asio::buffer(request), asio::use_awaitable);
        std::string received;
        co_await readUntil(*stream, received, "event: ready");
        if (received.rfind("HTTP/1.1 200", 0) != 0)
            throw std::runtime_error(received.substr(0, received.find("\r\n")));
        // Destroying the stream would close its connection, so it is handed over to stay open for
        // the measurement.
        kept.push_back(std::move(stream));
    } catch (const std::exception& error) {
        if (failures++ == 0)
            std::fprintf(stderr, "a stream failed: %s\n", error.what());
    }
}

// Opens `count` more streams, a wave at a time; throws when one fails.
void open(asio::io_context& io, asio::ssl::context& tls, std::uint16_t port,
          const std::string& token, std::vector<std::unique_ptr<Stream>>& kept, int count) {
    int failures = 0;
    // With 120 to open, the waves are 50, 50 and 20; the inner bound trims the last one.
    for (int done = 0; done < count; done += wave) {
        for (int i = done; i < std::min(count, done + wave); ++i)
            asio::co_spawn(io, openStream(tls, port, token, kept, failures), asio::detached);
        // An io_context that ran out of work stays stopped until it is restarted. The run below
        // returns early once the wave's coroutines have ended, because kept streams have no
        // operation pending.
        io.restart();
        io.run_for(std::chrono::seconds(60));
        if (failures)
            throw std::runtime_error(std::to_string(failures) + " streams failed");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int streams = argc > 1 ? std::atoi(argv[1]) : 5000;
    try {
        // Declared first and so destroyed last: the streams go before the TLS context and the
        // io_context their sockets belong to, and the server is stopped after its clients have
        // left.
        Server server(streams);
        asio::io_context io;
        asio::ssl::context tls(asio::ssl::context::tls_client);
        // The folder was new and empty, so this authority certificate comes from the server and
        // can be loaded only after the constructor has seen it listening.
        tls.load_verify_file((server.data / "tls" / "ca.pem").string());
        tls.set_verify_mode(asio::ssl::verify_peer);

        std::string token;
        asio::co_spawn(
            io, [&]() -> asio::awaitable<void> { token = co_await signIn(tls, server.port); },
            asio::detached);
        io.run_for(std::chrono::seconds(30));
        // The detached sign-in drops its exception, so a refused login and a timeout both show up
        // as an empty token.
        if (token.empty())
            throw std::runtime_error("no token");

        std::vector<std::unique_ptr<Stream>> kept;
        open(io, tls, server.port, token, kept, warmUp);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long before = rssKib(server.pid);
        open(io, tls, server.port, token, kept, streams);
        // Idle for a moment: what the server keeps per stream, not what opening it took, and
        // what the open streams cost the processor while nothing happens.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long cpuBefore = cpuMs(server.pid);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long idleCpu = cpuMs(server.pid) - cpuBefore;
        const long after = rssKib(server.pid);
        std::printf("server processor time over 5 s idle with %d streams: %ld ms\n",
                    streams + warmUp, idleCpu);
        std::printf("streams %d, server RSS %ld KiB before, %ld KiB after\n", streams, before,
                    after);
        // Divided by the streams opened between the two readings, without the warm-up: growth from
        // 60,000 to 260,000 KiB over 5,000 streams prints 40.00.
        std::printf("RATIO live_idle_connection_kib %.2f\n",
                    static_cast<double>(after - before) / streams);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_live_idle_connections: %s\n", error.what());
        return 1;
    }
}
