// The command line: what a run is to do, or the one line that says what is wrong with it.
//
//   kavolt                          the window, exactly as without this parser
//   kavolt --log FILE               the window, and one line per capture buffer appended to FILE
//   kavolt --measure [--count N | --seconds S] [--csv | --text] [--generate A,F[,WAVEFORM[,rms]]]
//                    [--log FILE] [--speak yellow|blue] [--frequency]
//                                   no window: capture only, one line per buffer on standard output;
//                                   --speak says that voltmeter's reading aloud as it changes
//   kavolt --log FILE --frequency   (and with --measure) each line ends with the input's
//                                   frequencies and phase (instrument/LogLine.h)
//   kavolt --spectrum --seconds S [--points N] [--window W] [--text] [--generate ...]
//                                   no window: the averaged spectrum as CSV, the distortion
//                                   on standard error (on standard output with --text)
//   kavolt --sweep FROM,TO,POINTS [--amplitude A] [--csv | --text]
//                                   no window: a frequency-response sweep, one line per point
//   kavolt --calibrate ROW=VOLTS [--generate A,F] [--force]
//                                   no window: the calibration the dialog runs, one line out;
//                                   --force takes a factor outside the plausible span
//   kavolt --help | --version
// A bad command line starts nothing and ends with exit status 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generator/Sine.h"
#include "generator/Waveform.h"
#include "instrument/Rows.h"
#include "measure/FftAnalysis.h"
#include "measure/Sweep.h"

namespace app {

constexpr int kExitUsage = 2;    // unknown option, missing value, malformed number
constexpr int kExitNoSound = 3;  // --measure without a sound input
constexpr int kExitOutput = 4;   // standard output cannot be written (app/Output.h)
constexpr int kExitRefused = 5;  // --calibrate: the signal or the voltage given was refused
// Ended by SIGTERM, SIGINT or SIGHUP (app/Signals.h): 128 + the signal's number, as a
// shell reports a program the signal ended, after the same clean end as without it.
constexpr int kExitSignalBase = 128;

enum class Mode { Window, Measure, Sweep, Calibrate, Spectrum, Help, Version };
enum class Format { Csv, Text };

// --generate A,F: the sliders' sine at 22050 frames/s, exactly as the window plays it.
// --generate A,F,WAVEFORM[,rms], or a frequency outside the slider's 20 .. 999 Hz: a
// waveform (generator/Waveform.h) held at the output device's own rate.
struct Generate {
  int amplitude = 0;  // 0 .. 32767, the peak sample value (the amplitude slider); with rms, the RMS
  int frequency = 0;  // 20 .. 999 Hz (the frequency slider); held: 1 .. 20000 Hz
  std::optional<generator::Waveform> waveform;
  bool rms = false;
  bool Held() const {
    return waveform.has_value() || frequency < generator::kMinFrequency ||
           frequency > generator::kMaxFrequency;
  }
};

// --spectrum: the FFT's length and window; the seconds are Plan::buffers.
struct SpectrumPlan {
  int points = 16384;
  measure::SpectrumWindow window = measure::SpectrumWindow::BlackmanHarris;
};

// --calibrate ROW=VOLTS: the row (its key in the row table) and the true RMS voltage.
struct Calibrate {
  instrument::Row row = instrument::Row::Yellow;
  double volts = 0;
  bool force = false;  // --force: a factor outside the plausible span is taken, not refused
};

struct Plan {
  Mode mode = Mode::Window;
  std::string logPath;               // empty: no log file
  std::optional<long long> count;    // buffers to measure, then exit 0
  std::optional<long long> buffers;  // --seconds as capture buffers (4 per second of sound)
  Format format = Format::Csv;
  std::optional<Generate> generate;
  std::optional<instrument::Row> speak;  // --speak: the voltmeter said aloud (the talking meter)
  bool frequency = false;                // --frequency: lines end with yellow_Hz,blue_Hz,phase_deg
  measure::SweepSettings sweep;          // --sweep and --amplitude
  Calibrate calibrate;
  SpectrumPlan spectrum;
};

struct Parsed {
  std::optional<Plan> plan;  // empty when the command line is refused
  std::string error;         // one line naming what is wrong, without a newline
};

// `arguments` without the program name.
Parsed ParseCommandLine(const std::vector<std::string>& arguments);

// Czech when the locale of messages (LC_ALL, LC_MESSAGES, LANG) is Czech.
bool CzechMessages();
std::string HelpText(bool czech);
std::string VersionText();

}  // namespace app
