/*
 * Decodes unpadded base64url text into raw bytes with libsodium, or returns nothing when the text
 * is not entirely valid.
 */
#include "auth/Base64Url.h"

#include <sodium.h>

namespace rondevo::server {

std::optional<std::string> decodeBase64Url(std::string_view text) {
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and may still report
    // success, so end must be compared with the end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

} // namespace rondevo::server
