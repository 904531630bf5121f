// The waveform's measurements of one capture buffer (0.25 s, 11025 stereo frames): both
// channels and their phase, as the scope and --frequency measure each buffer; one
// channel alone; the trigger's first crossing. A sine pair of the frequency given (Hz),
// yellow 45 degrees ahead of blue, at 0.3 V.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "measure/Trace.h"
#include "measure/Trigger.h"
#include "measure/Waveform.h"

namespace {

constexpr int kFrames = 11025;

struct Buffer {
  std::vector<std::int32_t> stereo = std::vector<std::int32_t>(2 * kFrames);
  measure::Trace yellow, blue;
  explicit Buffer(double hz) {
    const double volts = measure::VoltsPerCount(measure::kYellowChannel, 0.066752, std::nullopt);
    const double peak = 0.3 * std::numbers::sqrt2 / volts;
    for (int n = 0; n < kFrames; ++n) {
      const double angle = 2 * std::numbers::pi * hz * n / measure::kCaptureFrameRate + 0.3;
      stereo[2 * n] = static_cast<std::int32_t>(std::lrint(peak * std::sin(angle + std::numbers::pi / 4)));
      stereo[2 * n + 1] = static_cast<std::int32_t>(std::lrint(peak * std::sin(angle)));
    }
    yellow = {stereo, 2, 0, measure::kCaptureFrameRate, volts};
    blue = {stereo, 2, 1, measure::kCaptureFrameRate, volts};
  }
};

void BM_MeasureScope(benchmark::State& state) {
  const Buffer b(static_cast<double>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(measure::MeasureScope(b.yellow, b.blue));
}
BENCHMARK(BM_MeasureScope)->Arg(20)->Arg(1000)->Arg(9000)->Unit(benchmark::kMicrosecond);

void BM_MeasureWaveform(benchmark::State& state) {
  const Buffer b(static_cast<double>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(measure::MeasureWaveform(b.yellow));
}
BENCHMARK(BM_MeasureWaveform)->Arg(20)->Arg(1000)->Arg(9000)->Unit(benchmark::kMicrosecond);

void BM_FindTrigger(benchmark::State& state) {
  const Buffer b(static_cast<double>(state.range(0)));
  const measure::TriggerSettings trigger{0.1, measure::Slope::Rising, 0.02};
  for (auto _ : state) benchmark::DoNotOptimize(measure::FindTrigger(b.yellow, trigger, 100));
}
BENCHMARK(BM_FindTrigger)->Arg(1000)->Arg(9000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
