#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rondevo::server {

// What a backup copied, for the operator's log.
struct BackupReport {
    bool databaseCopied = false;           // false when the data lives in PostgreSQL
    std::vector<std::string> otherEntries; // secret.key, tls, avatars, … as found
};

// Writes a consistent copy of a server's data into `destination`, which must not exist yet or
// be empty, while the server keeps running: first the SQLite database `sqliteFile` (when the
// data is kept there) through SQLite's online backup, a copy of one moment taken while writers
// go on, checked before it counts; then every other entry of the data directory (the server's
// secret, without which the database's codes and feed tokens are of no use, the TLS material,
// the avatars). The copy is readable by its owner only. Throws std::runtime_error with the
// reason when anything fails; a failed backup may leave a partial copy behind.
BackupReport backupDataDirectory(const std::filesystem::path& dataDirectory,
                                 const std::optional<std::filesystem::path>& sqliteFile,
                                 const std::filesystem::path& destination);

} // namespace rondevo::server
