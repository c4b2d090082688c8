#pragma once

#include <QString>

namespace rondevo {

// Whether an e-mail address is worth sending to the server: the trimmed address is at most 254
// UTF-8 bytes, its local part at most 64 bytes without a leading, trailing or doubled dot, and
// the whole matches a conservative address pattern, case-insensitively.
bool validEmail(const QString& email);

// The byte rule of new passwords: 8 to 72 UTF-8 bytes, untrimmed.
bool validNewPassword(const QString& password);

} // namespace rondevo
