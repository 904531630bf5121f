// Filling one 8192-byte output buffer (4096 samples; it plays for 186 ms).
#include <benchmark/benchmark.h>

#include <array>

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

}  // namespace
