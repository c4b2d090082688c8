#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// The languages the server answers its messages in. English is the language the messages are
// written in and the fallback for any other.
enum class Language { English, Vietnamese };

// The language an Accept-Language header (RFC 9110) asks for: the supported one with the
// highest weight ("vi", "vi-VN" and "en-US" count as their primary language; "*" counts as
// English), the earlier one on equal weights, and English when the header names none of them.
Language preferredLanguage(std::optional<std::string_view> acceptLanguage);

// The message in the language, or none when the catalogue has no translation of it (then the
// English message is shown as it is). A message with details after a known lead ("Invalid
// request body: …") has its lead translated and keeps the details.
std::optional<std::string> translateMessage(std::string_view english, Language language);

} // namespace rondevo::server
