// What the scope costs: a block of 10 ms added to the acquisition (the copy, the crossing
// search, a sweep's copy when one is shown), and one frame of the screen with both channels
// at a fast, a middle and a slow time base: Draw (the traces' points, the status line) and
// the whole screen painted into a retained image as into the window's backing store (the
// graticule's copy, the traces, the marks, the text). In the window a frame paints only
// where the traces were and are, and the copy to the X server comes on top. At 33 frames a
// second a frame's time over 30 ms is the share of a core the screen takes.
#include <QPainter>
#include <cmath>
#include <vector>

#include "bench/QtBenchMain.h"
#include "instrument/Reading.h"
#include "tools/Scope.h"
#include "ui/ScopeScreen.h"

namespace {

constexpr int kBlock = 441;

// Stereo frames of a 1 kHz sine at 0.5 V (yellow) and its 90° partner (blue), blocks of 10 ms.
std::vector<std::int16_t> Sines(int frames) {
  const double perCount = instrument::ChannelTrace(instrument::Row::Yellow, {}, {}).voltsPerCount;
  std::vector<std::int16_t> s(2 * static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    s[2 * n] =
        static_cast<std::int16_t>(std::lround(0.5 / perCount * std::sin(2 * M_PI * 1000.3 * n / 44100)));
    s[2 * n + 1] =
        static_cast<std::int16_t>(std::lround(0.5 / perCount * std::cos(2 * M_PI * 1000.3 * n / 44100)));
  }
  return s;
}

tools::ScopeSettings At(double secondsPerDiv) {
  tools::ScopeSettings s;
  s.secondsPerDiv = secondsPerDiv;
  s.trigger.hysteresis = 0.1;
  return s;
}

void BM_AddBlock(benchmark::State& state) {
  const std::vector<std::int16_t> signal = Sines(100 * kBlock);
  tools::ScopeAcquisition scope;
  scope.SetSettings(At(static_cast<double>(state.range(0)) * 1e-6));
  std::size_t at = 0;
  for (auto _ : state) {
    scope.Add(std::span(signal).subspan(at, 2 * kBlock), 44100, {}, false);
    at = (at + 2 * kBlock) % signal.size();
  }
}
BENCHMARK(BM_AddBlock)->Arg(20)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& state) {
  const double secondsPerDiv = static_cast<double>(state.range(0)) * 1e-6;
  const std::vector<std::int16_t> signal = Sines(44100);
  tools::ScopeAcquisition scope;
  scope.SetSettings(At(secondsPerDiv));
  scope.Add(signal, 44100, {}, false);
  ui::ScopeScreen screen;
  screen.resize(820, 640);
  ui::ScopeView view;
  view.secondsPerDiv = secondsPerDiv;
  QImage store(screen.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    screen.Draw(scope.Shown(), view, QStringLiteral("běží"), {});
    QPainter painter(&store);
    screen.Paint(painter);
    painter.end();
    benchmark::DoNotOptimize(store.constBits());
  }
}
BENCHMARK(BM_Frame)->Arg(20)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

KAVOLT_QT_BENCHMARK_MAIN();
