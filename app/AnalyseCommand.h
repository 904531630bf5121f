// kavolt --spectrum --seconds S: the spectrum analysis (measure/FftAnalysis.h) of both input
// channels without a window. Blocks of the FFT's length, half overlapping, from the
// capture buffers of S seconds (after the first second when --generate plays: the tone
// reaches the input late), averaged all alike. Standard output gets the CSV
//   frequency_Hz,yellow_dBV,blue_dBV
// one line per bin, 0 Hz .. half the rate (the levels as a sine centred on the bin reads,
// under each row's factor where one is stored; an empty field where a bin is exactly 0),
// and standard error the settings' line and each channel's peak and distortion; with
// --text the latter go to standard output, and no CSV.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Returns the exit status as RunMeasure.
int RunSpectrum(const Plan& plan, int& argc, char** argv);

}  // namespace app
