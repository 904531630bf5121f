#include "measure/Waveform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "measure/Trigger.h"

namespace measure {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The component at `hz` of samples [start, start + count): amplitude (volts) and phase
// (radians) of A cos(2 pi hz k / rate + phase), k counted from the trace's first sample,
// so that windows at different places give the same phase for the same sine.
struct Component {
  double amplitude = 0;
  double phase = 0;
};
Component FrequencyComponent(const Trace& trace, std::size_t start, std::size_t count, double hz) {
  const std::vector<double>& v = trace.volts;
  count = std::min(count, v.size() > start ? v.size() - start : 0);
  if (count == 0) return {};
  double mean = 0;
  for (std::size_t k = start; k < start + count; ++k) mean += v[k];
  mean /= static_cast<double>(count);
  const double w = kTwoPi * hz / trace.frameRate;
  const std::complex<double> step = std::polar(1.0, -w);
  std::complex<double> turn = std::polar(1.0, -w * std::fmod(static_cast<double>(start), trace.frameRate / hz));
  std::complex<double> sum = 0;
  for (std::size_t k = 0; k < count; ++k) {
    sum += (v[start + k] - mean) * turn;
    turn *= step;
    if ((k & 1023) == 1023) turn /= std::abs(turn);
  }
  return {2 * std::abs(sum) / static_cast<double>(count), std::arg(sum)};
}

double Wrapped(double radians) { return std::remainder(radians, kTwoPi); }

// Samples in the largest whole number of periods of `hz` from the trace's start.
std::size_t WholePeriods(const Trace& trace, double hz, double periods) {
  return static_cast<std::size_t>(std::llround(periods * trace.frameRate / hz));
}

// The band-limited waveform's highest point within a sample of sample i (sign 1) or its
// lowest (sign -1): a golden-section search, the peak being the one maximum there.
double Extreme(const Trace& trace, std::size_t i, double sign) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = static_cast<double>(i) - 1, b = static_cast<double>(i) + 1;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double fc = sign * ValueAt(trace, c), fd = sign * ValueAt(trace, d);
  for (int step = 0; step < 40; ++step) {
    if (fc > fd) {
      b = d, d = c, fd = fc;
      c = b - ratio * (b - a), fc = sign * ValueAt(trace, c);
    } else {
      a = c, c = d, fc = fd;
      d = a + ratio * (b - a), fd = sign * ValueAt(trace, d);
    }
  }
  return sign * std::max({fc, fd, sign * trace.volts[i]});
}

// The samples near the ends have no band-limited waveform around them (Trace.h): the
// peaks are looked for between them, and the end samples count as they are.
double PeakToPeak(const Trace& trace) {
  const std::vector<double>& v = trace.volts;
  if (v.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const std::size_t edge = kInterpolationTaps;
  if (v.size() <= 2 * edge) return *hi - *lo;
  const auto [innerLo, innerHi] = std::minmax_element(v.begin() + edge, v.end() - edge);
  const auto at = [&](auto it) { return static_cast<std::size_t>(it - v.begin()); };
  return std::max(*hi, Extreme(trace, at(innerHi), 1)) - std::min(*lo, Extreme(trace, at(innerLo), -1));
}

// The first estimate: rising crossings of the middle level, regular ones only.
std::optional<double> CrossingFrequency(const Trace& trace) {
  if (trace.volts.empty()) return {};
  const auto [lo, hi] = std::minmax_element(trace.volts.begin(), trace.volts.end());
  const double vpp = *hi - *lo;
  if (!(vpp > 0) || vpp < kMinCounts * trace.voltsPerCount) return {};
  const TriggerSettings middle{(*hi + *lo) / 2, Slope::Rising, vpp / 10};
  const std::vector<double> t = Crossings(trace, middle, false);
  if (t.size() < 2) return {};
  const double period = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
  for (std::size_t i = 1; i < t.size(); ++i)
    if (std::fabs(t[i] - t[i - 1] - period) > kMaxPeriodSpread * period) return {};
  return trace.frameRate / period;
}

}  // namespace

std::optional<double> MeasureFrequency(const Trace& trace) {
  const std::optional<double> coarse = CrossingFrequency(trace);
  if (!coarse) return {};
  double hz = *coarse;
  const double n = static_cast<double>(trace.volts.size());
  for (int step = 0; step < 4; ++step) {
    const double periods = std::floor(n * hz / trace.frameRate);
    const double half = std::floor(periods / 2);
    if (half < 1) break;
    const std::size_t count = WholePeriods(trace, hz, half);
    const std::size_t second = WholePeriods(trace, hz, periods - half);
    const Component a = FrequencyComponent(trace, 0, count, hz);
    const Component b = FrequencyComponent(trace, second, count, hz);
    // The phase at `hz` moves by 2 pi (f - hz) / rate per sample.
    const double change = Wrapped(b.phase - a.phase) / static_cast<double>(second);
    hz += change * trace.frameRate / kTwoPi;
    if (std::fabs(change) * static_cast<double>(second) < 1e-9) break;
  }
  return hz;
}

ChannelMeasures MeasureWaveform(const Trace& trace) {
  ChannelMeasures m;
  if (trace.volts.empty()) return m;
  m.vpp = PeakToPeak(trace);
  m.frequencyHz = MeasureFrequency(trace);
  if (m.frequencyHz) m.periodS = 1 / *m.frequencyHz;
  std::size_t count = trace.volts.size();
  if (m.frequencyHz) {
    const double periods = std::floor(static_cast<double>(count) * *m.frequencyHz / trace.frameRate);
    count = std::min(count, WholePeriods(trace, *m.frequencyHz, periods));
  }
  double sum = 0, squares = 0;
  for (std::size_t k = 0; k < count; ++k) {
    sum += trace.volts[k];
    squares += trace.volts[k] * trace.volts[k];
  }
  m.mean = sum / static_cast<double>(count);
  m.rms = std::sqrt(squares / static_cast<double>(count));
  return m;
}

PhaseMeasures MeasurePhase(const Trace& yellow, const Trace& blue, double frequencyHz) {
  PhaseMeasures p;
  const std::size_t n = std::min(yellow.volts.size(), blue.volts.size());
  if (n == 0 || !(frequencyHz > 0)) return p;
  const double periods = std::floor(static_cast<double>(n) * frequencyHz / blue.frameRate);
  if (periods < 1) return p;
  const std::size_t count = std::min(n, WholePeriods(blue, frequencyHz, periods));
  const Component y = FrequencyComponent(yellow, 0, count, frequencyHz);
  const Component b = FrequencyComponent(blue, 0, count, frequencyHz);
  double degrees = Wrapped(y.phase - b.phase) * 180 / std::numbers::pi;
  if (degrees <= -180) degrees += 360;
  p.degrees = degrees;
  p.seconds = degrees / (360 * frequencyHz);
  return p;
}

ScopeMeasures MeasureScope(const Trace& yellow, const Trace& blue) {
  ScopeMeasures s{MeasureWaveform(yellow), MeasureWaveform(blue), {}};
  if (s.yellow.frequencyHz && s.blue.frequencyHz &&
      std::fabs(*s.yellow.frequencyHz - *s.blue.frequencyHz) <= kMaxFrequencyMismatch * *s.blue.frequencyHz)
    s.phase = MeasurePhase(yellow, blue, *s.blue.frequencyHz);
  return s;
}

}  // namespace measure
