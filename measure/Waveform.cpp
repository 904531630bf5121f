#include "measure/Waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/ToneFit.h"
#include "measure/Trigger.h"

namespace measure {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The component at `hz` of the frames [first, first + count): the frequency response's fit
// (ToneFit.h), its phase at the span's first frame.
ToneFit Component(const Trace& trace, std::size_t first, std::size_t count, double hz) {
  const Trace part = trace.Part(first, count);
  return FitTone(part.samples, part.stride, part.channel, part.frameRate, hz);
}

double Wrapped(double radians) { return std::remainder(radians, kTwoPi); }

// Frames in `periods` periods of `hz`.
std::size_t Frames(const Trace& trace, double hz, double periods) {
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
  return sign * std::max({fc, fd, sign * trace.Volts(i)});
}

// The lowest and the highest sample of frames [first, end), where they are.
struct Extremes {
  std::size_t lo = 0, hi = 0;
};
Extremes FindExtremes(const Trace& trace, std::size_t first, std::size_t end) {
  Extremes e{first, first};
  for (std::size_t k = first; k < end; ++k) {
    const double v = trace.Volts(k);
    if (v < trace.Volts(e.lo)) e.lo = k;
    if (v > trace.Volts(e.hi)) e.hi = k;
  }
  return e;
}

// The samples near the ends have no band-limited waveform around them (Trace.h): the
// peaks are looked for between them, and the end samples count as they are.
double PeakToPeak(const Trace& trace) {
  const std::size_t frames = trace.Frames();
  if (frames == 0) return 0;
  const Extremes all = FindExtremes(trace, 0, frames);
  const double hi = trace.Volts(all.hi), lo = trace.Volts(all.lo);
  const std::size_t edge = kInterpolationTaps;
  if (frames <= 2 * edge) return hi - lo;
  const Extremes inner = FindExtremes(trace, edge, frames - edge);
  return std::max(hi, Extreme(trace, inner.hi, 1)) - std::min(lo, Extreme(trace, inner.lo, -1));
}

// The first estimate: rising crossings of the middle level, regular ones only.
std::optional<double> CrossingFrequency(const Trace& trace) {
  const std::size_t frames = trace.Frames();
  if (frames == 0) return {};
  const Extremes e = FindExtremes(trace, 0, frames);
  const double hi = trace.Volts(e.hi), lo = trace.Volts(e.lo), vpp = hi - lo;
  if (!(vpp > 0) || vpp < kMinCounts * trace.voltsPerCount) return {};
  const TriggerSettings middle{(hi + lo) / 2, Slope::Rising, vpp / 10};
  const std::vector<double> t = Crossings(trace, middle, false);
  if (t.size() < 2) return {};
  const double period = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
  // A waveform with edges faster than the samples (a square wave) crosses between two
  // samples wherever it likes: its crossings may stray by a sample's time.
  const double spread = std::max(kMaxPeriodSpread * period, 1.0);
  for (std::size_t i = 1; i < t.size(); ++i)
    if (std::fabs(t[i] - t[i - 1] - period) > spread) return {};
  return trace.frameRate / period;
}

}  // namespace

std::optional<double> MeasureFrequency(const Trace& trace) {
  const std::optional<double> coarse = CrossingFrequency(trace);
  if (!coarse) return {};
  double hz = *coarse;
  const double frames = static_cast<double>(trace.Frames());
  for (int step = 0; step < 4; ++step) {
    // The fundamental's phase over the first and over the last half of the whole periods:
    // at hz it advances by 2 pi hz / rate a frame, at the true f by 2 pi f / rate.
    const double periods = std::floor(frames * hz / trace.frameRate);
    const double half = std::floor(periods / 2);
    if (half < 1) break;
    const std::size_t count = Frames(trace, hz, half);
    const std::size_t second = Frames(trace, hz, periods - half);
    const ToneFit a = Component(trace, 0, count, hz);
    const ToneFit b = Component(trace, second, count, hz);
    if (a.frames == 0 || b.frames == 0) break;
    const double w = kTwoPi * hz / trace.frameRate, distance = static_cast<double>(second);
    const double change = Wrapped(b.phaseRad - a.phaseRad - w * distance) / distance;
    hz += change * trace.frameRate / kTwoPi;
    if (std::fabs(change) * distance < 1e-9) break;
  }
  return hz;
}

ChannelMeasures MeasureWaveform(const Trace& trace) {
  ChannelMeasures m;
  const std::size_t frames = trace.Frames();
  if (frames == 0) return m;
  m.vpp = PeakToPeak(trace);
  m.frequencyHz = MeasureFrequency(trace);
  if (m.frequencyHz) m.periodS = 1 / *m.frequencyHz;
  std::size_t count = frames;
  if (m.frequencyHz) {
    const double periods = std::floor(static_cast<double>(frames) * *m.frequencyHz / trace.frameRate);
    count = std::clamp<std::size_t>(Frames(trace, *m.frequencyHz, periods), 1, frames);
  }
  double sum = 0, squares = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double v = trace.Volts(k);
    sum += v;
    squares += v * v;
  }
  m.mean = sum / static_cast<double>(count);
  m.rms = std::sqrt(squares / static_cast<double>(count));
  return m;
}

PhaseMeasures MeasurePhase(const Trace& yellow, const Trace& blue, double frequencyHz) {
  PhaseMeasures p;
  const std::size_t frames = std::min(yellow.Frames(), blue.Frames());
  const ToneFit y = Component(yellow, 0, frames, frequencyHz);
  const ToneFit b = Component(blue, 0, frames, frequencyHz);
  if (y.frames == 0 || b.frames == 0) return p;
  double degrees = Wrapped(y.phaseRad - b.phaseRad) * 180 / std::numbers::pi;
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
