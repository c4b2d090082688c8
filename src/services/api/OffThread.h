#pragma once

#include "api/Cancellation.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class QThreadPool;

namespace rondevo {

// Runs `work` on a worker thread of `pool` (the shared one when null) and resumes the caller on
// its own thread when it is done. When either cancellation fires first the caller resumes at
// once with CancelledError; the work still runs to its end on the worker, so it must only touch
// what it owns (capture by value or shared pointer).
QCoro::Task<> runOffThread(std::function<void()> work, QPointer<Cancellation> cancellation,
                           QPointer<Cancellation> shutdown, QThreadPool* pool = nullptr);

} // namespace rondevo
