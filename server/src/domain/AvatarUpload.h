#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// The bytes of the part named "file" of a multipart/form-data body. Throws HttpError 400 when
// the content type names no boundary or the body holds no such part.
std::string_view formFile(std::string_view contentType, std::string_view body);

// True when the bytes are a JPEG as far as its markers go: a start-of-image marker, well-formed
// marker segments, entropy-coded data after each start-of-scan, and an end-of-image marker as
// the last thing in the file.
bool isJpeg(std::string_view bytes);

// The picture decoded and encoded again, with nothing of the file but its pixels: no Exif
// (position, camera, time), no comments, no other application segments. An Exif orientation
// is applied to the pixels, so the picture still shows the right way up; pictures over 1024
// pixels on a side come back smaller. None when it does not decode, is over 16384 pixels on a
// side, or would cost the decoder too much (memory, progressive scans).
std::optional<std::string> withoutMetadata(std::string_view jpeg);

// Whether a JPEG holds anything before its first scan beyond its JFIF header, tables and
// frame: application segments (Exif, XMP, ICC, maker data) or comments.
bool carriesMetadata(std::string_view jpeg);

// Avatar files are named by the server: 32 lower-case hex digits and ".jpg". Anything else in
// a request path is no avatar (and never a path outside the avatars folder).
bool isAvatarFileName(std::string_view name);

} // namespace rondevo::server
