#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// The form an e-mail address is stored and compared in: surrounding white space removed, ASCII
// letters in lower case, the whole in Unicode NFC, and the domain as IDNA gives it to DNS
// (case folded, Unicode labels as "xn--" A-labels). So " Ana@Example.COM ", a decomposed "é"
// and "bücher.de" against "xn--bcher-kva.de" each name one account, not two look-alikes.
// Text that is no well-formed UTF-8, or whose domain IDNA refuses, comes back trimmed and
// folded only, for isPlausibleEmail to refuse.
std::string normalizeEmail(std::string_view email);
// A plausible address: one '@' with text on both sides, an ASCII domain with a dot, at most
// 254 bytes, and no control, format, bidirectional, separator or invisible character (no
// zero-width space, U+0085, U+2028, override or isolate), in NFC, whose local part does not mix
// scripts as look-alikes do (ICU's moderately restrictive level: a Cyrillic "а" among Latin
// letters is refused, an all-Cyrillic or Vietnamese name is not). Whether it exists only a code
// sent to it can tell.
bool isPlausibleEmail(std::string_view normalized);
// The form addresses were stored in before they were normalised as above (trimmed, ASCII
// lower case), under which an account made then may still be found.
std::string legacyFoldedEmail(std::string_view email);

} // namespace rondevo::server
