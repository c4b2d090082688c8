#pragma once

#include <cstddef>
#include <string_view>

namespace rondevo::server {

// Checks user-typed text: it must hold something besides blanks and stay within `maxBytes`.
// Throws HttpError 400 naming the field ("Title is required", "Title is too long").
void requireText(std::string_view text, std::string_view field, std::size_t maxBytes);

// True for an absolute https URL with a host and no blanks or control characters: the only
// picture links a squad accepts, so that every client can show them without mixed content.
bool isHttpsLink(std::string_view text);

// Latitude within ±90° and longitude within ±180° (HttpError 400 otherwise).
void requireCoordinate(double lat, double lng);

} // namespace rondevo::server
