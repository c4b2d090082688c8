#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// E-mail addresses are stored, and looked up, with ASCII letters in lower case: "A@x" and
// "a@x" are one account whichever database keeps it.
inline std::string foldedEmail(std::string_view email) {
    std::string folded(email);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

} // namespace rondevo::server
