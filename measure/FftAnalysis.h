// Spectrum analysis of one input channel's raw samples: a windowed FFT (kissfft, real, in
// single precision: its rounding lies some 140 dB below full scale, under any 16-bit
// card's noise), averaged, and the distortion of the tone in it.
//
//   block        x[n], n = 0 .. N-1, the newest N samples (sample counts), N = 4096 .. 65536
//   window       w[n] = sum_m (-1)^m a_m cos(2 pi m n / N)      (periodic cosine sums)
//   bins         X[k] = FFT(w x)[k], k = 0 .. N/2
//   power        P[k] = c_k |X[k]|^2 / (N sum w^2)   (c_k = 2, 1 at DC and N/2): a bin's mean
//                square per bin width; summed over a tone's main lobe, the tone's mean square;
//                P[k] / (R / N) is the density per Hz of a noise
//   level        L[k] = c_k |X[k]|^2 / (sum w)^2: a sine centred on bin k reads its RMS
//                squared (the spectrum's dBV; with the flat-top window off-centre too)
//   averaging    of P (and of the distortion's powers): none, exponential (weight 1/n of
//                the newest), or the mean of the newest n blocks; peak hold keeps each
//                bin's largest unaveraged P
//   peak         the largest level's bin k (from the window's main lobe up), its offset
//                d in -0.5 .. 0.5 bins and peak amplitude A fitted to the lobe's bins by
//                least squares with the window's own transform |W(j - d)|: exact for a
//                lone sine, whatever the window; f = (k + d) R / N
//   THD          sqrt(sum_{h=2..10} H_h / H_1), H_h the main-lobe sums of P at h f below
//                R / 2 (H_1 = the fundamental's)
//   THD+N        sqrt(E / F) over the newest block: F the mean square of the fundamental
//                and E of the residual after a least-squares fit of c + a cos + b sin at a
//                frequency refined by Gauss-Newton (the four-parameter sine fit of
//                ToneFit.h, FitToneNear: the one tone detector of the frequency response,
//                the scope and the spectrum), without a window: nothing of the fundamental
//                leaks into it. It covers 0 .. R/2
//                except DC. SINAD = 10 log10((F + E) / E)
//   noise floor  (E - F sum_{h>=2} H_h / H_1) / (R / 2): mean square per Hz, every
//                harmonic below R / 2 left out; not a number where the harmonics hold
//                more than 99.9 % of E (the difference would be the lobes' error)
// Levels are made volts by the channel's volts per count (VoltsPerCount: the meters'
// millivolts per peak and the user's factor through Calibrated, as the meters take it).
//
// Thread: an Analyser is used by one thread at a time; it allocates only when made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "measure/Channel.h"

namespace measure {

constexpr int kMinFftPoints = 4096;
constexpr int kMaxFftPoints = 65536;
// A power of two within the limits.
bool FftPointsValid(int points);

enum class SpectrumWindow { Hann, BlackmanHarris, FlatTop };
inline constexpr SpectrumWindow kSpectrumWindows[] = {SpectrumWindow::Hann, SpectrumWindow::BlackmanHarris,
                                                      SpectrumWindow::FlatTop};
// "hann", "blackman-harris", "flat-top": the names the command line takes.
std::string_view WindowName(SpectrumWindow window);
std::optional<SpectrumWindow> WindowNamed(std::string_view name);

enum class Averaging { None, Exponential, Mean };
struct AveragingSettings {
  Averaging kind = Averaging::None;
  int count = 1;  // n of the exponential weight 1/n, or of the mean's blocks; >= 1
};

// RMS volts per RMS sample count of a channel: a sine of peak P counts reads
// P * millivoltsPerPeak mV RMS on the meter, and the factor, if any, multiplies that.
double VoltsPerCount(double millivoltsPerPeak, const std::optional<double>& factor);
// Level conversions of an RMS voltage (0 gives minus infinity).
double DbV(double volts);
double DbU(double volts);  // 0 dBu = sqrt(0.6) V, 0.775 V
// A sine of peak 32768 counts is 0 dBFS: dBFS of an RMS in counts.
double DbFs(double rmsCounts);
// 20 log10 of a ratio (a THD) and back to per cent.
double RatioDb(double ratio);

struct SpectralPeak {
  double frequencyHz = 0;
  double rmsCounts = 0;  // the sine's RMS, counts
  int bin = 0;
  // What the fit leaves of the lobe's bins (their squared magnitudes' share): about 0
  // for a sine, more where the bins hold something of another shape (noise).
  double shapeMisfit = 0;
};

struct Distortion {
  bool valid = false;  // a tone was found (a peak above the noise, and a fit)
  SpectralPeak fundamental;
  double thd = 0;  // ratios, not per cent
  double thdN = 0;
  double sinadDb = 0;
  double noisePerHz = 0;  // mean square counts per Hz
  int harmonics = 0;      // harmonics below R/2 counted, of 2 .. 10
};

class Analyser {
 public:
  Analyser(int points, SpectrumWindow window, int frameRate, AveragingSettings averaging = {});
  ~Analyser();
  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  int Points() const { return points_; }
  int FrameRate() const { return rate_; }
  double BinHz() const { return static_cast<double>(rate_) / points_; }
  SpectrumWindow Window() const { return window_; }

  // Analyses one block of Points() samples (counts) into the averages.
  void Add(std::span<const float> block);
  // Starts the averages and the peak hold again.
  void Reset();
  long long Blocks() const { return blocks_; }

  // The averaged power P[k] and level L[k] of bin k (counts squared), k = 0 .. N/2, and
  // the largest P each bin has had.
  std::span<const double> Power() const { return std::span(power_).first(points_ / 2 + 1); }
  double Level(int k) const { return power_[k] * levelPerPower_; }
  double HeldLevel(int k) const { return held_[k] * levelPerPower_; }
  double BinFrequency(int k) const { return k * BinHz(); }

  // The largest peak of the averaged spectrum, from bin `lowestHz` up (empty for silence).
  std::optional<SpectralPeak> Peak(double lowestHz = 10) const;
  // The peak whose largest bin lies within the main lobe's half width of `hz` (a
  // harmonic's), fitted as Peak's; empty outside 0 .. R/2 or where the spectrum is 0.
  std::optional<SpectralPeak> PeakNear(double hz) const;
  // The tone's distortion: its THD from the averaged spectrum, its THD+N and noise floor
  // from the averaged fits.
  Distortion Distortions() const;

 private:
  double LobeSum(double bin) const;
  std::optional<SpectralPeak> Fit(int bin) const;

  int points_, rate_;
  SpectrumWindow window_;
  AveragingSettings averaging_;
  std::vector<double> coefficients_;  // a_m
  std::vector<float> window_samples_, windowed_;
  int lobe_ = 2;  // the main lobe's half width, bins
  double levelPerPower_ = 1;
  struct Fft;
  std::unique_ptr<Fft> fft_;
  double squares_ = 1;  // sum w^2
  // P[0 .. N/2], then the time fit's mean squares of the sine and of the residual,
  // averaged alike: the average, the newest block's, their sum (Mean) and the newest
  // blocks' (Mean); the peak hold.
  std::vector<double> power_, newest_, sum_, held_;
  std::vector<std::vector<double>> ring_;
  long long blocks_ = 0;
  bool fitted_ = false;
};

// The newest frames of both channels, appended capture buffer by capture buffer.
class FrameHistory {
 public:
  explicit FrameHistory(int frames);
  // Appends a store's newest buffer (bufferSizeBytes / 4 stereo frames).
  void Append(const Store& store, int bufferSizeBytes);
  long long Total() const { return total_; }  // frames appended since made
  // The `count` frames of a channel (0 first sample, 1 second) before frame `end`,
  // oldest first; false where they are no longer (or not yet) all held.
  bool Take(int channel, long long end, int count, std::vector<float>& out) const;

 private:
  int size_;
  std::vector<float> left_, right_;
  long long total_ = 0;
};

}  // namespace measure
