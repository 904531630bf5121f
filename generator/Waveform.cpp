#include "generator/Waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace generator {

namespace {

constexpr double kPi = std::numbers::pi;
// A harmonic below this share of the peak (-120 dB) is left out: it changes no level the
// program or a sound card can tell, and a triangle's fall as 1/k^2 reaches it at k ~ 900.
constexpr double kNegligible = 1e-6;

// A counter hashed (splitmix64's finaliser) into a uniform value in [0, 1).
double Uniform(std::uint64_t counter) {
  std::uint64_t z = counter + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1p-53;
}

// Noise of peak 1 at sample i. White: (u1 + u2 + u3 + u4 - 2) / 2. Pink: the mean of
// kPinkRows + 1 values in [-1, 1), row j taken afresh every 2^j samples, the last one white.
constexpr std::uint64_t kRowSeed = 0x5851f42d4c957f2dULL;
double NoiseAt(Waveform waveform, std::uint64_t i) {
  if (waveform == Waveform::WhiteNoise) {
    const std::uint64_t c = i * 4;
    return (Uniform(c) + Uniform(c + 1) + Uniform(c + 2) + Uniform(c + 3) - 2) / 2;
  }
  double sum = 0;
  for (int j = 0; j < kPinkRows; ++j) sum += 2 * Uniform((i >> j) ^ (kRowSeed * (j + 1))) - 1;
  sum += 2 * Uniform(i ^ (kRowSeed * (kPinkRows + 1))) - 1;
  return sum / (kPinkRows + 1);
}
double NoiseRms(Waveform waveform) {
  if (waveform == Waveform::WhiteNoise) return std::sqrt(1.0 / 3) / 2;
  return 1 / std::sqrt(3.0 * (kPinkRows + 1));
}

// Square and sawtooth with many harmonics: their series' derivatives have closed forms
// (Dirichlet kernels), so the table is their integral, stepped from phase 0 (where both
// are 0) by 8-point Gauss-Legendre over each of the table's intervals, which is exact to
// about 1e-16 there: the kernel turns at most 2 pi 20000 / R ~ 2.9 radians across one.
// That costs some 8 kernels per entry instead of one term per harmonic (the direct sum
// of a 1 Hz sawtooth at 48000 frames/s: 20000 per entry, half a second).
constexpr int kDirectHarmonics = 64;
void IntegratedSeries(Waveform waveform, int highest, int size, double phase, std::vector<double>& sum) {
  static constexpr double kNodes[] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                      0.9602898564975363};
  static constexpr double kWeights[] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                        0.1012285362903763};
  // (4/pi) sum over odd k <= highest of cos(k x) = (4/pi) sin(2 M x) / (2 sin x), M odd k's;
  // (2/pi) sum over k <= highest of (-1)^(k+1) cos(k x) = -(2/pi) D(x + pi),
  // D(y) = sum_{k=1..K} cos(k y) = sin(K y / 2) cos((K + 1) y / 2) / sin(y / 2).
  const int odd = (highest + 1) / 2;
  const auto slope = [&](double x) {
    if (waveform == Waveform::Square) {
      const double d = std::sin(x);
      return 4 / kPi *
             (std::abs(d) < 1e-300 ? odd * std::cos(2 * odd * x) / std::cos(x)
                                   : std::sin(2 * odd * x) / (2 * d));
    }
    const double y = x + kPi, d = std::sin(y / 2);
    const double kernel =
        std::abs(d) < 1e-300 ? highest : std::sin(highest * y / 2) * std::cos((highest + 1) * y / 2) / d;
    return -2 / kPi * kernel;
  };
  // The integral over [from, from + width], width at most one of the table's intervals.
  const auto area = [&](double from, double width) {
    const double middle = from + width / 2;
    double a = 0;
    for (int i = 0; i < 4; ++i)
      a += kWeights[i] * (slope(middle - kNodes[i] * width / 2) + slope(middle + kNodes[i] * width / 2));
    return a * width / 2;
  };
  const double h = 2 * kPi / size;
  if (phase == 0) {  // odd: half the table, the rest mirrored by the caller
    sum[0] = 0;
    for (int n = 0; n < size / 2; ++n) sum[n + 1] = sum[n] + area(n * h, h);
    return;
  }
  // From phase 0 (where both are 0) to the table's first phase, then round the turn.
  const double start = 2 * kPi * phase;
  const int steps = static_cast<int>(std::ceil(start / h));
  double value = 0;
  for (int n = 0; n < steps; ++n) value += area(n * start / steps, start / steps);
  sum[0] = value;
  for (int n = 0; n + 1 < size; ++n) sum[n + 1] = sum[n] + area(start + n * h, h);
}

std::int16_t Rounded(double value) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(value), -32767.0, 32767.0));
}

}  // namespace

std::string_view WaveformName(Waveform waveform) {
  switch (waveform) {
    case Waveform::Sine:
      return "sine";
    case Waveform::Square:
      return "square";
    case Waveform::Triangle:
      return "triangle";
    case Waveform::Sawtooth:
      return "sawtooth";
    case Waveform::WhiteNoise:
      return "white";
    case Waveform::PinkNoise:
      return "pink";
  }
  return "";
}

std::optional<Waveform> WaveformNamed(std::string_view name) {
  for (const Waveform w : kWaveforms)
    if (WaveformName(w) == name) return w;
  return std::nullopt;
}

double HarmonicPeak(Waveform waveform, int k) {
  if (k < 1) return 0;
  const bool odd = k % 2 == 1;
  switch (waveform) {
    case Waveform::Sine:
      return k == 1 ? 1 : 0;
    case Waveform::Square:
      return odd ? 4 / (kPi * k) : 0;
    case Waveform::Triangle:
      return odd ? ((k / 2) % 2 == 0 ? 1 : -1) * 8 / (kPi * kPi * k * k) : 0;
    case Waveform::Sawtooth:
      return (odd ? 2 : -2) / (kPi * k);
    case Waveform::WhiteNoise:
    case Waveform::PinkNoise:
      return 0;
  }
  return 0;
}

HeldWaveform::HeldWaveform(Waveform waveform, int frequency, double level, Level kind, double phase)
    : waveform_(waveform),
      frequency_(std::clamp(frequency, kMinWaveformFrequency, kMaxWaveformFrequency)),
      level_(std::isfinite(level) ? std::max(level, 0.0) : 0.0),
      kind_(kind),
      phase_(std::isfinite(phase) && !IsNoise(waveform) ? phase - std::floor(phase) : 0.0) {
  if (phase_ >= 1) phase_ = 0;
  if (IsNoise(waveform_)) {
    scale_ = kind_ == Level::Peak ? level_ : level_ / NoiseRms(waveform_);
    scale_ = std::min(scale_, 32767.0);
  }
}

// The table holds the samples at phases n / P of a turn, P = R / gcd(f, R): every phase
// the output reaches. With a sine table of P entries, harmonic k at phase n is entry
// k n mod P, exact; the waveforms are odd (x -> -x), so half the table is computed.
const HeldWaveform::Table& HeldWaveform::TableFor(int frameRate) const {
  if (table_ && table_->frameRate == frameRate) return *table_;
  auto table = std::make_shared<Table>();
  table->frameRate = frameRate;
  table->step = std::gcd(frequency_, frameRate);
  const int size = frameRate / table->step;
  std::vector<double> sum(size, 0.0);
  // Harmonics below kBandHz and below half the rate: k f < top.
  const long long top = std::min<long long>(kBandHz, (frameRate + 1) / 2);
  const int highest = static_cast<int>((top - 1) / frequency_);
  double power = 0;
  for (int k = 1; k <= highest; ++k) power += HarmonicPeak(waveform_, k) * HarmonicPeak(waveform_, k) / 2;
  // At phase 0 the waveforms are odd (x -> -x): half the table, the rest mirrored.
  const bool odd = phase_ == 0;
  const int computed = odd ? size / 2 + 1 : size;
  if ((waveform_ == Waveform::Square || waveform_ == Waveform::Sawtooth) && highest > kDirectHarmonics) {
    IntegratedSeries(waveform_, highest, size, phase_, sum);
  } else {
    std::vector<double> sine(size), cosine(odd ? 0 : size);
    for (int m = 0; m < size; ++m) sine[m] = std::sin(2 * kPi * m / size);
    for (int m = 0; m < static_cast<int>(cosine.size()); ++m) cosine[m] = std::cos(2 * kPi * m / size);
    power = 0;
    for (int k = 1; k <= highest; ++k) {
      const double b = HarmonicPeak(waveform_, k);
      if (std::abs(b) < kNegligible) {
        if (waveform_ == Waveform::Triangle && k % 2 == 1) break;  // all later ones smaller still
        continue;
      }
      power += b * b / 2;
      // sin(k (x0 + x)) = sin(k x0) cos(k x) + cos(k x0) sin(k x), x0 the table's first phase.
      const double along = odd ? b : b * std::cos(2 * kPi * k * phase_);
      const double across = odd ? 0 : b * std::sin(2 * kPi * k * phase_);
      int index = 0;
      for (int n = 0; n < computed; ++n) {
        sum[n] += along * sine[index];
        if (!odd) sum[n] += across * cosine[index];
        index += k;
        if (index >= size) index -= size;
      }
    }
  }
  if (odd)
    for (int n = size / 2 + 1; n < size; ++n) sum[n] = -sum[size - n];
  double peak = 0;
  for (const double v : sum) peak = std::max(peak, std::abs(v));
  double scale = 0;
  if (peak > 0) {
    scale = kind_ == Level::Peak ? level_ / peak : level_ / std::sqrt(power);
    scale = std::min(scale, 32767 / peak);
  }
  table->samples.resize(size);
  for (int n = 0; n < size; ++n) table->samples[n] = Rounded(scale * sum[n]);
  table->peak = scale * peak;
  table->rms = scale * std::sqrt(power);
  table_ = std::move(table);
  return *table_;
}

double HeldWaveform::Peak(int frameRate) const {
  if (IsNoise(waveform_)) return scale_;
  return frameRate > 0 ? TableFor(frameRate).peak : 0;
}

double HeldWaveform::Rms(int frameRate) const {
  if (IsNoise(waveform_)) return scale_ * NoiseRms(waveform_);
  return frameRate > 0 ? TableFor(frameRate).rms : 0;
}

double HeldWaveform::PhaseAt(std::int64_t index, int frameRate) const {
  if (IsNoise(waveform_) || frameRate <= 0 || index < 0) return 0;
  const std::int64_t rate = frameRate;
  const std::int64_t numerator = index % rate * (frequency_ % rate) % rate;
  const double phase = phase_ + static_cast<double>(numerator) / static_cast<double>(rate);
  return phase >= 1 ? phase - 1 : phase;
}

std::unique_ptr<const HeldSignal> HeldWaveform::StartingAt(double phase) const {
  return std::make_unique<HeldWaveform>(waveform_, frequency_, level_, kind_, phase);
}

void HeldWaveform::Fill(std::int16_t* samples, int count, std::int64_t first, int frameRate) const {
  if (frameRate <= 0 || first < 0) {
    std::fill(samples, samples + std::max(count, 0), std::int16_t{0});
    return;
  }
  if (IsNoise(waveform_)) {
    for (int k = 0; k < count; ++k)
      samples[k] = Rounded(scale_ * NoiseAt(waveform_, static_cast<std::uint64_t>(first + k)));
    return;
  }
  const Table& table = TableFor(frameRate);
  // As HeldSine: the turn's numerator i f mod R, stepped on by one addition a sample.
  const std::int64_t rate = frameRate;
  const std::int64_t step = frequency_ % rate;
  std::int64_t numerator = first % rate * step % rate;
  for (int k = 0; k < count; ++k) {
    samples[k] = table.samples[numerator / table.step];
    numerator += step;
    if (numerator >= rate) numerator -= rate;
  }
}

}  // namespace generator
