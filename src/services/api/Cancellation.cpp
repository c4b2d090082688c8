/*
 * Latches the flag before emitting, so directly connected slots already see isCancelled().
 */
#include "api/Cancellation.h"

namespace rondevo {

void Cancellation::cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    emit cancelled();
}

} // namespace rondevo
