/*
 * Hands out a generator that fills arrays through OpenSSL's RAND_bytes, whose int length makes
 * larger arrays fail untouched.
 */
#include "social/RandomSource.h"

#include <limits>
#include <openssl/rand.h>

namespace rondevo {

RandomSource systemRandomSource() {
    return [](QByteArray& bytes) {
        if (bytes.size() > std::numeric_limits<int>::max())
            return false;
        return RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) == 1;
    };
}

} // namespace rondevo
