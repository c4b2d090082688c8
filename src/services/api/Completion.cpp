/*
 * Marks itself finished and empties waiting_ before resuming, since the coroutine may re-enter
 * finish().
 */
#include "api/Completion.h"

#include <utility>

namespace rondevo {

void Completion::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (const auto waiting = std::exchange(waiting_, {}))
        waiting.resume();
}

} // namespace rondevo
