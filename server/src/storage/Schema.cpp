/*
 * Keeps a server from working on a database that has had more migrations applied than its own list
 * holds.
 */
#include "storage/Schema.h"

#include "storage/Database.h"

#include <string>

namespace rondevo::server {

void refuseNewerSchema(int databaseVersion) {
    const int known = static_cast<int>(schemaMigrations().size());
    // A lower version passes, since migrate() then applies the rest: with 12 steps known, 5 and 12
    // pass, 13 throws.
    if (databaseVersion > known)
        throw DatabaseError("the database is at schema step " + std::to_string(databaseVersion) +
                            ", newer than the " + std::to_string(known) +
                            " steps this rondevo-server knows: a newer version wrote it. Run "
                            "that version, or restore a backup made for this one");
}

} // namespace rondevo::server
