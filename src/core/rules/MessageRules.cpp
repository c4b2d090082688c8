/*
 * Tests a message's author, state, type and age in turn, and separately builds a one-line quote in
 * a single pass over UTF-8 bytes.
 */
#include "rules/MessageRules.h"

#include "time/DateTools.h"

namespace rondevo {

MessageRefusal messageChangeRefusal(const SquadMessage& message, std::string_view userId,
                                    Instant now) {
    if (message.userId != userId)
        return MessageRefusal::NotAuthor;
    if (message.isDeleted())
        return MessageRefusal::Deleted;
    if (message.type != "text" || message.bill)
        return MessageRefusal::NotText;
    const std::optional<Instant> sent = DateTools::isoDate(message.timestamp);
    // An age of exactly 15 minutes still passes.
    if (!sent || now - *sent > messageChangeWindow)
        return MessageRefusal::TooLate;
    return MessageRefusal::None;
}

std::string quoteExcerpt(std::string_view content) {
    std::string excerpt;
    std::size_t codePoints = 0;
    for (std::size_t at = 0; at < content.size();) {
        const auto lead = static_cast<unsigned char>(content[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Tested before appending, so a text of exactly 80 code points ends the loop without an
        // ellipsis.
        if (codePoints == quoteCodePoints) {
            excerpt += "…";
            break;
        }
        if (lead == '\n' || lead == '\r' || lead == '\t') {
            // A run of breaks leaves one blank and leading ones leave none, yet each still counts:
            // "a\n\nb" gives "a b" but uses four code points.
            if (!excerpt.empty() && excerpt.back() != ' ')
                excerpt += ' ';
        } else {
            excerpt.append(content.substr(at, length));
        }
        ++codePoints;
        at += length;
    }
    while (!excerpt.empty() && excerpt.back() == ' ')
        excerpt.pop_back();
    return excerpt;
}

} // namespace rondevo
