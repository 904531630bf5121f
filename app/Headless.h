// kavolt --measure: the instrument without a window (no display needed), one line per
// capture buffer on standard output: the instrument's own reading, the same the window
// shows and the log writes.
#pragma once

#include <optional>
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
// returns the exit status: 0 after the planned buffers (or when the reader of standard
// output has gone), kExitNoSound when the input cannot be opened or delivers nothing,
// kExitOutput when standard output cannot be written, kExitSignalBase + n after signal n.
int RunMeasure(const Plan& plan, int& argc, char** argv);

// What the runs without a window share (--measure, --sweep):
// one line to standard error, "kavolt: " first;
void Say(const std::string& text);
// the event loop until QCoreApplication::exit, or until the input has delivered nothing
// for 8 s (said, and kExitNoSound); the engine's streams are stopped after it. A run whose
// first output already failed passes that status (Output.h's Print) and does not loop.
// Standard output is written with Output.h's Print, whose failure ends the run;
// signals end it through Signals.h's EndOnSignals, made right after the application.
int RunUntilExit(instrument::Instrument& engine, std::optional<int> outputEnd = {});
// what --generate asks for, set on the engine before its output starts: the sliders'
// sine, or a waveform held at the device's rate (its amplitude in the readings that of
// the sine of its RMS);
void Play(instrument::Instrument& engine, const Generate& generate);
// Starts the output for what --generate asks (nothing plays without it) and the input, each
// saying why when it cannot be opened (the run then ends with kExitNoSound).
bool StartGenerating(instrument::Instrument& engine, const std::optional<Generate>& generate);
bool StartInput(instrument::Instrument& engine);
// why a sound stream failed, in the locale's language.
std::string Reason(const audioio::TAudioIO& stream);

}  // namespace app
