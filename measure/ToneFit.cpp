#include "measure/ToneFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace measure {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

double Det(const Matrix& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

ToneFit FitTone(std::span<const std::int32_t> samples, int stride, int channel, double frameRate,
                double frequencyHz) {
  ToneFit fit;
  if (stride < 1 || channel < 0 || channel >= stride || static_cast<std::size_t>(channel) >= samples.size())
    return fit;
  const std::size_t frames = (samples.size() - static_cast<std::size_t>(channel) + stride - 1) / stride;
  if (frames < 3 || frequencyHz <= 0 || frameRate <= 2 * frequencyHz) return fit;
  const double w = 2 * std::numbers::pi * frequencyHz / frameRate;
  // Normal equations of x ~ a cos + b sin + c. cos(w n) and sin(w n) come from a rotation
  // renewed from the exact angle every block, so that its rounding cannot build up.
  double cc = 0, ss = 0, cs = 0, c1 = 0, s1 = 0, xc = 0, xs = 0, x1 = 0, xx = 0;
  constexpr std::size_t kBlock = 256;
  const double rc = std::cos(w), rs = std::sin(w);
  double c = 1, s = 0;
  for (std::size_t n = 0; n < frames; ++n) {
    if (n % kBlock == 0) {
      c = std::cos(w * static_cast<double>(n));
      s = std::sin(w * static_cast<double>(n));
    }
    const double x = samples[static_cast<std::size_t>(channel) + n * static_cast<std::size_t>(stride)];
    cc += c * c;
    ss += s * s;
    cs += c * s;
    c1 += c;
    s1 += s;
    xc += x * c;
    xs += x * s;
    x1 += x;
    xx += x * x;
    const double next = c * rc - s * rs;
    s = s * rc + c * rs;
    c = next;
  }
  const double count = static_cast<double>(frames);
  const Matrix m{{{cc, cs, c1}, {cs, ss, s1}, {c1, s1, count}}};
  const std::array<double, 3> r{xc, xs, x1};
  const double det = Det(m);
  if (!(std::fabs(det) > 0)) return fit;
  // Cramer's rule: each unknown is the determinant with its column replaced by r.
  const auto unknown = [&](int column) {
    Matrix replaced = m;
    for (int row = 0; row < 3; ++row) replaced[row][column] = r[row];
    return Det(replaced) / det;
  };
  const double a = unknown(0), b = unknown(1), d = unknown(2);
  // x = a cos + b sin = peak cos(w n + phase) with peak cos(phase) = a, -peak sin(phase) = b.
  fit.peak = std::hypot(a, b);
  fit.rms = fit.peak / std::numbers::sqrt2;
  fit.phaseRad = std::atan2(-b, a);
  fit.dc = d;
  // Residual energy: sum x^2 minus what the fit explains (the fit is a projection).
  const double explained = a * xc + b * xs + d * x1;
  fit.residualRms = std::sqrt(std::max(0.0, xx - explained) / count);
  fit.frames = static_cast<int>(frames);
  return fit;
}

}  // namespace measure
