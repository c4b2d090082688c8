#pragma once

#include <filesystem>
#include <string>

namespace rondevo::server {

// Makes the data directory private to the server's user before anything goes into it: new
// files are created readable by the owner only (umask 077), the directory is 700, and whatever
// an earlier version left there with wider permissions is narrowed to 700 for folders and 600
// for files. The database, its journal, the mail outbox and the avatars hold personal data.
void preparePrivateDataDirectory(const std::filesystem::path& directory);

// The SQLite database of a data directory (unless the data is in PostgreSQL).
std::filesystem::path sqliteDatabaseFile(const std::filesystem::path& directory);

// The server's own secret (32 random bytes, in `<directory>/secret.key`, made on first use):
// the key of the hashes that stand for e-mail codes, so that a copy of the database alone does
// not give the codes away.
std::string serverSecret(const std::filesystem::path& directory);

} // namespace rondevo::server
