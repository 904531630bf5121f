#include "measure/ToneFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace measure {

namespace {

constexpr double kPi = std::numbers::pi;

using Matrix = std::array<std::array<double, 3>, 3>;

double Det(const Matrix& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// One channel of samples: sample n is data[first + stride * n], n = 0 .. frames-1.
template <typename Sample>
struct Channel {
  const Sample* data;
  std::size_t first, stride, frames;
  double operator[](std::size_t n) const { return data[first + n * stride]; }
};

// The fit at a known w (radians per frame), n counted from the span's first frame.
template <typename Sample>
ToneFit FitAt(const Channel<Sample>& x, double w, double frequencyHz) {
  ToneFit fit;
  // Normal equations of x ~ a cos + b sin + c. cos(w n) and sin(w n) come from a rotation
  // renewed from the exact angle every block, so that its rounding cannot build up.
  double cc = 0, ss = 0, cs = 0, c1 = 0, s1 = 0, xc = 0, xs = 0, x1 = 0, xx = 0;
  constexpr std::size_t kBlock = 256;
  const double rc = std::cos(w), rs = std::sin(w);
  double c = 1, s = 0;
  for (std::size_t n = 0; n < x.frames; ++n) {
    if (n % kBlock == 0) {
      c = std::cos(w * static_cast<double>(n));
      s = std::sin(w * static_cast<double>(n));
    }
    const double v = x[n];
    cc += c * c;
    ss += s * s;
    cs += c * s;
    c1 += c;
    s1 += s;
    xc += v * c;
    xs += v * s;
    x1 += v;
    xx += v * v;
    const double next = c * rc - s * rs;
    s = s * rc + c * rs;
    c = next;
  }
  const double count = static_cast<double>(x.frames);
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
  fit.frames = static_cast<int>(x.frames);
  fit.frequencyHz = frequencyHz;
  return fit;
}

// One Gauss-Newton step of the four-parameter fit from w and the sine's a, b (t centred
// on the span): the least-squares solve of x ~ c + a' cos(w t) + b' sin(w t) + dw t (b cos
// - a sin), which gives the new a, b and the step of w. False where it is singular.
template <typename Sample>
bool Step(const Channel<Sample>& x, double& w, double& a, double& b) {
  const double centre = (static_cast<double>(x.frames) - 1) / 2;
  std::array<double, 16> m{};
  std::array<double, 4> r{};
  const std::complex<double> step = std::polar(1.0, w);
  std::complex<double> z = std::polar(1.0, -w * centre);
  for (std::size_t i = 0; i < x.frames; ++i) {
    const double t = static_cast<double>(i) - centre;
    const double cs = z.real(), sn = z.imag();
    const std::array<double, 4> col{1.0, cs, sn, t * (b * cs - a * sn)};
    const double v = x[i];
    for (int p = 0; p < 4; ++p) {
      r[p] += col[p] * v;
      for (int q = p; q < 4; ++q) m[p * 4 + q] += col[p] * col[q];
    }
    z *= step;
    if ((i & 1023) == 1023) z /= std::abs(z);
  }
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < p; ++q) m[p * 4 + q] = m[q * 4 + p];
  // Gaussian elimination with partial pivoting.
  for (int col = 0; col < 4; ++col) {
    int best = col;
    for (int row = col + 1; row < 4; ++row)
      if (std::abs(m[row * 4 + col]) > std::abs(m[best * 4 + col])) best = row;
    if (std::abs(m[best * 4 + col]) < 1e-300) return false;
    if (best != col) {
      for (int q = 0; q < 4; ++q) std::swap(m[col * 4 + q], m[best * 4 + q]);
      std::swap(r[col], r[best]);
    }
    for (int row = col + 1; row < 4; ++row) {
      const double f = m[row * 4 + col] / m[col * 4 + col];
      for (int q = col; q < 4; ++q) m[row * 4 + q] -= f * m[col * 4 + q];
      r[row] -= f * r[col];
    }
  }
  std::array<double, 4> u{};
  for (int row = 3; row >= 0; --row) {
    double s = r[row];
    for (int q = row + 1; q < 4; ++q) s -= m[row * 4 + q] * u[q];
    u[row] = s / m[row * 4 + row];
  }
  a = u[1], b = u[2], w += u[3];
  return std::isfinite(w);
}

template <typename Sample>
ToneFit Fit(const Channel<Sample>& x, double frameRate, double frequencyHz) {
  if (x.frames < 3 || frequencyHz <= 0 || frameRate <= 2 * frequencyHz) return {};
  return FitAt(x, 2 * kPi * frequencyHz / frameRate, frequencyHz);
}

}  // namespace

ToneFit FitTone(std::span<const std::int32_t> samples, int stride, int channel, double frameRate,
                double frequencyHz) {
  if (stride < 1 || channel < 0 || channel >= stride || static_cast<std::size_t>(channel) >= samples.size())
    return {};
  const auto first = static_cast<std::size_t>(channel), step = static_cast<std::size_t>(stride);
  const std::size_t frames = (samples.size() - first + step - 1) / step;
  return Fit(Channel<std::int32_t>{samples.data(), first, step, frames}, frameRate, frequencyHz);
}

ToneFit FitTone(std::span<const float> samples, double frameRate, double frequencyHz) {
  return Fit(Channel<float>{samples.data(), 0, 1, samples.size()}, frameRate, frequencyHz);
}

ToneFit FitToneNear(std::span<const float> samples, double frameRate, double frequencyHz) {
  const Channel<float> x{samples.data(), 0, 1, samples.size()};
  const ToneFit start = Fit(x, frameRate, frequencyHz);
  if (start.frames == 0) return start;
  // The start's sine with its phase at the span's centre, where the steps count time from.
  double w = 2 * kPi * frequencyHz / frameRate;
  const double centred = start.phaseRad + w * (static_cast<double>(x.frames) - 1) / 2;
  double a = start.peak * std::cos(centred), b = -start.peak * std::sin(centred);
  for (int step = 0; step < 3; ++step)
    if (!Step(x, w, a, b) || !(w > 0 && w < kPi)) return {};
  return Fit(x, frameRate, w * frameRate / (2 * kPi));
}

}  // namespace measure
