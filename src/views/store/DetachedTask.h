#pragma once

#include "store/AppState.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace rondevo {

// Starts an operation that nobody awaits, as a button or a screen's appearance does. It runs
// to its end even when the screen closes. A failure other than a cancellation is shown in the
// store's one error alert; `finally` runs in every case (to clear a screen's busy flag).
void runDetached(QPointer<AppState> store, QCoro::Task<> task, std::function<void()> finally = {});

} // namespace rondevo
