// Filling one output buffer: the sliders' 8192 bytes (4096 samples at 22050 frames/s, 186 ms),
// and a held sine's 16384 bytes (8192 samples at 44100 frames/s, the same 186 ms); the
// function generator's waveforms: a buffer of each, and the one-off cost of a periodic
// waveform's table at a new setting (its harmonics summed: dearest at the lowest
// frequencies, a 1 Hz sawtooth at 48000 frames/s), also where it goes on from another
// setting's phase (a change while held: the whole table, with no symmetry to halve it).
#include <benchmark/benchmark.h>

#include <array>

#include "generator/HeldSignal.h"
#include "generator/Sine.h"
#include "generator/Waveform.h"

namespace {

void BM_FillBuffer(benchmark::State& state) {
  std::array<std::uint8_t, 8192> buffer{};
  std::int64_t filled = 0;
  for (auto _ : state) {
    generator::FillBuffer(buffer.data(), 8192, filled++, 22050, 50, 3000);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_FillBuffer)->Unit(benchmark::kMicrosecond);

void BM_HeldSine(benchmark::State& state) {
  std::array<std::int16_t, 8192> buffer{};
  const generator::HeldSine sine(10000, 10000);
  std::int64_t first = 0;
  for (auto _ : state) {
    sine.Fill(buffer.data(), 8192, first, 44100);
    first += 8192;
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_HeldSine)->Unit(benchmark::kMicrosecond);

// A buffer of a waveform whose table is made.
void BM_HeldWaveform(benchmark::State& state) {
  std::array<std::int16_t, 8192> buffer{};
  const auto waveform = static_cast<generator::Waveform>(state.range(0));
  const generator::HeldWaveform signal(waveform, 1000, 8000, generator::Level::Rms);
  signal.Fill(buffer.data(), 1, 0, 48000);
  std::int64_t first = 0;
  for (auto _ : state) {
    signal.Fill(buffer.data(), 8192, first, 48000);
    first += 8192;
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetLabel(std::string(generator::WaveformName(waveform)));
}
BENCHMARK(BM_HeldWaveform)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A new setting's table: waveform, frequency (Hz), starting phase (thousandths of a turn),
// at 48000 frames/s.
void BM_WaveformTable(benchmark::State& state) {
  std::array<std::int16_t, 1> sample{};
  const auto waveform = static_cast<generator::Waveform>(state.range(0));
  const int frequency = static_cast<int>(state.range(1));
  const double phase = static_cast<double>(state.range(2)) / 1000;
  for (auto _ : state) {
    const generator::HeldWaveform signal(waveform, frequency, 8000, generator::Level::Rms, phase);
    signal.Fill(sample.data(), 1, 0, 48000);
    benchmark::DoNotOptimize(sample.data());
  }
  state.SetLabel(std::string(generator::WaveformName(waveform)) + " " + std::to_string(frequency) + " Hz" +
                 (phase != 0 ? " in phase" : ""));
}
BENCHMARK(BM_WaveformTable)
    ->Args({1, 1000, 0})
    ->Args({1, 997, 0})
    ->Args({3, 997, 0})
    ->Args({1, 20, 0})
    ->Args({1, 7, 0})
    ->Args({1, 1, 0})
    ->Args({3, 1, 0})
    ->Args({2, 1, 0})
    ->Args({1, 997, 300})
    ->Args({1, 1, 300})
    ->Args({3, 1, 300})
    ->Args({2, 1, 300})
    ->Unit(benchmark::kMillisecond);

}  // namespace
