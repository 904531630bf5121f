// A frequency-response sweep: its settings, its points, how one capture buffer is measured
// at a point's frequency, and the point's CSV and text lines.
//
// Points lie evenly on a logarithmic axis, f_i = from * (to / from)^(i / (points - 1)),
// rounded to whole hertz (the generator's frequencies are whole); settings whose points
// would share a hertz are refused, with the most points that fit the band.
//
// The numbers come from the captured samples of each channel, never from a meter: the
// component at the point's frequency is fitted (measure/ToneFit.h) in the yellow channel
// (the circuit's output) and the blue one (its input, the reference), both sampled in the
// same frames, so that their ratio and phase difference are the circuit's. A component of
// peak P (sample units) is P * mvPerPeak millivolts RMS, the scale on which a row's meter
// reads a sine (Channel.h: value = R * gain / scale with R = P / 2, its offset aside), and
// the row's calibration factor multiplies that once (measure::Calibrated). Without a
// factor both channels are taken on one scale (the yellow row's, which has no offset):
// the two rows' constants differ by 0.11 dB, which belongs to the meters' arithmetic, not
// to the one converter both channels share; a factor was taken against its row's own
// meter, so it multiplies its row's own scale.
//
// ratio_dB = 20 * log10(yellow_V / blue_V); phase_deg = yellow's phase minus blue's,
// -180 .. 180.
//
// A point is valid unless one of these holds (the first that does is its fault):
//   no data            the input delivered nothing while the point waited;
//   over range         the card clipped the yellow or the blue channel in the span measured;
//   blue below floor   the reference's component is below kReferenceFloorPeak (-60 dB of
//                      full scale): its level, and so the ratio, is not known well enough;
//   wrong frequency    no buffer carried the set frequency within the wait (SweepRun.h).
// The yellow channel has no floor of its own: a deep notch is a valid, small ratio; its
// phase is given only where yellow's component reaches kOutputFloorPeak.
//
// CSV (UTF-8, "." as the decimal point whatever the locale, written by kavolt::CsvNumber
// as the measurement log): voltages in volts to 6 significant digits, so that the ratio
// recomputed from them agrees with ratio_dB (3 decimals) to 0.001 dB:
//   frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,blue_over_range,calibrated
//   1000,0.0236004,0.0333760,-3.010,-45.00,1,0,0,0
// A field that has no number (no ratio of a zero voltage, no phase) stays empty.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "measure/Channel.h"
#include "measure/ToneFit.h"

namespace measure {

inline constexpr int kSweepMinHz = 20;
inline constexpr int kSweepMaxHz = 10000;  // below half the generator's 22050 frames/s
inline constexpr int kSweepMinPoints = 2;
inline constexpr int kSweepMaxPoints = 200;
inline constexpr int kSweepDefaultPoints = 20;
inline constexpr int kSweepMinAmplitude = 1;  // silence has no ratio
inline constexpr int kSweepMaxAmplitude = 32767;
inline constexpr int kSweepMinAveraging = 1;
inline constexpr int kSweepMaxAveraging = 8;

struct SweepSettings {
  int fromHz = kSweepMinHz;
  int toHz = kSweepMaxHz;
  int points = kSweepDefaultPoints;
  int amplitude = 3000;  // the amplitude slider's units: the sine's peak sample value
  int averaging = 1;     // capture buffers measured and averaged a point, 1..kSweepMaxAveraging
};

// What is wrong with a sweep's settings, the first fault in the order of this list.
enum class SweepFault {
  None,
  FromOutside,
  ToOutside,
  FromNotBelowTo,
  PointsOutside,
  PointsCoincide,  // two points would round to the same whole hertz
  AmplitudeOutside,
  AveragingOutside
};
SweepFault CheckSweep(const SweepSettings& settings);

// The most points from `fromHz` to `toHz` (a band CheckSweep accepts) whose whole hertz all
// differ, at most kSweepMaxPoints.
int MostDistinctPoints(int fromHz, int toHz);

// The points' frequencies in hertz, ascending; empty for settings CheckSweep refuses.
std::vector<int> SweepFrequencies(const SweepSettings& settings);

// The reference's floor: the blue component's peak at -60 dB of full scale (32767).
inline constexpr double kReferenceFloorPeak = 32.767;
// The output's floor for a phase: a component of one step of the converter.
inline constexpr double kOutputFloorPeak = 1.0;
// A buffer carries the set frequency when, over the span fitted, what the fit leaves in the
// blue channel is at most kDriveResidualShare of blue's component (a sine played by the
// card itself is far purer; a span holding some of the previous frequency, or a jump of
// level or phase, is not), and what it leaves in the yellow one at most
// kOutputResidualShare of blue's component (room for a circuit's own distortion).
inline constexpr double kDriveResidualShare = 0.05;
inline constexpr double kOutputResidualShare = 0.10;
// The span fitted is the buffer's tail from the first of kFitStarts even steps at which it
// carries the set frequency: a buffer that began before the change was heard is measured
// on the part after it. The tail is at least kMinFitSeconds and kMinFitPeriods periods
// long, and long enough to tell the set frequency from the one played before it: one
// period of their difference, over which a sine of the other frequency leaves nearly all
// of itself in the residual.
inline constexpr int kFitStarts = 25;
inline constexpr double kMinFitSeconds = 0.02;
inline constexpr double kMinFitPeriods = 2;

// The millivolts RMS per unit of a sine's peak on a row's meter, its offset aside.
double MillivoltsPerPeak(const ChannelRow& row, double gain);

// How a channel's component becomes volts: mvPerPeak (see the top of this file), then the
// factor, if any.
struct SweepScale {
  double mvPerPeak = 0;
  std::optional<double> factor;
};

// One capture buffer as the sweep measures it.
struct SweepBuffer {
  std::span<const std::int32_t> samples;  // its interleaved stereo frames
  double frameRate = 44100;
  SweepScale yellow, blue;
  bool calibrated = false;  // some factor of the devices in use is stored
  bool live = true;         // false: the input delivered nothing
};

// What one buffer says at a frequency.
struct SweepLook {
  ToneFit yellow, blue;     // over the span fitted
  double yellowV = 0, blueV = 0;  // the components in volts RMS, calibrated where factors are stored
  bool carries = false;     // the span carries the set frequency (and blue is above its floor)
  bool yellowOver = false, blueOver = false;  // the card clipped the channel within the span
  int firstFrame = 0;       // where the span fitted starts
};
// `previousHz`: the frequency played before; 0 when it is not known (the whole buffer only).
SweepLook LookAt(const SweepBuffer& buffer, int frequencyHz, int previousHz);

// Why a point holds no trustworthy number.
enum class PointFault { None, NoData, BlueBelowFloor, YellowOverRange, BlueOverRange, WrongFrequency };

// One measured point.
struct SweepPoint {
  int frequencyHz = 0;
  double yellowV = 0, blueV = 0;   // RMS volts of the component at frequencyHz, at the circuit,
                                   // calibrated where factors are stored
  std::optional<double> ratioDb;   // 20 log10(yellowV / blueV); empty when not computable
  std::optional<double> phaseDeg;  // phase of yellow relative to blue, -180..180
  bool valid = false;              // false: fault says why; never plot or bridge it as a number
  PointFault fault = PointFault::None;
  bool yellowOver = false, blueOver = false, calibrated = false;
};

// The point made of the looks taken at `frequencyHz` (the buffers averaged, at least one),
// `fault` the reason it was given up waiting for (None when the looks carried it); over
// range where any look was; `last` the buffer it was made at. No looks: a point of no data.
SweepPoint MakeSweepPoint(int frequencyHz, const std::vector<SweepLook>& looks, PointFault fault,
                          const SweepBuffer& last);

// The fault's words in the text line ("modrý pod prahem"); empty for None.
std::string FaultText(PointFault fault);

std::string SweepCsvHeader();  // ends with a newline
std::string SweepCsvLine(const SweepPoint& point);
// "  1000 Hz  žlutý 0.0236004 V  modrý 0.0333760 V  -3.010 dB  -45.00°  platný  nekalibrováno",
// the CSV's numbers in words, one line.
std::string SweepTextLine(const SweepPoint& point);

}  // namespace measure
