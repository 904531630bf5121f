// A frequency-response sweep: its settings, its points, the numbers of one point and
// their CSV line.
//
// Points lie evenly on a logarithmic axis, f_i = from * (to / from)^(i / (points - 1)),
// rounded to whole hertz (the generator's frequencies are whole). Each point is one
// capture buffer's yellow and blue readings, taken at the circuit: the meters smooth
// each channel with y += (x - y) / d at 44100 frames/s before the RMS (Channel.h), a
// low-pass of their own that is flat at 50 Hz (-0.003 dB) but takes -6.4 dB (yellow)
// and -13.3 dB (blue) off a 10 kHz sine. A point's voltages are the readings with that
// loss taken back out (AtCircuit), so that the plot shows the circuit, not the meters.
//
// ratio_dB = 20 * log10(yellow / blue) with both in volts: the circuit's output (yellow,
// left) against its input (blue, right).
//
// CSV (UTF-8, "." as the decimal point whatever the locale, as the measurement log):
//   frequency_Hz,yellow_mV,blue_V,ratio_dB,yellow_over_range,blue_over_range,calibrated
//   1000,33.41,0.047,-3.01,0,0,0
// A field that has no number (a ratio with a zero voltage) stays empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "measure/Channel.h"

namespace measure {

inline constexpr int kSweepMinHz = 20;
inline constexpr int kSweepMaxHz = 10000;  // below half the generator's 22050 frames/s
inline constexpr int kSweepMinPoints = 2;
inline constexpr int kSweepMaxPoints = 200;
inline constexpr int kSweepDefaultPoints = 20;
inline constexpr int kSweepMinAmplitude = 1;  // silence has no ratio
inline constexpr int kSweepMaxAmplitude = 32767;

struct SweepSettings {
  int fromHz = kSweepMinHz;
  int toHz = kSweepMaxHz;
  int points = kSweepDefaultPoints;
  int amplitude = 3000;  // the amplitude slider's units: the sine's peak sample value
};

// What is wrong with a sweep's settings, the first fault in the order of this list.
enum class SweepFault { None, FromOutside, ToOutside, FromNotBelowTo, PointsOutside, AmplitudeOutside };
SweepFault CheckSweep(const SweepSettings& settings);

// The points' frequencies in hertz, ascending; empty for settings CheckSweep refuses.
std::vector<int> SweepFrequencies(const SweepSettings& settings);

// The gain of a row's smoothing (Channel.h) for a sine of this frequency, 0 < g <= 1.
double SmoothingGain(const ChannelRow& row, double frequencyHz);

// A measuring pass's value (millivolts, before a calibration factor) as it would read
// without the row's smoothing at this frequency. value = |R * gain - offset| / scale, so
// R * gain = value * scale + offset is divided by the smoothing's gain before the offset
// and the scale are applied again.
double AtCircuit(const ChannelRow& row, double passMv, double frequencyHz);

// The millivolts RMS per unit of a sine's peak on a row's meter, its offset aside.
double MillivoltsPerPeak(const ChannelRow& row, double gain);

// One input row of a capture buffer's reading, as the sweep needs it.
struct SweepChannel {
  double passMv = 0;             // the measuring pass's value, before the factor
  std::optional<double> factor;  // the user's calibration factor in use, if any
  bool overRange = false;
};
struct SweepInput {
  SweepChannel yellow, blue;
  bool calibrated = false;  // some factor of the devices in use is stored
  bool live = true;         // false: the input delivered nothing
};

// One measured point.
struct SweepPoint {
  int frequencyHz = 0;
  double yellowMv = 0, blueMv = 0;  // at the circuit, calibrated where factors are stored
  std::optional<double> ratioDb;    // empty when either voltage is 0
  bool yellowOver = false, blueOver = false, calibrated = false;
};

// The point of a buffer's reading taken at `frequencyHz`.
SweepPoint MakeSweepPoint(int frequencyHz, const SweepInput& input);

std::string SweepCsvHeader();  // ends with a newline
std::string SweepCsvLine(const SweepPoint& point);
// "  1000 Hz  žlutý 33.41 mV  modrý 0.047 V  -3.01 dB" (and "přebuzen" marks), one line.
std::string SweepTextLine(const SweepPoint& point);

}  // namespace measure
