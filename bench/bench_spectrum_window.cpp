// One update of the spectrum window (16384 points, both channels) as the capture brings
// it, painted: ten live blocks of 10 ms, the analysis they start, the plot, the readouts
// and the repaint on the offscreen platform. At ten updates a second the window's share
// of a core is 10 x the time of one; bench_spectrum has the analysis alone.
#include <QCoreApplication>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/QtBenchMain.h"
#include "generator/HeldSignal.h"
#include "tests/QuietFeed.h"
#include "ui/SpectrumWindow.h"

namespace {

class BlockFeed : public testfeed::QuietFeed {
 public:
  // 441 frames of a 997 Hz tone with its second harmonic and a little noise.
  void Send() {
    block.resize(2 * 441);
    for (int i = 0; i < 441; ++i, ++frame) {
      const double x = 2 * std::numbers::pi * 997 * frame / 44100.0;
      noise = noise * 1103515245 + 12345;
      const double s = 20000 * std::sin(x) + 200 * std::sin(2 * x) + (noise >> 16 & 7) - 3.5;
      block[2 * i] = static_cast<std::int16_t>(std::lround(s));
      block[2 * i + 1] = static_cast<std::int16_t>(std::lround(s / 4));
    }
    emit Live({block, 44100, {}, false});
  }
  std::vector<std::int16_t> block;
  long long frame = 0;
  unsigned noise = 1;
};

void BM_SpectrumWindowUpdate(benchmark::State& state) {
  BlockFeed feed;
  ui::SpectrumWindow window(feed);
  window.show();
  for (int i = 0; i < 40; ++i) feed.Send();  // the first 16384 frames
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const long long before = window.Spectrum().Updates();
    while (window.Spectrum().Updates() == before) feed.Send();
    QCoreApplication::processEvents();  // the repaint
  }
}
BENCHMARK(BM_SpectrumWindowUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

KAVOLT_QT_BENCHMARK_MAIN()
