// The trend window's cost per reading: a reading added at one per 250 ms of the window's
// clock and the window painted as the event loop paints it, in the 60-minute span, from
// empty (its first minute) and with the span full (an hour of readings before).
#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QTest>

#include "bench/QtBenchMain.h"
#include "bench/TrendReadings.h"
#include "ui/TrendWindow.h"

namespace {

// Counts the paint events of one window's widgets (so the figure is known to include them).
class PaintCount : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  long long paints = 0;
};

// Everything the reading set off: the window's own updates, the plot's, the paint.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void AddAndPaint(benchmark::State& state, long long filled) {
  bench::QuietFeed feed;
  ui::TrendWindow window(feed);
  window.span->setCurrentIndex(3);  // 60 min
  window.hold->setChecked(true);    // filled without drawing, then drawn once
  long long t = -250 * filled, n = 0;
  while (t < 0) window.Add(bench::TrendReading(n++), t += 250);
  window.hold->setChecked(false);
  window.Redraw(t);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was not shown");
  Settle();
  PaintCount count;
  qApp->installEventFilter(&count);
  for (auto _ : state) {
    window.Add(bench::TrendReading(n++), t += 250);
    Settle();
  }
  qApp->removeEventFilter(&count);
  state.counters["paints"] = benchmark::Counter(static_cast<double>(count.paints) / state.iterations());
}

void BM_TrendAddEmptySpan(benchmark::State& state) { AddAndPaint(state, 0); }
// The first minute's readings: the span stays nearly empty.
BENCHMARK(BM_TrendAddEmptySpan)->Unit(benchmark::kMicrosecond)->Iterations(240);

void BM_TrendAddFullHour(benchmark::State& state) { AddAndPaint(state, bench::kHourBuffers); }
BENCHMARK(BM_TrendAddFullHour)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace

KAVOLT_QT_BENCHMARK_MAIN()
