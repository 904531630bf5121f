// kavolt --measure: the instrument without a window (no display needed), one line per
// capture buffer on standard output: the instrument's own reading, the same the window
// shows and the log writes.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace audioio {
class TAudioIO;
}
namespace instrument {
class Instrument;
}

namespace app {

// Runs the measurement the plan asks for on a QCoreApplication made from argc/argv and
// returns the exit status: 0 after the planned buffers, kExitNoSound when the input
// cannot be opened or delivers nothing.
int RunMeasure(const Plan& plan, int& argc, char** argv);

// What the runs without a window share (--measure, --sweep):
// one line to standard error, "kavolt: " first;
void Say(const std::string& text);
// text to standard output, whole and at once, so that a reader of a pipe sees every line
// as soon as it is made;
void Print(const std::string& line);
// the event loop until QCoreApplication::exit, or until the input has delivered nothing
// for 8 s (said, and kExitNoSound); the engine's streams are stopped after it.
int RunUntilExit(instrument::Instrument& engine);
// why a sound stream failed, in the locale's language.
std::string Reason(const audioio::TAudioIO& stream);

}  // namespace app
