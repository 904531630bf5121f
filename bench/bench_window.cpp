// The whole refresh pass of the window (with a new capture buffer, and with nothing
// changed), and the time from creating the window to its first painted frame.
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "bench/QtBenchMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

// Hands a buffer to the window through its capture component, as the sound thread does,
// so that the input counts as delivering (a stalled input shows no reading instead).
void Deliver(TForm1& form, const std::vector<std::int16_t>& buffer) {
  audioio::InProcessDevice::Capturing()->Capture(buffer);
  QCoreApplication::processEvents();
  (void)form;
}

std::vector<std::int16_t> Buffer(int amplitude) {
  std::vector<std::int16_t> b(22050);
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * 50 * double(i / 2) / 44100)));
  return b;
}

void BM_RefreshPassNewBuffer(benchmark::State& state) {
  audioio::InProcessDevice::Install();
  TForm1 form;
  auto a = Buffer(3000), b = Buffer(6000);
  bool flip = false, done = true;
  for (auto _ : state) {
    auto& buffer = (flip = !flip) ? a : b;  // the needles move at every pass
    Deliver(form, buffer);
    form.MyIdleEvent(nullptr, done);
    form.Image1->Canvas().Flush();
  }
}
BENCHMARK(BM_RefreshPassNewBuffer)->Unit(benchmark::kMicrosecond);

void BM_RefreshPassNothingChanged(benchmark::State& state) {
  audioio::InProcessDevice::Install();
  TForm1 form;
  auto a = Buffer(3000);
  Deliver(form, a);
  bool done = true;
  form.MyIdleEvent(nullptr, done);
  form.MyIdleEvent(nullptr, done);
  std::int64_t passes = 0;
  for (auto _ : state) {
    if (++passes % 4096 == 0) {  // the same buffer again now and then keeps the input live
      state.PauseTiming();
      Deliver(form, a);
      form.MyIdleEvent(nullptr, done);
      state.ResumeTiming();
    }
    form.MyIdleEvent(nullptr, done);
  }
}
BENCHMARK(BM_RefreshPassNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_StartToFirstPaint(benchmark::State& state) {
  audioio::InProcessDevice::Install();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    auto* form = new TForm1;
    form->show();
    QTest::qWaitForWindowExposed(form);
    QCoreApplication::processEvents();
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    delete form;
  }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

KAVOLT_QT_BENCHMARK_MAIN()
