// The instrument without a window, with the in-process device: one reading per capture
// buffer and one when the input stops delivering; when the sound's state is looked at;
// a tool's temporary generator setting (a sine, or a signal of its own, at the device's
// rate) and the slider's setting given back, each heard at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "audioio/InProcessDevice.h"
#include "generator/Sine.h"
#include "generator/Waveform.h"
#include "instrument/Instrument.h"
#include "instrument/PlausibleFactor.h"

using audioio::InProcessDevice;
using instrument::Row;

class InstrumentTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InProcessDevice::Install(); }
  void cleanup() { InProcessDevice::SetDeviceRate(48000); }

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
    // The output is opened again at the device's rate with the held setting; these frames carry it.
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

  // A tool's own signal plays as it makes it: at the device's rate, from the index the
  // output has reached; the readings say the amplitude and frequency the tool gives.
  void toolsOwnSignalPlays() {
    struct Ramp final : generator::HeldSignal {  // the index and rate, as samples
      void Fill(std::int16_t* samples, int count, std::int64_t first, int frameRate) const override {
        for (int k = 0; k < count; ++k)
          samples[k] = static_cast<std::int16_t>((first + k) % 1000 + frameRate / 1000);
      }
    };
    instrument::Instrument engine;
    QVERIFY(engine.Out().Start());
    engine.HoldGenerator(15000, 2000, std::make_unique<Ramp>());
    QCOMPARE(engine.Current().frequencyHz, 2000);
    QCOMPARE(engine.Current().rows[Row::Source], instrument::SourceReading(15000, std::nullopt));
    std::vector<std::int16_t> expected(5000);
    for (int i = 0; i < 5000; ++i)
      expected[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 1000 + 48);
    QCOMPARE(InProcessDevice::Playing()->Play(5000), expected);
    engine.HoldGenerator(15000, 2000);  // back to a sine: the queue refilled at once
    std::vector<std::int16_t> sine(100);
    generator::HeldSine(15000, 2000).Fill(sine.data(), 100, 5000, 48000);
    QCOMPARE(InProcessDevice::Playing()->Play(100), sine);
  }

  // A new waveform, frequency or level goes on in the phase the last one reached: it
  // starts Instrument::kInPhaseLeadMs after what the device has taken (the in-process
  // device says nothing of its queue, so that is what it has taken), the samples before
  // stay as they were, and a sine makes no step larger than its own slope allows (and the
  // change of level, for a new level).
  void changesGoOnInPhase_data() {
    QTest::addColumn<int>("fromShape");
    QTest::addColumn<int>("fromHz");
    QTest::addColumn<double>("fromPeak");
    QTest::addColumn<int>("toShape");
    QTest::addColumn<int>("toHz");
    QTest::addColumn<double>("toPeak");
    const auto sine = int(generator::Waveform::Sine);
    QTest::newRow("sine, new frequency") << sine << 1000 << 10000.0 << sine << 1500 << 10000.0;
    QTest::newRow("sine, new level") << sine << 997 << 10000.0 << sine << 997 << 4000.0;
    QTest::newRow("sine, 19 kHz to 3 Hz") << sine << 19000 << 8000.0 << sine << 3 << 8000.0;
    QTest::newRow("square to triangle") << int(generator::Waveform::Square) << 441 << 9000.0
                                        << int(generator::Waveform::Triangle) << 2000 << 9000.0;
    QTest::newRow("sawtooth, 50 Hz to 7 Hz") << int(generator::Waveform::Sawtooth) << 50 << 9000.0
                                             << int(generator::Waveform::Sawtooth) << 7 << 9000.0;
  }
  void changesGoOnInPhase() {
    QFETCH(int, fromShape);
    QFETCH(int, fromHz);
    QFETCH(double, fromPeak);
    QFETCH(int, toShape);
    QFETCH(int, toHz);
    QFETCH(double, toPeak);
    using generator::HeldWaveform;
    const auto made = [](int shape, int hz, double peak) {
      return std::make_unique<HeldWaveform>(generator::Waveform(shape), hz, peak, generator::Level::Peak);
    };
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    engine.HoldGenerator(10000, fromHz, made(fromShape, fromHz, fromPeak));
    const int rate = engine.GeneratorFrameRate();
    std::vector<std::int16_t> played;
    const auto play = [&](int frames) {
      for (int done = 0; done < frames; done += 600) {
        const std::vector<std::int16_t> chunk = InProcessDevice::Playing()->Play(600);
        played.insert(played.end(), chunk.begin(), chunk.end());
        QCoreApplication::processEvents();
      }
    };
    play(4800);
    engine.HoldGenerator(10000, toHz, made(toShape, toHz, toPeak));
    play(9600);
    const auto before = made(fromShape, fromHz, fromPeak);
    const std::int64_t at = 4800 + std::int64_t(rate) * instrument::Instrument::kInPhaseLeadMs / 1000;
    std::vector<std::int16_t> expected(played.size());
    before->Fill(expected.data(), int(at), 0, rate);
    made(toShape, toHz, toPeak)
        ->StartingAt(before->PhaseAt(at, rate))
        ->Fill(expected.data() + at, int(expected.size() - at), 0, rate);
    QCOMPARE(played, expected);
    if (generator::Waveform(fromShape) == generator::Waveform::Sine &&
        generator::Waveform(toShape) == generator::Waveform::Sine) {
      const double slope =
          2 * M_PI * std::max(fromHz * fromPeak, toHz * toPeak) / rate + std::abs(fromPeak - toPeak) + 1;
      for (std::size_t i = 1; i < played.size(); ++i)
        QVERIFY2(std::abs(played[i] - played[i - 1]) <= slope, qPrintable(QString("frame %1").arg(i)));
    }
  }

  // Where the device says how much of what it took it has not played yet (the sound
  // server), the change starts kInPhaseLeadMs after what it has played, not after its
  // queue: the device takes the queue again (a rewrite) and hears the old waveform up to
  // there and the new one in phase from there.
  void changeStartsAfterWhatTheDevicePlays() {
    using generator::HeldWaveform;
    const auto sine = [](int hz) {
      return std::make_unique<HeldWaveform>(generator::Waveform::Sine, hz, 10000, generator::Level::Peak);
    };
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    engine.HoldGenerator(10000, 1000, sine(1000));
    const int rate = engine.GeneratorFrameRate();
    std::vector<std::int16_t> heard = InProcessDevice::Playing()->Play(4800);
    InProcessDevice::Playing()->Unplayed(4000);  // frames 800 .. 4800 still queued
    engine.HoldGenerator(10000, 1500, sine(1500));
    const std::vector<std::int16_t> again = InProcessDevice::Playing()->Rewritten();
    QCOMPARE(int(again.size()), 4000);
    heard.resize(800);
    heard.insert(heard.end(), again.begin(), again.end());
    const std::vector<std::int16_t> more = InProcessDevice::Playing()->Play(4800);
    heard.insert(heard.end(), more.begin(), more.end());
    std::vector<std::int16_t> before(heard.size());
    sine(1000)->Fill(before.data(), int(before.size()), 0, rate);
    const auto changed = std::mismatch(heard.begin(), heard.end(), before.begin()).first - heard.begin();
    // The device's place is moved on by the clock between its word and the change: a frame
    // or two (5 ms allowed for a slow, sanitised build).
    const std::int64_t lead = std::int64_t(rate) * instrument::Instrument::kInPhaseLeadMs / 1000;
    QVERIFY2(changed >= 800 + lead && changed < 800 + lead + rate / 200,
             qPrintable(QString("changed at frame %1").arg(changed)));
    // The frame it starts at is the first that differs, or one where both happen to agree.
    bool inPhase = false;
    for (std::int64_t at = changed; at > 800 + lead - 1 && !inPhase; --at) {
      std::vector<std::int16_t> after(heard.size() - at);
      sine(1500)->StartingAt(sine(1000)->PhaseAt(at, rate))->Fill(after.data(), int(after.size()), 0, rate);
      inPhase = std::equal(after.begin(), after.end(), heard.begin() + at);
    }
    QVERIFY(inPhase);
  }

  // Each change of what plays is heard in the very next samples, each its formula's at
  // its own index: the sliders' sine at 22050 frames/s, a held sine at the device's rate
  // (the output opened again at it, counting from 0), the sliders' stream again after the
  // release. A slider's change while a tool holds the generator waits for the release.
  void changesOfWhatPlaysAreHeardAtOnce() {
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    std::int64_t index = 0;
    const auto play = [&] {
      const std::vector<std::int16_t> played = InProcessDevice::Playing()->Play(700);
      QCoreApplication::processEvents();
      return played;
    };
    auto playsNext = [&](int amplitude, int frequency) {
      const std::vector<std::int16_t> played = play();
      for (int i = 0; i < 700; ++i)
        if (played[static_cast<std::size_t>(i)] !=
            generator::SampleAt(index + i, 22050, frequency, amplitude))
          return false;
      index += 700;
      return true;
    };
    auto holdsNext = [&](int amplitude, int frequency, int rate) {
      const std::vector<std::int16_t> played = play();
      std::vector<std::int16_t> expected(700);
      generator::HeldSine(amplitude, frequency).Fill(expected.data(), 700, index, rate);
      index += 700;
      return played == expected;
    };
    QVERIFY(playsNext(3000, 50));
    engine.HoldGenerator(20000, 5000);
    QCOMPARE(engine.GeneratorFrameRate(), 48000);
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, 48000);
    index = 0;
    QVERIFY(holdsNext(20000, 5000, 48000));
    engine.SetGenerator(6000, 440);
    QVERIFY(holdsNext(20000, 5000, 48000));
    engine.HoldGenerator(12000, 1000);  // the same stream, refilled
    QVERIFY(holdsNext(12000, 1000, 48000));
    engine.ReleaseGenerator();
    QCOMPARE(engine.GeneratorFrameRate(), 22050);
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, 22050);
    index = 0;
    QVERIFY(playsNext(6000, 440));
  }

  // A held stream opens at the rate its device last said, or the usual 48000 before any
  // word; a device that turns out to play at another rate (the first open, a move to
  // another sink) has it opened again at once at that rate, with no error, the samples
  // made for it.
  void heldStreamFollowsTheDevicesRate_data() {
    QTest::addColumn<int>("deviceRate");
    QTest::addColumn<bool>("heldBeforeStart");
    QTest::addColumn<int>("firstOpenRate");
    QTest::newRow("known from the sliders' stream") << 44100 << false << 44100;
    QTest::newRow("held before any word: opened again") << 44100 << true << 48000;
    QTest::newRow("held before any word, as assumed") << 48000 << true << 48000;
  }
  void heldStreamFollowsTheDevicesRate() {
    QFETCH(int, deviceRate);
    QFETCH(bool, heldBeforeStart);
    QFETCH(int, firstOpenRate);
    InProcessDevice::SetDeviceRate(deviceRate);
    instrument::Instrument engine;
    QSignalSpy failed(&engine.Out(), &audioio::TAudioIO::StreamFailed);
    if (heldBeforeStart) engine.HoldGenerator(10000, 10000);
    QVERIFY(engine.Out().Start());
    if (!heldBeforeStart) {
      QCoreApplication::processEvents();  // the device's word
      QCOMPARE(engine.Out().DeviceFrameRate(), deviceRate);
      engine.HoldGenerator(10000, 10000);
    }
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, firstOpenRate);
    QCoreApplication::processEvents();
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, deviceRate);
    QCOMPARE(engine.GeneratorFrameRate(), deviceRate);
    QVERIFY(engine.Out().Running());
    QVERIFY(engine.Out().ErrorText().empty());
    QCOMPARE(failed.count(), 0);
    std::vector<std::int16_t> expected(441);
    generator::HeldSine(10000, 10000).Fill(expected.data(), 441, 0, deviceRate);
    QCOMPARE(InProcessDevice::Playing()->Play(441), expected);
    // Moved to a device of another rate: opened again at it.
    InProcessDevice::Playing()->SayDeviceRate(96000);
    QCoreApplication::processEvents();
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, 96000);
    QCOMPARE(engine.GeneratorFrameRate(), 96000);
    QCOMPARE(failed.count(), 0);
    // The sliders' stream keeps its rate whatever the device says.
    engine.ReleaseGenerator();
    InProcessDevice::Playing()->SayDeviceRate(44100);
    QCoreApplication::processEvents();
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, 22050);
    QCOMPARE(engine.Out().DeviceFrameRate(), 44100);
  }

  // A log that another running program writes is refused, naming the file and that
  // program's PID, and gets no second header; once that program has ended, it is taken.
  void logOfAnotherRunningProgramRefused() {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("mereni.csv"));
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
      const int fd = open(path.constData(), O_RDWR | O_CREAT, 0644);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
      pause();
      _exit(0);
    }
    char ok = 0;
    QCOMPARE(read(ready[0], &ok, 1), 1);
    QCOMPARE(ok, 'y');
    {
      instrument::Instrument engine;
      QSignalSpy failed(&engine, &instrument::Instrument::LogFailed);
      QVERIFY(!engine.OpenLog(path.toStdString()));
      QCOMPARE(failed.size(), 1);
      const QString said = failed[0][0].toString();
      QVERIFY2(
          said.startsWith(QString::fromLocal8Bit(path) + ": ") && said.contains(QString("PID %1").arg(other)),
          qPrintable(said));
    }
    QCOMPARE(QFile(QString::fromLocal8Bit(path)).size(), 0);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    instrument::Instrument engine;
    QVERIFY(engine.OpenLog(path.toStdString()));
    QVERIFY(QFile(QString::fromLocal8Bit(path)).size() > 0);
  }

  // The span of factors taken without a question, at its edges and beyond, and the
  // question naming what was typed and what is read.
  void plausibleFactors_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("1") << 1.0 << true;
    QTest::newRow("lowest") << 0.2 << true;
    QTest::newRow("below") << 0.1999 << false;
    QTest::newRow("highest") << 5.0 << true;
    QTest::newRow("above") << 5.0001 << false;
    QTest::newRow("5 V typed, 0.29 V read") << 5 / 0.29 << false;
    QTest::newRow("NaN") << std::nan("") << false;
  }
  void plausibleFactors() {
    QFETCH(double, factor);
    QFETCH(bool, plausible);
    QCOMPARE(instrument::PlausibleFactor(factor), plausible);
  }
  void implausibleFactorQuestion() {
    const QString question = instrument::ImplausibleFactorQuestion(5, 0.29, 5 / 0.29);
    QVERIFY2(
        question.startsWith(QString::fromUtf8("Zadali jste 5 V, přístroj ukazuje 0,29 V: činitel 17,2414 ")),
        qPrintable(question));
    QVERIFY2(question.contains(QString::fromUtf8("mimo rozsah 0,2 až 5")), qPrintable(question));
  }
};

QTEST_GUILESS_MAIN(InstrumentTest)
#include "test_instrument.moc"
