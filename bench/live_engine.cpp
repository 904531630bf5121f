// The engine alone, no window, for scripts/cpu-share: its capture from the default input
// and its 50 Hz sine on the default output, with KAVOLT_LIVE_VIEWS views (1 unless set)
// wanting the live blocks and doing nothing with them but count their frames. What it
// costs beside `KAVOLT_LIVE_VIEWS=0` is the live handover itself; it runs until killed.
//   KAVOLT_LIVE_VIEWS=1 scripts/cpu-share build/bench/live_engine 30
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "instrument/Instrument.h"
#include "tools/EngineFeed.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* views = std::getenv("KAVOLT_LIVE_VIEWS");
  const int wanted = views ? std::atoi(views) : 1;
  instrument::Instrument engine;
  tools::EngineFeed feed(engine);
  long long frames = 0;
  QObject::connect(&feed, &tools::Feed::Live, [&](const tools::LiveBlock& block) {
    frames += static_cast<long long>(block.samples.size() / 2);
  });
  engine.SetGenerator(10000, 50);
  engine.ReloadCalibration();
  for (int v = 0; v < wanted; ++v) feed.WantLive(true);
  if (!engine.Out().Start() || !engine.In().Start()) {
    std::fprintf(stderr, "live_engine: %s%s\n", engine.Out().ErrorText().c_str(),
                 engine.In().ErrorText().c_str());
    return 1;
  }
  return app.exec();
}
