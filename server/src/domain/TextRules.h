#pragma once

#include <cstddef>
#include <string_view>

namespace rondevo::server {

// Whether a text may span lines: only free text (descriptions, messages) may; names, titles,
// labels and addresses are one line.
enum class Lines { One, Several };

// Checks user-typed text: it must hold something besides blanks, stay within `maxBytes`, and
// hold no control characters (C0 and C1, DEL), except line breaks and tabs where Lines::Several
// allows them. Throws HttpError 400 naming the field ("Title is required", "Title is too long",
// "Title must not contain control characters").
void requireText(std::string_view text, std::string_view field, std::size_t maxBytes,
                 Lines lines = Lines::One);
// The same for a text that may be empty.
void requireOptionalText(std::string_view text, std::string_view field, std::size_t maxBytes,
                         Lines lines = Lines::One);

// True for an absolute https URL with a host and no blanks or control characters: the only
// picture links a squad accepts, so that every client can show them without mixed content.
bool isHttpsLink(std::string_view text);

// Latitude within ±90° and longitude within ±180° (HttpError 400 otherwise).
void requireCoordinate(double lat, double lng);

} // namespace rondevo::server
