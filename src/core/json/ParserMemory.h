#pragma once

#include <cstddef>

namespace rondevo::json {

// Each thread keeps its JSON parser and padded input buffer from one document to the next, so
// that a steady stream of snapshots costs no allocation. After a document far larger than
// usual that memory would stay with the thread for good; this gives back whatever exceeds
// `keepBytes` of input capacity. Call it only when no decoded element of this thread is in use.
inline constexpr std::size_t parserMemoryKept = std::size_t(4) << 20;
void releaseParserMemory(std::size_t keepBytes = parserMemoryKept);

} // namespace rondevo::json
