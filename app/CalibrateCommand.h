// kavolt --calibrate ROW=VOLTS: the instrument's calibration of one row (the one the
// dialog runs, instrument/Calibration.h) without a window, for a lab that calibrates its
// machines by script. An input row is calibrated on the first buffers its input delivers;
// the source, once its output plays, against the set voltage of --generate's amplitude
// (without it, the window's start: 3000 at 50 Hz). Standard output gets one line,
// "ROW FACTOR DEVICE" ("yellow 1.023456 alsa_input.pci-0000_00_1b.0.analog-stereo");
// a refusal is said on standard error.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Returns the exit status: 0 calibrated (the factor stored for the device), kExitRefused
// when the signal or the voltage given is refused, kExitNoSound when a stream cannot be
// opened or delivers nothing, kExitOutput, kExitSignalBase + n as for --measure.
int RunCalibrate(const Plan& plan, int& argc, char** argv);

}  // namespace app
