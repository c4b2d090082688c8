#pragma once

#include <QByteArray>

#include <functional>

namespace rondevo {

// Fills every byte of its argument with random bytes; false when the source failed, in which
// case the contents mean nothing.
using RandomSource = std::function<bool(QByteArray& bytes)>;

// The operating system's cryptographically secure generator.
RandomSource systemRandomSource();

} // namespace rondevo
