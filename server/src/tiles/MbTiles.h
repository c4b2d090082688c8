#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace rondevo::server {

// A tile set in an MBTiles file (SQLite: a `tiles` table of zoom_level, tile_column, tile_row,
// tile_data, and a `metadata` table of name/value pairs), opened read-only. MBTiles numbers rows
// from the south (TMS); callers ask in XYZ numbering, from the north, and tile() flips the row.
class MbTiles {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Error when the file cannot be opened or holds no tiles table.
    explicit MbTiles(const std::filesystem::path& file);
    ~MbTiles();
    MbTiles(const MbTiles&) = delete;
    MbTiles& operator=(const MbTiles&) = delete;

    // The picture's bytes, or none when the set has no such tile (or the address is outside
    // the world at that zoom).
    std::optional<std::string> tile(int z, long long x, long long y);
    // "png", "jpg", "webp", … as the metadata names it; "png" when it does not.
    const std::string& format() const { return format_; }
    std::string contentType() const;

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::string format_ = "png";
};

} // namespace rondevo::server
