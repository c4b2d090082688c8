#pragma once

#include <string_view>

namespace rondevo::server {

// Whether an If-None-Match field value names the entity tag `tag` (quoted, `"…"` or `W/"…"`),
// so that a GET or HEAD is answered 304 (RFC 9110, 13.1.2): "*" names any current reply, and a
// comma-separated list names the tag when one of its members equals it by weak comparison (the
// quoted parts equal, W/ on either side or none). A value that is not such a list names
// nothing.
bool ifNoneMatchNames(std::string_view field, std::string_view tag);

} // namespace rondevo::server
