/*
 * Asks glibc to give free heap memory back to the system; with other C libraries it does nothing.
 */
#include "memory/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rondevo {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace rondevo
