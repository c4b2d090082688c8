/*
 * Serves map tiles from a read-only SQLite file in the MBTiles layout. The constructor checks for
 * the tiles table and picks up the image format, tile() looks up one tile by zoom, column and row,
 * and contentType() maps the format to a MIME type. The handle is opened without SQLite's own
 * locking, so tile() takes a mutex around its use of it.
 */
#include "tiles/MbTiles.h"

#include "storage/SqliteDatabase.h"

#include <sqlite3.h>

namespace rondevo::server {

MbTiles::MbTiles(const std::filesystem::path& file) {
    if (!std::filesystem::is_regular_file(file))
        throw Error("no tile file at " + file.string());
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // The message is read before the handle is closed. A null handle means SQLite could not
        // even allocate one.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("cannot open " + file.string() + ": " + message);
    }
    try {
        // Living inside the try block, the statement is finalized before the handler closes the
        // handle. An empty tiles table passes, since only a failing query throws.
        Statement check = sqliteStatement(db_, "SELECT 1 FROM tiles LIMIT 1");
        check.step();
    } catch (const DatabaseError&) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(file.string() + " is not an MBTiles file (it has no tiles table)");
    }
    try {
        Statement format = sqliteStatement(db_, "SELECT value FROM metadata WHERE name = 'format'");
        // A missing, NULL or empty format leaves format_ at its initial value.
        if (format.step() && !format.isNull(0) && !format.text(0).empty())
            format_ = format.text(0);
    } catch (const DatabaseError&) {
        // The metadata table is optional in practice: PNG, as most sets are.
    }
}

MbTiles::~MbTiles() {
    sqlite3_close(db_);
}

// Takes y counted from the north. Coordinates outside the zoom level and tiles absent from the
// file both give an empty optional; a failing prepare throws.
std::optional<std::string> MbTiles::tile(int z, long long x, long long y) {
    if (z < 0 || z > 30)
        return std::nullopt;
    // Each level has 2^z tiles per side: at z = 3 that is 8, so x and y run from 0 to 7.
    const long long n = 1LL << z;
    if (x < 0 || y < 0 || x >= n || y >= n)
        return std::nullopt;
    std::lock_guard held(mutex_);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND "
                           "tile_column = ?2 AND tile_row = ?3",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw Error(std::string("tile query failed: ") + sqlite3_errmsg(db_));
    }
    sqlite3_bind_int64(statement, 1, z);
    sqlite3_bind_int64(statement, 2, x);
    // At z = 3 a request for y = 2 reads row 8 - 1 - 2 = 5.
    sqlite3_bind_int64(statement, 3, n - 1 - y); // rows count from the south
    std::optional<std::string> data;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        // SQLite returns a null pointer for a zero-length blob, which becomes an empty string
        // rather than a missing tile. The bytes are copied here because finalizing the statement
        // frees them.
        data.emplace(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return data;
}

// Any format not named here, including "png", is reported as PNG.
std::string MbTiles::contentType() const {
    if (format_ == "jpg" || format_ == "jpeg")
        return "image/jpeg";
    if (format_ == "webp")
        return "image/webp";
    if (format_ == "pbf")
        return "application/x-protobuf";
    return "image/png";
}

} // namespace rondevo::server
