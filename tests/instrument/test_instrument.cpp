// The instrument without a window, with the in-process device: one reading per capture
// buffer and one when the input stops delivering; when the sound's state is looked at;
// a tool's temporary generator setting and the slider's setting given back, each heard
// at once.
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "audioio/InProcessDevice.h"
#include "generator/Sine.h"
#include "instrument/Instrument.h"

using audioio::InProcessDevice;
using instrument::Row;

class InstrumentTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InProcessDevice::Install(); }

  void oneReadingPerBufferThenNoData() {
    instrument::Instrument engine;
    QSignalSpy measured(&engine, &instrument::Instrument::Measured);
    QVERIFY(engine.In().Start());
    std::vector<std::int16_t> buffer(22050);
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<std::int16_t>(i % 7 * 1000 - 3000);
    InProcessDevice::Capturing()->Capture(buffer);
    QCoreApplication::processEvents();
    QCOMPARE(measured.count(), 1);
    const auto live = measured.takeFirst().at(0).value<instrument::Reading>();
    QVERIFY(live.live);
    QCOMPARE(live.buffer, std::uint64_t{1});
    QVERIFY(live.rows[Row::Yellow].mv > 0 && live.rows[Row::Blue].mv > 0);
    QCOMPARE(live, engine.Current());  // asked at once, the same reading
    // Nothing more comes: the instrument says so once, with no value left standing.
    QTRY_COMPARE_WITH_TIMEOUT(measured.count(), 1, 3000);
    const auto stale = measured.takeFirst().at(0).value<instrument::Reading>();
    QVERIFY(!stale.live);
    QCOMPARE(stale.rows[Row::Yellow].text, std::string(instrument::kNoReading));
    QCOMPARE(stale.rows[Row::Blue].mv, 0.0);
    QVERIFY(!stale.rows[Row::Blue].overRange);
    QTest::qWait(600);
    QCOMPARE(measured.count(), 0);
  }

  // Asked for, each buffer's reading carries the waveform's measurements of that buffer
  // (a 1 kHz pair, yellow 90 degrees ahead, equal in counts: equal in volts, with no factor
  // stored both channels are on one scale); once the input stops delivering, none is left
  // standing. Not asked for, none is made.
  void waveformOnlyWhenAskedAndNeverStale_data() {
    QTest::addColumn<bool>("asked");
    QTest::newRow("asked") << true;
    QTest::newRow("not asked") << false;
  }
  void waveformOnlyWhenAskedAndNeverStale() {
    QFETCH(bool, asked);
    instrument::Instrument engine;
    engine.SetWaveformMeasured(asked);
    QSignalSpy measured(&engine, &instrument::Instrument::Measured);
    QVERIFY(engine.In().Start());
    std::vector<std::int16_t> buffer(22050);
    for (std::size_t n = 0; n < buffer.size() / 2; ++n) {
      const double angle = 2 * M_PI * 1000 * static_cast<double>(n) / 44100;
      buffer[2 * n] = static_cast<std::int16_t>(std::lrint(5000 * std::cos(angle)));
      buffer[2 * n + 1] = static_cast<std::int16_t>(std::lrint(5000 * std::sin(angle)));
    }
    InProcessDevice::Capturing()->Capture(buffer);
    QCoreApplication::processEvents();
    QCOMPARE(measured.count(), 1);
    const auto live = measured.takeFirst().at(0).value<instrument::Reading>();
    QCOMPARE(live.waveform.has_value(), asked);
    if (asked) {
      QVERIFY(std::fabs(live.waveform->yellow.frequencyHz.value_or(0) - 1000) < 1e-3);
      QVERIFY(std::fabs(live.waveform->phase.degrees.value_or(0) - 90) < 0.1);
      // The rows' own scales differ by 1.3 %.
      QVERIFY(std::fabs(live.waveform->yellow.vpp / live.waveform->blue.vpp - 1) < 1e-3);
      QCOMPARE(*live.waveform, instrument::WaveformReading(engine.Store(), 44100, {}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(measured.count(), 1, 3000);
    QVERIFY(!measured.takeFirst().at(0).value<instrument::Reading>().waveform);
    QVERIFY(!engine.Current().waveform);
  }

  // The sound's state is looked at with each buffer and no more often while buffers come
  // (no timer wakes the program between them), at once when a stream fails, and four
  // times a second while no buffer comes.
  void soundIsWatchedWithEachBufferAndAtOnceWhenAStreamFails() {
    instrument::Instrument engine;
    QSignalSpy watched(&engine, &instrument::Instrument::Watched);
    QVERIFY(engine.In().Start());
    const std::vector<std::int16_t> buffer(22050, 1000);
    for (int i = 0; i < 6; ++i) {
      InProcessDevice::Capturing()->Capture(buffer);
      QTest::qWait(150);
    }
    QCOMPARE(watched.count(), 6);
    watched.clear();
    InProcessDevice::Capturing()->Fail("disconnected");
    QTRY_VERIFY_WITH_TIMEOUT(!watched.isEmpty(), 200);  // the timer would wait 500 ms
    QVERIFY(!engine.Facts().inputRunning);
    QCOMPARE(engine.Facts().inputError, std::string("disconnected"));
    engine.In().Stop();
    watched.clear();
    QTest::qWait(1100);
    QVERIFY2(watched.count() >= 3 && watched.count() <= 5, qPrintable(QString::number(watched.count())));
  }

  void toolHoldsTheGeneratorAndGivesItBack() {
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    engine.HoldGenerator(20000, 25000);  // beyond the tools' limit: 10000 Hz
    QVERIFY(engine.Held());
    QCOMPARE(engine.Frequency(), instrument::Instrument::kMaxHeldFrequency);
    QCOMPARE(engine.Current().frequencyHz, 10000);
    QCOMPARE(engine.Current().rows[Row::Source], instrument::SourceReading(20000, std::nullopt));
    // The queued buffers are refilled with the held setting; the last of these frames carry it.
    auto lastPeak = [] {
      std::vector<std::int16_t> played;
      for (int i = 0; i < 20; ++i) {
        played = InProcessDevice::Playing()->Play(2000);
        QCoreApplication::processEvents();
      }
      return *std::max_element(played.begin(), played.end());
    };
    QVERIFY(lastPeak() > 19000);
    engine.ReleaseGenerator();
    QCOMPARE(engine.Amplitude(), 3000);
    QCOMPARE(engine.Frequency(), 50);
    QCOMPARE(engine.Current().rows[Row::Source].text, std::string("0.18 V"));
    QVERIFY(lastPeak() <= 3000);
  }

  // Each change of what plays is heard in the very next samples, each the formula's at
  // its own index; a slider's change while a tool holds the generator waits for the
  // release.
  void changesOfWhatPlaysAreHeardAtOnce() {
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    std::int64_t index = 0;
    auto playsNext = [&](int amplitude, int frequency) {
      const std::vector<std::int16_t> played = InProcessDevice::Playing()->Play(700);
      QCoreApplication::processEvents();
      for (int i = 0; i < 700; ++i)
        if (played[static_cast<std::size_t>(i)] !=
            generator::SampleAt(index + i, 22050, frequency, amplitude))
          return false;
      index += 700;
      return true;
    };
    QVERIFY(playsNext(3000, 50));
    engine.HoldGenerator(20000, 5000);
    QVERIFY(playsNext(20000, 5000));
    engine.SetGenerator(6000, 440);
    QVERIFY(playsNext(20000, 5000));
    engine.HoldGenerator(12000, 1000);
    QVERIFY(playsNext(12000, 1000));
    engine.ReleaseGenerator();
    QVERIFY(playsNext(6000, 440));
  }
};

QTEST_GUILESS_MAIN(InstrumentTest)
#include "test_instrument.moc"
