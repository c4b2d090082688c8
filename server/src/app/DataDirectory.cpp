/*
 * Keeps the data directory's files private to their owner and makes or reads back the server's
 * secret. preparePrivateDataDirectory belongs before serverSecret, which expects the directory to
 * exist, because opening a file does not create its folder.
 */
#include "app/DataDirectory.h"

#include "base/Random.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace rondevo::server {

namespace fs = std::filesystem;

void preparePrivateDataDirectory(const fs::path& directory) {
    ::umask(077);
    // The umask set above belongs to the whole process, so it also covers files created later. An
    // existing directory keeps its mode here, hence the permissions call that follows.
    fs::create_directories(directory);
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        // Must be asked first: is_directory, is_regular_file and permissions all follow links, so
        // a link's target, perhaps outside this directory, would have its mode changed.
        if (entry.is_symlink())
            continue;
        if (entry.is_directory())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::replace);
        else if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace);
    }
}

std::string serverSecret(const fs::path& directory) {
    const fs::path file = directory / "secret.key";
    constexpr std::size_t size = 32;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::string secret((std::istreambuf_iterator<char>(in)), {});
            // The length must match exactly: a newline added by an editor makes 33 bytes and is
            // refused.
            if (secret.size() != size)
                throw std::runtime_error(file.string() + " is damaged: delete it to make a new "
                                                         "one (pending e-mail codes stop working)");
            return secret;
        }
    }
    const std::string hex = randomHex(size);
    std::string secret;
    // Two hex digits make one byte, so "7f" becomes 127; the file holds raw bytes, not hex.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        secret.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    // O_EXCL: when two starts race, one key wins and the other start reads it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return serverSecret(directory);
    const bool written =
        ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + file.string());
    return secret;
}

std::filesystem::path sqliteDatabaseFile(const std::filesystem::path& directory) {
    return directory / "rondevo.db";
}

} // namespace rondevo::server
