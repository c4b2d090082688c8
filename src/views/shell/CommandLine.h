#pragma once

#include <optional>

namespace rondevo {

// Answers what a terminal asks of the app before any window or display connection exists:
// --help and --version print and end the process, an unknown option is refused. Returns the
// exit code when the process has nothing more to do, and nothing when the window should open
// (no options at all, or only the sign-in address the browser hands over).
std::optional<int> answerCommandLine(int argc, char* argv[]);

} // namespace rondevo
