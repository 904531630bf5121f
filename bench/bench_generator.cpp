// Filling one output buffer: the sliders' 8192 bytes (4096 samples at 22050 frames/s, 186 ms),
// and a held sine's 16384 bytes (8192 samples at 44100 frames/s, the same 186 ms).
#include <benchmark/benchmark.h>

#include <array>

#include "generator/HeldSignal.h"
#include "generator/Sine.h"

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

}  // namespace
