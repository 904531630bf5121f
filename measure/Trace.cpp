#include "measure/Trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "measure/Calibration.h"
#include "measure/FftAnalysis.h"
#include "measure/Sweep.h"

namespace measure {

double VoltsPerCount(const ChannelRow& row, double gain, const std::optional<double>& factor) {
  return VoltsPerCount(MillivoltsPerPeak(row, gain), factor);  // the spectrum's rule (FftAnalysis.h)
}

Trace Trace::Part(std::size_t first, std::size_t count) const {
  Trace part = *this;
  const std::size_t frames = Frames();
  first = std::min(first, frames);
  count = std::min(count, frames - first);
  const auto s = static_cast<std::size_t>(stride);
  part.samples = count == 0
                     ? std::span<const std::int32_t>()
                     : samples.subspan(first * s, (count - 1) * s + static_cast<std::size_t>(channel) + 1);
  return part;
}

namespace {

// The Kaiser window (beta 8) over -kInterpolationTaps .. kInterpolationTaps, tabulated
// finely enough that the line between two entries is the window to 1e-7.
constexpr int kWindowSteps = 4096;
constexpr double kBeta = 8;
const std::array<double, kWindowSteps + 2>& WindowTable() {
  static const std::array<double, kWindowSteps + 2> table = [] {
    std::array<double, kWindowSteps + 2> t{};
    const double norm = std::cyl_bessel_i(0.0, kBeta);
    for (int i = 0; i <= kWindowSteps; ++i) {
      const double x = static_cast<double>(i) / kWindowSteps;  // |t| / taps
      t[static_cast<std::size_t>(i)] = std::cyl_bessel_i(0.0, kBeta * std::sqrt(1 - x * x)) / norm;
    }
    t[kWindowSteps + 1] = 0;
    return t;
  }();
  return table;
}

double Window(double distance) {
  const double x = std::fabs(distance) / kInterpolationTaps * kWindowSteps;
  if (x >= kWindowSteps) return 0;
  const auto i = static_cast<std::size_t>(x);
  const double f = x - static_cast<double>(i);
  const auto& t = WindowTable();
  return t[i] + (t[i + 1] - t[i]) * f;
}

// The taps' weights at a fraction f (0 < f < 1) of a sample: the windowed sinc of each
// tap's distance. sin(pi (f - j)) = (-1)^j sin(pi f): one sine for all taps.
void Weights(double f, double (&w)[2 * kInterpolationTaps]) {
  const double s = std::sin(std::numbers::pi * f) / std::numbers::pi;
  for (int j = -kInterpolationTaps + 1; j <= kInterpolationTaps; ++j) {
    const double d = f - j;  // position - (i + j)
    const double sign = (j & 1) ? -1.0 : 1.0;
    w[j + kInterpolationTaps - 1] = sign * s / d * Window(d);
  }
}

}  // namespace

double ValueAt(const Trace& trace, double position) {
  const std::size_t frames = trace.Frames();
  if (frames == 0) return 0;
  const double last = static_cast<double>(frames - 1);
  if (!(position > 0)) return trace.Volts(0);
  if (position >= last) return trace.Volts(frames - 1);
  const auto i = static_cast<std::size_t>(position);
  const double f = position - static_cast<double>(i);
  if (f == 0) return trace.Volts(i);
  if (i < kInterpolationTaps - 1 || i + kInterpolationTaps >= frames)
    return trace.Volts(i) + (trace.Volts(i + 1) - trace.Volts(i)) * f;
  double w[2 * kInterpolationTaps];
  Weights(f, w);
  double sum = 0;
  for (int j = -kInterpolationTaps + 1; j <= kInterpolationTaps; ++j)
    sum += trace.Volts(static_cast<std::size_t>(static_cast<long>(i) + j)) * w[j + kInterpolationTaps - 1];
  return sum;
}

void Upsample(const Trace& trace, std::size_t first, std::size_t last, int perSample,
              std::vector<double>& out) {
  out.clear();
  const std::size_t frames = trace.Frames();
  if (frames == 0 || last < first || perSample < 1 || perSample > 64) return;
  double weights[64][2 * kInterpolationTaps];
  for (int k = 1; k < perSample; ++k) Weights(static_cast<double>(k) / perSample, weights[k]);
  out.reserve((last - first) * static_cast<std::size_t>(perSample) + 1);
  // The samples the taps reach, in volts once and side by side: each point's sum then runs
  // over plain doubles (ValueAt's products), not over counts converted and scaled again by
  // every one of the 48 taps.
  constexpr std::size_t kTaps = kInterpolationTaps;
  static_assert(2 * kTaps % 4 == 0);
  const std::size_t from = first >= kTaps - 1 ? first - (kTaps - 1) : 0;
  const std::size_t to = std::min(frames, last + kTaps + 1);
  std::vector<double> volts(to > from ? to - from : 0);
  for (std::size_t n = from; n < to; ++n) volts[n - from] = trace.Volts(n);
  for (std::size_t i = first; i <= last; ++i) {
    out.push_back(i < frames ? trace.Volts(i) : trace.Volts(frames - 1));
    if (i == last) break;
    const bool inside = i + 1 >= kTaps && i + kTaps < frames;
    for (int k = 1; k < perSample; ++k) {
      if (!inside) {
        out.push_back(ValueAt(trace, static_cast<double>(i) + static_cast<double>(k) / perSample));
        continue;
      }
      // Four sums side by side: one chain of 48 additions waits on each; these overlap.
      double sum[4] = {};
      const double* w = weights[k];
      const double* x = volts.data() + (i - (kTaps - 1) - from);
      for (std::size_t t = 0; t < 2 * kTaps; t += 4)
        for (std::size_t u = 0; u < 4; ++u) sum[u] += x[t + u] * w[t + u];
      out.push_back((sum[0] + sum[1]) + (sum[2] + sum[3]));
    }
  }
}

}  // namespace measure
