#include "measure/FftAnalysis.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "measure/Calibration.h"
#include "measure/ToneFit.h"

namespace measure {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxHarmonic = 10;
constexpr double kToneOverNoise = 100;  // 20 dB
constexpr int kNeighbourLobes = 16;
constexpr double kMaxShapeMisfit = 0.05;
constexpr double kMinNoiseShare = 1e-3;

struct WindowShape {
  SpectrumWindow window;
  std::string_view name;
  std::vector<double> a;  // cosine-sum coefficients a_0, a_1, ...
  int lobe;               // main lobe's half width in bins (its first zero)
};
// Hann; the 4-term Blackman-Harris (-92 dB side lobes); the 5-term flat-top (level within
// 0.01 dB wherever the tone falls between bins).
const std::array<WindowShape, 3>& Windows() {
  static const std::array<WindowShape, 3> windows{{
      {SpectrumWindow::Hann, "hann", {0.5, 0.5}, 2},
      {SpectrumWindow::BlackmanHarris, "blackman-harris", {0.35875, 0.48829, 0.14128, 0.01168}, 4},
      {SpectrumWindow::FlatTop,
       "flat-top",
       {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368},
       5},
  }};
  return windows;
}
const WindowShape& ShapeOf(SpectrumWindow window) {
  for (const WindowShape& s : Windows())
    if (s.window == window) return s;
  return Windows()[0];
}

// The window's transform at nu bins from a tone, |W(nu)| / W(0): the cosine sum's terms
// are Dirichlet kernels D(x) = sum_n exp(-2 pi i x n / N) at x = nu -+ m.
double KernelMagnitude(const std::vector<double>& a, int points, double nu) {
  const auto dirichlet = [points](double x) -> std::complex<double> {
    const double s = std::sin(kPi * x / points);
    const double magnitude = std::abs(s) < 1e-300 ? points : std::sin(kPi * x) / s;
    return std::polar(magnitude, -kPi * x * (points - 1) / points);
  };
  std::complex<double> sum = a[0] * dirichlet(nu);
  for (std::size_t m = 1; m < a.size(); ++m) {
    const double sign = m % 2 ? -1.0 : 1.0;
    sum +=
        sign * a[m] / 2 * (dirichlet(nu - static_cast<double>(m)) + dirichlet(nu + static_cast<double>(m)));
  }
  return std::abs(sum) / (a[0] * points);
}

}  // namespace

bool FftPointsValid(int points) {
  return points >= kMinFftPoints && points <= kMaxFftPoints && (points & (points - 1)) == 0;
}

std::string_view WindowName(SpectrumWindow window) { return ShapeOf(window).name; }

std::optional<SpectrumWindow> WindowNamed(std::string_view name) {
  for (const WindowShape& s : Windows())
    if (s.name == name) return s.window;
  return std::nullopt;
}

double VoltsPerCount(double millivoltsPerPeak, const std::optional<double>& factor) {
  return Calibrated(std::numbers::sqrt2 * millivoltsPerPeak / 1000, factor);
}
double DbV(double volts) { return 20 * std::log10(volts); }
double DbU(double volts) { return 20 * std::log10(volts / std::sqrt(0.6)); }
double DbFs(double rmsCounts) { return 20 * std::log10(rmsCounts * std::numbers::sqrt2 / 32768); }
double RatioDb(double ratio) { return 20 * std::log10(ratio); }

struct Analyser::Fft {
  kiss_fftr_cfg cfg = nullptr;
  std::vector<kiss_fft_cpx> out;
  ~Fft() { kiss_fftr_free(cfg); }
};

Analyser::Analyser(int points, SpectrumWindow window, int frameRate, AveragingSettings averaging)
    : points_(FftPointsValid(points) ? points : kMinFftPoints),
      rate_(std::max(frameRate, 1)),
      window_(window),
      averaging_(averaging),
      fft_(std::make_unique<Fft>()) {
  averaging_.count = std::max(averaging_.count, 1);
  const WindowShape& shape = ShapeOf(window);
  coefficients_ = shape.a;
  lobe_ = shape.lobe;
  window_samples_.resize(points_);
  windowed_.resize(points_);
  double sum = 0, squares = 0;
  for (int n = 0; n < points_; ++n) {
    double w = 0;
    for (std::size_t m = 0; m < coefficients_.size(); ++m)
      w += (m % 2 ? -1 : 1) * coefficients_[m] * std::cos(2 * kPi * static_cast<double>(m) * n / points_);
    window_samples_[n] = static_cast<float>(w);
    sum += w, squares += w * w;
  }
  // L / P = (N sum w^2) / (sum w)^2, the window's noise bandwidth in bins.
  levelPerPower_ = points_ * squares / (sum * sum);
  fft_->cfg = kiss_fftr_alloc(points_, 0, nullptr, nullptr);
  fft_->out.resize(points_ / 2 + 1);
  power_.assign(points_ / 2 + 1 + 2, 0.0);
  held_ = newest_ = sum_ = power_;
  if (averaging_.kind == Averaging::Mean) ring_.assign(averaging_.count, power_);
  squares_ = squares;
}

Analyser::~Analyser() = default;

void Analyser::Reset() {
  for (std::vector<double>* v : {&power_, &held_, &sum_}) std::fill(v->begin(), v->end(), 0.0);
  blocks_ = 0;
  fitted_ = false;
}

void Analyser::Add(std::span<const float> block) {
  if (static_cast<int>(block.size()) != points_) return;
  for (int n = 0; n < points_; ++n) windowed_[n] = block[n] * window_samples_[n];
  kiss_fftr(fft_->cfg, windowed_.data(), fft_->out.data());
  const double scale = 1 / (points_ * squares_);
  const int half = points_ / 2;
  for (int k = 0; k <= half; ++k) {
    const double re = fft_->out[k].r, im = fft_->out[k].i;
    newest_[k] = (k == 0 || k == half ? 1 : 2) * (re * re + im * im) * scale;
    held_[k] = std::max(held_[k], newest_[k]);
  }
  // The newest block's tone, fitted in time: its frequency from the block's own peak.
  // The fit's two mean squares are averaged as two more entries after the bins.
  newest_[half + 1] = newest_[half + 2] = 0;
  {
    std::swap(power_, newest_);
    const std::optional<SpectralPeak> peak = Peak();
    std::swap(power_, newest_);
    if (peak) {
      const ToneFit fit = FitToneNear(block, rate_, peak->frequencyHz);
      if (fit.frames > 0 && std::isfinite(fit.peak) && std::isfinite(fit.residualRms))
        newest_[half + 1] = fit.rms * fit.rms, newest_[half + 2] = fit.residualRms * fit.residualRms,
                       fitted_ = true;
    }
  }
  ++blocks_;
  const long long n = std::min<long long>(blocks_, averaging_.count);
  switch (averaging_.kind) {
    case Averaging::None:
      power_ = newest_;
      break;
    case Averaging::Exponential: {
      const double weight = 1.0 / static_cast<double>(n);
      for (std::size_t k = 0; k < power_.size(); ++k) power_[k] += weight * (newest_[k] - power_[k]);
      break;
    }
    case Averaging::Mean: {
      // The newest `count` blocks: their sum kept, the oldest one's taken out.
      std::vector<double>& oldest = ring_[static_cast<std::size_t>((blocks_ - 1) % averaging_.count)];
      const bool full = blocks_ > averaging_.count;
      for (std::size_t k = 0; k < power_.size(); ++k) {
        sum_[k] += newest_[k] - (full ? oldest[k] : 0);
        oldest[k] = newest_[k];
        power_[k] = sum_[k] / static_cast<double>(n);
      }
      break;
    }
  }
}

std::optional<SpectralPeak> Analyser::Fit(int bin) const {
  // Golden-section search of the offset d minimising the lobe's squared misfit, with the
  // amplitude solved for each d.
  const int half = points_ / 2;
  const int reach = lobe_ - 1;
  // The lobe's bins, at most 2 * 5 - 1 (the flat-top's): fixed arrays, nothing allocated.
  constexpr int kMaxBins = 9;
  std::array<double, kMaxBins> m{};
  std::array<int, kMaxBins> js{};
  int bins = 0;
  for (int j = -reach; j <= reach && bins < kMaxBins; ++j) {
    const int k = bin + j;
    if (k < 0 || k > half) continue;
    m[bins] = std::sqrt(Level(k));
    js[bins++] = j;
  }
  const auto misfit = [&](double d, double& amplitude) {
    std::array<double, kMaxBins> g{};
    double mg = 0, gg = 0;
    for (int i = 0; i < bins; ++i) {
      g[i] = KernelMagnitude(coefficients_, points_, js[i] - d);
      mg += m[i] * g[i], gg += g[i] * g[i];
    }
    amplitude = gg > 0 ? mg / gg : 0;
    double e = 0;
    for (int i = 0; i < bins; ++i) e += (m[i] - amplitude * g[i]) * (m[i] - amplitude * g[i]);
    return e;
  };
  double lo = -0.6, hi = 0.6, amplitude = 0;
  const double phi = (std::sqrt(5.0) - 1) / 2;
  double x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
  double f1 = misfit(x1, amplitude), f2 = misfit(x2, amplitude);
  for (int i = 0; i < 40; ++i) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - phi * (hi - lo);
      f1 = misfit(x1, amplitude);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + phi * (hi - lo);
      f2 = misfit(x2, amplitude);
    }
  }
  const double d = (lo + hi) / 2;
  const double e = misfit(d, amplitude);
  if (!(amplitude > 0)) return std::nullopt;
  double lobe = 0;
  for (int i = 0; i < bins; ++i) lobe += m[i] * m[i];
  return SpectralPeak{(bin + d) * BinHz(), amplitude, bin, lobe > 0 ? e / lobe : 1};
}

std::optional<SpectralPeak> Analyser::Peak(double lowestHz) const {
  const int half = points_ / 2;
  int best = -1;
  const int first = std::max(lobe_, static_cast<int>(std::ceil(lowestHz / BinHz())));
  for (int k = first; k < half; ++k)
    if (best < 0 || power_[k] > power_[best]) best = k;
  if (best < 0 || !(power_[best] > 0)) return std::nullopt;
  return Fit(best);
}

std::optional<SpectralPeak> Analyser::PeakNear(double hz) const {
  const int centre = static_cast<int>(std::lround(hz / BinHz()));
  int best = -1;
  for (int k = std::max(centre - lobe_, 0); k <= std::min(centre + lobe_, points_ / 2); ++k)
    if (best < 0 || power_[k] > power_[best]) best = k;
  if (best < 0 || !(power_[best] > 0)) return std::nullopt;
  return Fit(best);
}

double Analyser::LobeSum(double bin) const {
  const int centre = static_cast<int>(std::lround(bin));
  double sum = 0;
  for (int k = std::max(centre - lobe_, 0); k <= std::min(centre + lobe_, points_ / 2); ++k) sum += power_[k];
  return sum;
}

Distortion Analyser::Distortions() const {
  Distortion d;
  const std::optional<SpectralPeak> peak = Peak();
  if (!peak || !fitted_) return d;
  d.fundamental = *peak;
  const double fundamentalBin = peak->frequencyHz / BinHz();
  const double h1 = LobeSum(fundamentalBin);
  // THD counts the harmonics to the 10th; the noise floor leaves out all of them.
  double harmonics = 0, allHarmonics = 0;
  for (int h = 2; h * fundamentalBin + lobe_ < points_ / 2; ++h) {
    const double lobe = LobeSum(h * fundamentalBin);
    allHarmonics += lobe;
    if (h <= kMaxHarmonic) harmonics += lobe, ++d.harmonics;
  }
  const int half = points_ / 2;
  const double fundamental = power_[half + 1], residual = power_[half + 2];
  if (!(h1 > 0) || !(fundamental > 0) || !(residual > 0)) return d;
  d.thd = std::sqrt(harmonics / h1);
  d.thdN = std::sqrt(residual / fundamental);
  d.sinadDb = 10 * std::log10((fundamental + residual) / residual);
  // The harmonics' share of the residual, taken at the fit's own scale.
  // The residual less the harmonics; where they hold all but kMinNoiseShare of it (a
  // square) the difference would be the lobes' own error, not noise: no figure.
  const double noise = residual - allHarmonics / h1 * fundamental;
  d.noisePerHz = noise >= kMinNoiseShare * residual ? noise / (rate_ / 2.0) : std::nan("");
  // A tone is one that has the window's shape (kMaxShapeMisfit) and stands out of what lies
  // around it: its lobe kToneOverNoise above the mean bin of kNeighbourLobes lobe widths
  // either side (its harmonics' lobes left out) in as many bins. The largest bin of a
  // noise is no fundamental: white noise fails the second, pink's bottom bins the first.
  double around = 0;
  int count = 0;
  const int centre = static_cast<int>(std::lround(fundamentalBin));
  const int reach = kNeighbourLobes * lobe_;
  for (int k = std::max(centre - reach, lobe_); k <= std::min(centre + reach, half); ++k) {
    const double h = std::round(k / fundamentalBin);
    if (std::abs(k - h * fundamentalBin) <= lobe_ + 0.5) continue;  // the tone's or a harmonic's lobe
    around += power_[k], ++count;
  }
  d.valid = peak->shapeMisfit <= kMaxShapeMisfit &&
            (count == 0 || h1 >= kToneOverNoise * (2 * lobe_ + 1) * around / count);
  return d;
}

FrameHistory::FrameHistory(int frames) : size_(std::max(frames, 1)), left_(size_), right_(size_) {}

void FrameHistory::Append(const Store& store, int bufferSizeBytes) {
  const int frames = std::clamp(bufferSizeBytes / 4, 0, kStorePositions / 2);
  for (int i = 0; i < frames; ++i) {
    const auto at = static_cast<std::size_t>(total_ % size_);
    left_[at] = static_cast<float>(store.values[2 * i]);
    right_[at] = static_cast<float>(store.values[2 * i + 1]);
    ++total_;
  }
}

bool FrameHistory::Take(int channel, long long end, int count, std::vector<float>& out) const {
  if (count < 0 || count > size_ || end > total_ || end - count < std::max(0LL, total_ - size_)) return false;
  out.resize(static_cast<std::size_t>(count));
  const std::vector<float>& from = channel == 0 ? left_ : right_;
  for (int i = 0; i < count; ++i) out[i] = from[static_cast<std::size_t>((end - count + i) % size_)];
  return true;
}

}  // namespace measure
