/*
 * Plans a frequency sweep and turns each step's channel readings into a result line. CheckSweep
 * guards SweepFrequencies, which lays out the frequencies. For each one, MakeSweepPoint takes both
 * channels' pass values through AtCircuit, which uses SmoothingGain to undo the
 * frequency-dependent loss of the smoothing filter. The finished point then goes to the CSV or the
 * text formatter.
 */
#include "measure/Sweep.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "common/Numeric.h"

namespace measure {

namespace {

constexpr double kCaptureFrameRate = 44100;

std::string Fixed(double value, int decimals) { return kavolt::CsvNumber(value, 1, decimals); }

}  // namespace

// Reports only the first fault found; equal ends count as FromNotBelowTo.
SweepFault CheckSweep(const SweepSettings& s) {
  if (s.fromHz < kSweepMinHz || s.fromHz > kSweepMaxHz) return SweepFault::FromOutside;
  if (s.toHz < kSweepMinHz || s.toHz > kSweepMaxHz) return SweepFault::ToOutside;
  if (s.fromHz >= s.toHz) return SweepFault::FromNotBelowTo;
  if (s.points < kSweepMinPoints || s.points > kSweepMaxPoints) return SweepFault::PointsOutside;
  if (s.amplitude < kSweepMinAmplitude || s.amplitude > kSweepMaxAmplitude)
    return SweepFault::AmplitudeOutside;
  return SweepFault::None;
}

// Equal ratios between neighbours, rounded to whole hertz: 100 to 10000 Hz in 5 points gives 100,
// 316, 1000, 3162, 10000. A narrow range with many points repeats frequencies. Faulty settings
// give an empty list.
std::vector<int> SweepFrequencies(const SweepSettings& s) {
  std::vector<int> frequencies;
  if (CheckSweep(s) != SweepFault::None) return frequencies;
  const double ratio = static_cast<double>(s.toHz) / s.fromHz;
  for (int i = 0; i < s.points; ++i) {
    const double f = s.fromHz * std::pow(ratio, static_cast<double>(i) / (s.points - 1));
    frequencies.push_back(static_cast<int>(std::lround(f)));
  }
  frequencies.back() = s.toHz;  // exactly the end asked for, whatever pow rounded
  return frequencies;
}

double MillivoltsPerPeak(const ChannelRow& row, double gain) {
  return gain / (2 * static_cast<double>(row.scale));
}

// Magnitude at this frequency of the one-pole filter y += (x - y) / filterDivisor, run once per
// frame: 1 at DC, falling as the frequency rises.
double SmoothingGain(const ChannelRow& row, double frequencyHz) {
  const double a = 1.0 / row.filterDivisor;
  const double w = 2 * std::numbers::pi * frequencyHz / kCaptureFrameRate;
  return a / std::abs(1.0 - (1.0 - a) * std::polar(1.0, -w));
}

// The offset is added back before dividing by the gain, since it was subtracted from the smoothed
// value, and is then taken off the unsmoothed one.
double AtCircuit(const ChannelRow& row, double passMv, double frequencyHz) {
  const double scale = static_cast<double>(row.scale), offset = static_cast<double>(row.offset);
  const double unsmoothed = (passMv * scale + offset) / SmoothingGain(row, frequencyHz);
  return std::fabs(unsmoothed - offset) / scale;
}

SweepPoint MakeSweepPoint(int frequencyHz, const SweepInput& in) {
  const auto shown = [frequencyHz](const ChannelRow& row, const SweepChannel& channel) {
    const double value = AtCircuit(row, channel.passMv, frequencyHz);
    return channel.factor ? value * *channel.factor : value;
  };
  SweepPoint p;
  p.frequencyHz = frequencyHz;
  p.yellowMv = shown(kYellowChannel, in.yellow);
  p.blueMv = shown(kBlueChannel, in.blue);
  // Both values are in millivolts with any factor applied: 10 over 1000 gives -40 dB. Without two
  // positive values the ratio stays empty, as the logarithm needs them.
  if (p.yellowMv > 0 && p.blueMv > 0) p.ratioDb = 20 * std::log10(p.yellowMv / p.blueMv);
  p.yellowOver = in.yellow.overRange;
  p.blueOver = in.blue.overRange;
  p.calibrated = in.calibrated;
  return p;
}

std::string SweepCsvHeader() {
  return "frequency_Hz,yellow_mV,blue_V,ratio_dB,yellow_over_range,blue_over_range,calibrated\n";
}

std::string SweepCsvLine(const SweepPoint& p) {
  std::string line = std::to_string(p.frequencyHz);
  line += ',' + Fixed(p.yellowMv, 2);
  line += ',' + Fixed(p.blueMv / 1000, 3);
  line += ',' + (p.ratioDb ? Fixed(*p.ratioDb, 2) : std::string());
  line += p.yellowOver ? ",1" : ",0";
  line += p.blueOver ? ",1" : ",0";
  line += p.calibrated ? ",1\n" : ",0\n";
  return line;
}

std::string SweepTextLine(const SweepPoint& p) {
  std::string line = std::to_string(p.frequencyHz) + " Hz";
  // Right-aligns the frequency in 8 characters: "50 Hz" gets three spaces.
  line.insert(0, line.size() < 8 ? 8 - line.size() : 0, ' ');
  line += "  žlutý " + Fixed(p.yellowMv, 2) + " mV";
  line += "  modrý " + Fixed(p.blueMv / 1000, 3) + " V";
  line += "  " + (p.ratioDb ? Fixed(*p.ratioDb, 2) + " dB" : std::string("-- dB"));
  if (p.yellowOver) line += "  žlutý přebuzen";
  if (p.blueOver) line += "  modrý přebuzen";
  line += p.calibrated ? "  kalibrováno\n" : "  nekalibrováno\n";
  return line;
}

}  // namespace measure
