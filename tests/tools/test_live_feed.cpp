// The engine's feed hands the capture over as it comes while views want it, with the
// in-process device: the readings and log lines are those of a run without it, the live
// blocks are the captured samples, and the views' wishes are counted (the tap opens with
// the first and closes with the last, also when a feed goes, and a feed outliving its
// engine leaves it alone).
#include <QTest>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "instrument/Instrument.h"
#include "instrument/LogLine.h"
#include "tools/EngineFeed.h"

using audioio::InProcessDevice;

namespace {

// 3.5 capture buffers of a stereo signal that changes all the time (so that each reading
// differs), handed to the device in 10 ms chunks.
std::vector<std::int16_t> Signal() {
  std::vector<std::int16_t> samples(3 * 22050 + 11024);
  std::uint32_t x = 7;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    samples[i] = static_cast<std::int16_t>(static_cast<int>(x >> 20) - 2048 + (i / 2 % 100) * 50);
  }
  return samples;
}

struct Run {
  std::vector<std::string> lines;  // the log's lines, at one time of day
  std::vector<instrument::Reading> readings;
  std::vector<std::int16_t> live;
  std::vector<bool> gaps;
  bool blocksAsTheEngine = true;  // rate and factors as the engine has them
};

Run Capture(int views) {
  instrument::Instrument engine;
  tools::EngineFeed feed(engine);
  Run run;
  QObject::connect(&feed, &tools::Feed::Buffer, [&](const instrument::Reading& reading) {
    if (!reading.live) return;
    instrument::Reading r = reading;
    r.time = {};
    run.readings.push_back(r);
    run.lines.push_back(instrument::CsvLine({}, r, engine.LogColumns()));
  });
  QObject::connect(&feed, &tools::Feed::Live, [&](const tools::LiveBlock& block) {
    run.live.insert(run.live.end(), block.samples.begin(), block.samples.end());
    run.gaps.push_back(block.gap);
    run.blocksAsTheEngine =
        run.blocksAsTheEngine && block.frameRate == 44100 && block.factors == engine.FactorsInUse();
  });
  for (int v = 0; v < views; ++v) feed.WantLive(true);
  if (!engine.In().Start()) return run;
  const std::vector<std::int16_t> signal = Signal();
  for (std::size_t at = 0; at < signal.size(); at += 882) {
    InProcessDevice::Capturing()->Capture(
        {signal.begin() + static_cast<long>(at),
         signal.begin() + static_cast<long>(std::min(at + 882, signal.size()))});
    QCoreApplication::processEvents();
  }
  return run;
}

}  // namespace

class LiveFeedTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InProcessDevice::Install(); }

  // One capture, two consumers: the readings and the log are the same to the bit with
  // and without the live blocks, and the blocks carry every captured sample in order.
  void readingsUnchangedWhileLiveBlocksFlow() {
    const Run without = Capture(0), with = Capture(2);
    QCOMPARE(without.readings.size(), std::size_t{3});
    QVERIFY(without.readings[0].rows != without.readings[1].rows);
    QVERIFY(without.readings == with.readings);
    QCOMPARE(with.lines, without.lines);
    QVERIFY(without.live.empty());
    QCOMPARE(with.live, Signal());
    QCOMPARE(with.gaps.size(), Signal().size() / 882 + 1);  // a block per chunk
    QVERIFY(with.gaps.front());                             // nothing came before the first
    QCOMPARE(std::count(with.gaps.begin(), with.gaps.end(), true), 1);
    QVERIFY(with.blocksAsTheEngine);
  }

  // The tap is open while any view of any feed wants it; a view's give-up without a wish,
  // and a feed that goes with its views' wishes, leave the count right.
  void viewsAreCounted() {
    instrument::Instrument engine;
    QVERIFY(engine.In().Start());
    const int buffer = engine.In().BufferSize() / 4, small = 882;
    auto first = std::make_unique<tools::EngineFeed>(engine);
    tools::EngineFeed second(engine);
    const auto tap = [&] { return engine.In().TapOpen() ? InProcessDevice::Capturing()->Fragment() : 0; };
    second.WantLive(false);  // nothing to give up
    QCOMPARE(tap(), 0);
    first->WantLive(true);
    QCOMPARE(tap(), small);
    first->WantLive(true);
    second.WantLive(true);
    first->WantLive(false);
    QCOMPARE(tap(), small);
    first.reset();  // one view of it still wanted the blocks
    QCOMPARE(tap(), small);
    second.WantLive(false);
    QCOMPARE(tap(), 0);
    QCOMPARE(InProcessDevice::Capturing()->Fragment(), buffer);
    QVERIFY(!engine.LiveWanted());
  }

  // The window's engine goes before its feed: a view's give-up and the feed's end touch
  // it no more (the sanitizer build sees any use after it is gone).
  void engineGoneBeforeTheFeed() {
    auto engine = std::make_unique<instrument::Instrument>();
    tools::EngineFeed feed(*engine);
    feed.WantLive(true);
    engine.reset();
    feed.WantLive(false);
  }
};

QTEST_GUILESS_MAIN(LiveFeedTest)
#include "test_live_feed.moc"
