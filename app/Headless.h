// kavolt --measure: the instrument without a window (no display needed), one line per
// capture buffer on standard output: the instrument's own reading, the same the window
// shows and the log writes.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the measurement the plan asks for on a QCoreApplication made from argc/argv and
// returns the exit status: 0 after the planned buffers (or when the reader of standard
// output has gone), kExitNoSound when the input cannot be opened or delivers nothing,
// kExitOutput when standard output cannot be written, kExitSignalBase + n after signal n.
int RunMeasure(const Plan& plan, int& argc, char** argv);

}  // namespace app
