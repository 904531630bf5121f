// What `kavolt --measure` spends per capture buffer beyond the sound server: copying the
// buffer into the store, the measuring pass of both channels, the over-range check and
// one formatted line (CSV or text) with its time stamp. BM_PassOnly is the instrument's
// measuring pass alone on a new buffer, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/BenchCapture.h"
#include "instrument/LogLine.h"
#include "measure/Calibration.h"

namespace {

using instrument::Entry;
using instrument::Row;

struct Fixture {
  measure::Store store;
  std::unique_ptr<measure::ChannelSamples> yellow = std::make_unique<measure::ChannelSamples>(),
                                           blue = std::make_unique<measure::ChannelSamples>();
  measure::PassMemo yellowMemo, blueMemo;
  std::vector<std::uint8_t> capture = BenchCapture();
  // The instrument's measuring pass of both input rows (Instrument::MeasureInputs).
  std::pair<double, double> Pass() {
    return measure::MeasureChannels(store, 44100,
                                    {measure::kYellowChannel, Entry(Row::Yellow).gain, *yellow, yellowMemo},
                                    {measure::kBlueChannel, Entry(Row::Blue).gain, *blue, blueMemo});
  }
  // What the instrument does with a capture buffer (instrument/Instrument.cpp).
  instrument::Reading Buffer() {
    measure::CopyCapture(store, capture.data(), 44100);
    instrument::Reading r;
    const auto [y, b] = Pass();
    r.rows[Row::Blue] = instrument::InputReading(Row::Blue, b, std::nullopt,
                                                 measure::OverRange(measure::kBlueChannel, store, 44100));
    r.rows[Row::Yellow] = instrument::InputReading(Row::Yellow, y, std::nullopt,
                                                   measure::OverRange(measure::kYellowChannel, store, 44100));
    r.rows[Row::Source] = instrument::SourceReading(3000, std::nullopt);
    r.generating = true;
    r.frequencyHz = 50;
    return r;
  }
};

void BM_PassOnly(benchmark::State& state) {
  Fixture f;
  measure::CopyCapture(f.store, f.capture.data(), 44100);
  for (auto _ : state) {
    ++f.store.generation;  // as if a new buffer had arrived
    benchmark::DoNotOptimize(f.Pass());
  }
}
BENCHMARK(BM_PassOnly)->Unit(benchmark::kMicrosecond);

void BM_MeasureCsvLine(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(instrument::CsvLine(instrument::Now(), f.Buffer()));
}
BENCHMARK(BM_MeasureCsvLine)->Unit(benchmark::kMicrosecond);

void BM_MeasureTextLine(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(instrument::TextLine(instrument::Now(), f.Buffer()));
}
BENCHMARK(BM_MeasureTextLine)->Unit(benchmark::kMicrosecond);

// The line alone: time stamp and formatting.
void BM_CsvLineOnly(benchmark::State& state) {
  Fixture f;
  const instrument::Reading r = f.Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(instrument::CsvLine(instrument::Now(), r));
}
BENCHMARK(BM_CsvLineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
