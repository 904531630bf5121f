// What a sweep's look at one capture buffer costs on the window thread: one fit of both
// channels over the whole buffer (a buffer that carries the set frequency from its start),
// and the most it can cost, a buffer that never does (every tail tried, down to the
// shortest, then the whole buffer again).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measure/Sweep.h"

namespace {

struct Buffer {
  std::vector<std::int32_t> values = std::vector<std::int32_t>(2 * 11025);
  measure::SweepBuffer buffer;
  explicit Buffer(double frequency) {
    for (int n = 0; n < 11025; ++n)
      values[2 * n] = values[2 * n + 1] = static_cast<std::int32_t>(
          std::lround(10000 * std::sin(2 * std::numbers::pi * frequency * n / 44100)));
    buffer.samples = values;
    buffer.yellow.mvPerPeak = buffer.blue.mvPerPeak = 0.033376;
  }
};

void BM_LookCarries(benchmark::State& state) {
  const Buffer b(1000);
  for (auto _ : state) benchmark::DoNotOptimize(measure::LookAt(b.buffer, 1000, 500));
}
BENCHMARK(BM_LookCarries)->Unit(benchmark::kMicrosecond);

void BM_LookStale(benchmark::State& state) {
  const Buffer b(500);  // still the previous point's frequency
  for (auto _ : state) benchmark::DoNotOptimize(measure::LookAt(b.buffer, 1000, 500));
}
BENCHMARK(BM_LookStale)->Unit(benchmark::kMicrosecond);

}  // namespace
