#pragma once

#include <QCoroTask>

namespace rondevo {

// Hides the on-screen keyboard before a screen starts a request, so the keyboard never covers
// the busy state. Completes at once when no on-screen keyboard shows (the field then keeps its
// focus); otherwise when the keyboard has gone, and never later than a second.
namespace Keyboard {

QCoro::Task<> dismiss();

} // namespace Keyboard
} // namespace rondevo
