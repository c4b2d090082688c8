#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace rondevo {

// Hands memory that the process has freed but the allocator still holds back to the system.
// The allocator keeps freed blocks for reuse, which after one huge snapshot would leave the app
// hundreds of MB larger for the rest of its life. Costs a walk of the heap: call it after
// letting go of something large, not routinely.
void returnFreedMemory();

// Frees a large value on a worker thread, then returns the memory to the system: tearing down
// a hundred thousand records takes as long as building them, and must not hold up the caller.
template <class T>
void dropOffThread(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    auto done = QtConcurrent::run([held = std::move(held)]() mutable {
        held.reset();
        returnFreedMemory();
    });
    Q_UNUSED(done);
}

} // namespace rondevo
