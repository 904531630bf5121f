// A measuring pass of both channels: on a new capture buffer, on an unchanged store, and
// two floors: a loop that only sums the squares of the store's 2 x 22050 positions, and
// a plain 64-bit sum of squares of the capture's 11025 stereo frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchCapture.h"
#include "measure/Channel.h"

namespace {

struct Fixture {
  measure::Store store;
  measure::ChannelSamples yellow{}, blue{};
  measure::PassMemo yellowMemo, blueMemo;
  std::vector<std::uint8_t> capture = BenchCapture();
  Fixture() { measure::CopyCapture(store, capture.data(), 44100); }
  // Both channels at once, as the measuring run and the log measure a buffer.
  double Pass() {
    const auto [b, y] =
        measure::MeasureChannels(store, 44100, {measure::kBlueChannel, 1.62288, blue, blueMemo},
                                 {measure::kYellowChannel, 0.066752, yellow, yellowMemo});
    return b + y;
  }
  // One channel after the other, as the window's refresh pass measures its two rows.
  double PassOneByOne() {
    return measure::MeasureChannel(measure::kBlueChannel, store, 44100, 1.62288, blue, blueMemo) +
           measure::MeasureChannel(measure::kYellowChannel, store, 44100, 0.066752, yellow, yellowMemo);
  }
};

void BM_PassNewBuffer(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    ++f.store.generation;  // as if a new buffer had arrived
    benchmark::DoNotOptimize(f.Pass());
  }
}
BENCHMARK(BM_PassNewBuffer)->Unit(benchmark::kMicrosecond);

void BM_PassNewBufferOneByOne(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    ++f.store.generation;
    benchmark::DoNotOptimize(f.PassOneByOne());
  }
}
BENCHMARK(BM_PassNewBufferOneByOne)->Unit(benchmark::kMicrosecond);

void BM_PassUnchangedStore(benchmark::State& state) {
  Fixture f;
  f.Pass();
  for (auto _ : state) benchmark::DoNotOptimize(f.Pass());
}
BENCHMARK(BM_PassUnchangedStore)->Unit(benchmark::kMicrosecond);

void BM_FloorSumOfSquares(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    double sum = 0;
    for (int k = 0; k < 2 * 22050; ++k) {
      const std::int32_t s = f.store.values[static_cast<std::size_t>(k)];
      sum += static_cast<double>(s * s);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FloorSumOfSquares)->Unit(benchmark::kMicrosecond);

// The floor a pass is measured against: a plain 64-bit sum of squares of the capture's
// own 11025 stereo frames of 16-bit samples, as they come from the card.
void BM_FloorInt16SumOfSquares(benchmark::State& state) {
  Fixture f;
  std::vector<std::int16_t> samples(22050);
  std::memcpy(samples.data(), f.capture.data(), f.capture.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples.data());
    std::int64_t sum = 0;
    for (const std::int16_t s : samples) sum += static_cast<std::int64_t>(s) * s;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FloorInt16SumOfSquares)->Unit(benchmark::kMicrosecond);

void BM_ReadoutTexts(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(measure::ReadoutText(measure::Readout::Millivolts, 47.1993));
    benchmark::DoNotOptimize(measure::ReadoutText(measure::Readout::Volts, 44.48));
  }
}
BENCHMARK(BM_ReadoutTexts);

}  // namespace
