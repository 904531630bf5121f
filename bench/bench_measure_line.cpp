// What `kavolt --measure` spends per capture buffer beyond the sound server: copying the
// buffer into the store, the measuring pass of both channels, the over-range check and
// one formatted line (CSV or text) with its time stamp. BM_PassOnly is the window's
// measuring pass alone on a new buffer, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchCapture.h"
#include "measure/LogLine.h"

namespace {

struct Fixture {
  measure::Store store;
  std::unique_ptr<measure::ChannelSamples> yellow = std::make_unique<measure::ChannelSamples>(),
                                           blue = std::make_unique<measure::ChannelSamples>();
  std::unique_ptr<measure::SquareSums> yellowSums = std::make_unique<measure::SquareSums>(),
                                       blueSums = std::make_unique<measure::SquareSums>();
  measure::PassMemo yellowMemo, blueMemo;
  std::vector<std::uint8_t> capture = BenchCapture();
  measure::Reading Buffer() {
    measure::CopyCapture(store, capture.data(), 44100);
    measure::Reading r = measure::MeasureBuffer(store, 44100, {*yellow, *yellowSums, yellowMemo},
                                                {*blue, *blueSums, blueMemo}, {});
    r.sourceMv = 180;
    r.frequencyHz = 50;
    return r;
  }
};

void BM_PassOnly(benchmark::State& state) {
  Fixture f;
  measure::CopyCapture(f.store, f.capture.data(), 44100);
  for (auto _ : state) {
    ++f.store.generation;  // as if a new buffer had arrived
    benchmark::DoNotOptimize(measure::MeasureChannel(measure::kBlueChannel, f.store, 44100,
                                                     measure::kBlueGain, *f.blue, *f.blueSums, f.blueMemo) +
                             measure::MeasureChannel(measure::kYellowChannel, f.store, 44100,
                                                     measure::kYellowGain, *f.yellow, *f.yellowSums,
                                                     f.yellowMemo));
  }
}
BENCHMARK(BM_PassOnly)->Unit(benchmark::kMicrosecond);

void BM_MeasureCsvLine(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(measure::CsvLine(measure::Now(), f.Buffer()));
}
BENCHMARK(BM_MeasureCsvLine)->Unit(benchmark::kMicrosecond);

void BM_MeasureTextLine(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(measure::TextLine(measure::Now(), f.Buffer()));
}
BENCHMARK(BM_MeasureTextLine)->Unit(benchmark::kMicrosecond);

// The line alone: time stamp and formatting.
void BM_CsvLineOnly(benchmark::State& state) {
  const measure::Reading r{47.1994, 44.4818, 180.0, 50, false, false, false};
  for (auto _ : state) benchmark::DoNotOptimize(measure::CsvLine(measure::Now(), r));
}
BENCHMARK(BM_CsvLineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
