#include "api/Completion.h"

#include <utility>

namespace rondevo {

void Completion::end(bool cancelled) {
    if (finished_)
        return;
    finished_ = true;
    cancelled_ = cancelled;
    // The waiter may finish and destroy this object while it runs: touch nothing after.
    if (const auto waiting = std::exchange(waiting_, {}))
        waiting.resume();
}

} // namespace rondevo
