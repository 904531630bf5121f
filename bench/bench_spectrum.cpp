// The spectrum's analysis of both channels, as one update of a spectrum running at 16384
// points (and the shortest and longest lengths): window, FFT, averaging, the time fit of
// THD+N, and the peak and distortion figures read after it. At 10 updates a second, the
// share of a core is 10 x the time of one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measure/FftAnalysis.h"

namespace {

void BM_SpectrumBothChannels(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  measure::Analyser yellow(points, measure::SpectrumWindow::BlackmanHarris, 44100,
                           {measure::Averaging::Exponential, 8});
  measure::Analyser blue(points, measure::SpectrumWindow::BlackmanHarris, 44100,
                         {measure::Averaging::Exponential, 8});
  std::vector<float> left(points), right(points);
  for (int n = 0; n < points; ++n) {
    const double t = n / 44100.0;
    left[n] = static_cast<float>(std::nearbyint(20000 * std::sin(2 * std::numbers::pi * 997 * t) +
                                                200 * std::sin(2 * std::numbers::pi * 1994 * t)));
    right[n] = static_cast<float>(std::nearbyint(5000 * std::sin(2 * std::numbers::pi * 997 * t + 1)));
  }
  for (auto _ : state) {
    yellow.Add(left);
    blue.Add(right);
    benchmark::DoNotOptimize(yellow.Distortions());
    benchmark::DoNotOptimize(blue.Distortions());
  }
}
BENCHMARK(BM_SpectrumBothChannels)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
