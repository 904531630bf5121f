#include "measure/Trace.h"

#include <array>
#include <cmath>
#include <numbers>

#include "measure/Calibration.h"

namespace measure {

double VoltsPerCount(const ChannelRow& row, double gain, const std::optional<double>& factor) {
  const long double millivolts = gain / (row.scale * std::numbers::sqrt2_v<long double>);
  return Calibrated(static_cast<double>(millivolts / 1000), factor);
}

namespace {

template <typename Sample>
Trace Channel(std::span<const Sample> interleaved, int position, double voltsPerCount, double frameRate) {
  Trace trace;
  trace.frameRate = frameRate;
  trace.voltsPerCount = voltsPerCount;
  if (position < 0 || position > 1) return trace;
  const std::size_t frames = (interleaved.size() - static_cast<std::size_t>(position) + 1) / 2;
  trace.volts.resize(interleaved.size() > static_cast<std::size_t>(position) ? frames : 0);
  for (std::size_t k = 0; k < trace.volts.size(); ++k)
    trace.volts[k] = interleaved[2 * k + static_cast<std::size_t>(position)] * voltsPerCount;
  return trace;
}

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

}  // namespace

Trace ChannelTrace(std::span<const std::int32_t> interleaved, int position, double voltsPerCount,
                   double frameRate) {
  return Channel(interleaved, position, voltsPerCount, frameRate);
}

Trace ChannelTrace(std::span<const std::int16_t> interleaved, int position, double voltsPerCount,
                   double frameRate) {
  return Channel(interleaved, position, voltsPerCount, frameRate);
}

double ValueAt(const Trace& trace, double position) {
  const std::vector<double>& v = trace.volts;
  if (v.empty()) return 0;
  const double last = static_cast<double>(v.size() - 1);
  if (!(position > 0)) return v.front();
  if (position >= last) return v.back();
  const auto i = static_cast<std::size_t>(position);
  const double f = position - static_cast<double>(i);
  if (f == 0) return v[i];
  if (i < kInterpolationTaps - 1 || i + kInterpolationTaps >= v.size())
    return v[i] + (v[i + 1] - v[i]) * f;
  // sin(pi (position - k)) = (-1)^(i - k) sin(pi f): one sine for all taps.
  const double s = std::sin(std::numbers::pi * f) / std::numbers::pi;
  double sum = 0;
  for (int j = -kInterpolationTaps + 1; j <= kInterpolationTaps; ++j) {
    const double d = f - j;  // position - (i + j)
    const double sign = (j & 1) ? -1.0 : 1.0;
    sum += v[static_cast<std::size_t>(static_cast<long>(i) + j)] * sign * s / d * Window(d);
  }
  return sum;
}

}  // namespace measure
