// kavolt --sweep FROM,TO,POINTS: the frequency-response sweep without a window, one line
// per point on standard output as soon as it is measured.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the sweep the plan asks for on a QCoreApplication made from argc/argv; the exit
// status is --measure's: 0 after the last point, kExitNoSound when the sound cannot be
// opened or the input delivers nothing.
int RunSweep(const Plan& plan, int& argc, char** argv);

}  // namespace app
