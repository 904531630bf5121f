// The function generator's waveforms, played while a tool holds the generator
// (instrument::Instrument::HoldGenerator with a HeldSignal).
//
// Periodic waveforms are sums of their Fourier series' harmonics, each one kept only if
// it lies below kBandHz and below half the frame rate: nothing is folded back into the
// audio band, so there are no alias components at all, and each harmonic has its
// theoretical level exactly (square, triangle and sawtooth of peak 1 before the band
// limit; the band-limited waveform's own peak then overshoots a little, Gibbs' ripple):
//   square    (4/pi)   sum over odd k        sin(k x) / k
//   triangle  (8/pi^2) sum over odd k        (-1)^((k-1)/2) sin(k x) / k^2
//   sawtooth  (2/pi)   sum over k            (-1)^(k+1) sin(k x) / k     (rising)
// The frequency is a whole number of hertz, so sample i has the phase frac(i f / R) of a
// turn and the waveform repeats exactly every R / gcd(f, R) samples: one such period is
// computed once per frame rate into a table (the cost grows as R^2 / f: a 1 Hz sawtooth
// at 48000 frames/s sums 20000 harmonics at 24000 phases; bench/bench_generator.cpp), and
// playing is a table look-up by an integer phase, with no drift however long it plays.
//
// Noise is a function of the sample index alone (a counter hashed), so that the output
// can compute any stretch again (a refilled queue) and get the same samples:
//   white  the sum of 4 uniform values (nearly Gaussian, bounded: crest factor 2 sqrt 3)
//   pink   Voss-McCartney: kPinkRows values, row j held for 2^j samples, plus a white
//          one; -3 dB per octave from about 10 Hz (at 44100 frames/s) to the top.
// A noise's peak is its bound (never exceeded); its RMS is the distribution's.
//
// A waveform may start at a phase of its own (turns): sample i is then at phase
// phase + frac(i f / R), so that the next setting goes on where the last one was
// (HeldSignal::StartingAt); the table then holds the phases phase + n gcd(f, R) / R.
//
// The level is given at the output in sample counts, as the peak or as the RMS; samples
// are rounded halves to even. A waveform whose peak would pass 32767 is made smaller so
// that it does not (Peak() and Rms() say what plays).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "generator/HeldSignal.h"

namespace generator {

enum class Waveform { Sine, Square, Triangle, Sawtooth, WhiteNoise, PinkNoise };
inline constexpr Waveform kWaveforms[] = {Waveform::Sine,     Waveform::Square,     Waveform::Triangle,
                                          Waveform::Sawtooth, Waveform::WhiteNoise, Waveform::PinkNoise};

// The waveforms' frequencies, Hz (the sweep keeps its own limit, Instrument::kMaxHeldFrequency).
constexpr int kMinWaveformFrequency = 1;
constexpr int kMaxWaveformFrequency = 20000;
// No harmonic is made at or above this (nor at or above half the frame rate).
constexpr int kBandHz = 20000;
constexpr int kPinkRows = 12;

// "sine", "square", "triangle", "sawtooth", "white", "pink": the names the command line takes.
std::string_view WaveformName(Waveform waveform);
std::optional<Waveform> WaveformNamed(std::string_view name);
inline bool IsNoise(Waveform w) { return w == Waveform::WhiteNoise || w == Waveform::PinkNoise; }

// Harmonic k's peak (k >= 1) of a periodic waveform of peak 1 before the band limit, with
// its sign; 0 for a harmonic it does not have, and for noise.
double HarmonicPeak(Waveform waveform, int k);

enum class Level { Peak, Rms };

class HeldWaveform final : public HeldSignal {
 public:
  // `frequency` is kept within kMinWaveformFrequency .. kMaxWaveformFrequency (ignored for
  // noise), `level` (sample counts) within 0 .. what keeps the peak at 32767.
  HeldWaveform(Waveform waveform, int frequency, double level, Level kind, double phase = 0);
  void Fill(std::int16_t* samples, int count, std::int64_t first, int frameRate) const override;
  double PhaseAt(std::int64_t index, int frameRate) const override;
  std::unique_ptr<const HeldSignal> StartingAt(double phase) const override;

  Waveform Shape() const { return waveform_; }
  int Frequency() const { return frequency_; }
  // What plays at this frame rate, in sample counts before rounding: the largest |sample|
  // (the bound, for noise) and the RMS (the harmonics' own, or the distribution's).
  double Peak(int frameRate) const;
  double Rms(int frameRate) const;

 private:
  // One period at a frame rate: the samples at phases n / size of a turn, n = 0 .. size-1.
  struct Table {
    int frameRate = 0;
    int step = 0;  // gcd(frequency, frame rate): the phase numerator's step per table entry
    std::vector<std::int16_t> samples;
    double peak = 0, rms = 0;  // of the unrounded samples
  };
  const Table& TableFor(int frameRate) const;

  Waveform waveform_;
  int frequency_;
  double level_;
  Level kind_;
  double phase_;      // turns, 0 <= phase < 1
  double scale_ = 0;  // noise: counts per unit of the generator's noise
  // Filled on the first Fill at a rate (the output's filling thread, the only caller).
  mutable std::shared_ptr<const Table> table_;
};

}  // namespace generator
