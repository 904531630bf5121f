// Painting a case, a face and a needle move on an 800 x 165 canvas.
#include <QWidget>

#include "bench/QtBenchMain.h"
#include "meters/Case.h"
#include "meters/Face.h"
#include "meters/Needle.h"
#include "vcl/TImage.h"

namespace {

// The parent is declared first because the image takes its address; members are destroyed in
// reverse order, so it also outlives the image.
struct Row {
  QWidget parent;
  vcl::TImage image{&parent, 0, 0, 800, 165};
};

void BM_Case(benchmark::State& state) {
  Row row;
  for (auto _ : state) {
    meters::DrawRowCase(row.image.Canvas(), meters::Hue::Yellow);
    row.image.Canvas().Flush();
  }
}
BENCHMARK(BM_Case)->Unit(benchmark::kMicrosecond);

void BM_Face(benchmark::State& state) {
  Row row;
  // Drawn once ahead of the loop, so the case stays out of the measured time.
  meters::DrawRowCase(row.image.Canvas(), meters::Hue::Cyan);
  for (auto _ : state) {
    meters::DrawFace(row.image.Canvas(), meters::Hue::Cyan, meters::BlueFace(meters::Range::mV300));
    row.image.Canvas().Flush();
  }
}
BENCHMARK(BM_Face)->Unit(benchmark::kMicrosecond);

void BM_NeedleMove(benchmark::State& state) {
  Row row;
  meters::DrawRowCase(row.image.Canvas(), meters::Hue::Grey);
  std::int32_t drawn = 0;
  int step = 0;
  for (auto _ : state) {
    // Positions run from 100 to 699 and start over, so each pass asks for a different place than
    // the one before.
    meters::DrawNeedle(row.image.Canvas(), meters::kSourceNeedle, 100 + (step++ % 600), drawn);
    row.image.Canvas().Flush();
  }
}
BENCHMARK(BM_NeedleMove)->Unit(benchmark::kMicrosecond);

}  // namespace

KAVOLT_QT_BENCHMARK_MAIN()
