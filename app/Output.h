// Standard output: the text of --help and --version and the lines of --measure.
//
// A line goes to the system whole (one write, repeated only for what a short write
// left). A reader that has gone (a closed pipe, `kavolt --measure | head -1`) ends the
// run quietly with status 0; any other error (a full disk, an I/O error, a closed
// standard output) is said once on standard error and ends it with kExitOutput.
#pragma once

#include <optional>
#include <string_view>

#include "app/CommandLine.h"

namespace app {

// At the very start, before anything opens a file: a closed standard output gets a
// placeholder, so that no file or socket opened later takes its number and receives
// the readings; its writes then fail as on a closed one (EBADF). A broken pipe becomes
// an error of the write (EPIPE) instead of a signal that kills the program.
void GuardStandardOutput();

// Writes `text`. Empty while standard output takes it; otherwise the exit status the
// program is to end with (above). After the first failure nothing more is written or said.
std::optional<int> Print(std::string_view text);

}  // namespace app
