#pragma once
// The torvan program's command line: parses it and runs the chosen command.

#include "Commands.h"

namespace TorvanApp {

/// The play command, which only the program links (it needs the window backends).
using PlayFunction = int (*)(const PlayOptions& options);

/// Parses `argv` and runs its command; returns the exit code. Help is printed and gives 0. A
/// command line that does not parse is one error line and 2. An exception that escapes a
/// command is one error line and 1, never an abort. `play` may be nullptr: "play" then fails
/// with one error line.
int Main(int argc, const char* const* argv, PlayFunction play);

}  // namespace TorvanApp
