// The generator held by a tool, against the real sound server: recorded at the monitor of
// the sink it plays into, a held sine arrives at its set level (within 0.5 dB) and at its
// set frequency from 20 Hz to 10 kHz, on a 44100 Hz and a 48000 Hz sink; it plays at the
// sink's own rate, so that no resampler of the server shapes it; and the release gives
// the sliders' 22050 Hz stream back. The sinks are made at 44100 and 48000 Hz; the rate
// the held sine must play at is the one the server says the sink runs at. A held
// waveform's new frequency and level go on in phase through the server's rewritten queue:
// the recording makes no step a sine of those settings could not make.
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <vector>

#include "audioio/TAudioIn.h"
#include "generator/Waveform.h"
#include "instrument/Instrument.h"
#include "tests/SoundServer.h"

namespace {

constexpr int kCaptureRate = 44100;

// A sine at a known frequency in the last `count` captured samples (whole periods): its
// level by a least-squares fit, and how much of the power it holds (a tone at another
// frequency, or none, holds little).
struct Fit {
  double amplitude = 0;
  double share = 0;
};

Fit FitSine(const std::vector<std::int16_t>& x, std::size_t count, int hertz) {
  Fit fit;
  if (x.size() < count) return fit;
  const std::size_t first = x.size() - count;
  double s = 0, c = 0, power = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double phase = 2 * M_PI * std::fmod(double(hertz) * double(i), kCaptureRate) / kCaptureRate;
    const double v = x[first + i];
    s += v * std::sin(phase);
    c += v * std::cos(phase);
    power += v * v;
  }
  const double n = double(count);
  fit.amplitude = 2 * std::hypot(s, c) / n;
  fit.share = power > 0 ? fit.amplitude * fit.amplitude / 2 / (power / n) : 0;
  return fit;
}

// A sink's line of `pactl list short sinks`: index, name, driver, sample format, state.
QStringList SinkLine(const QString& sink) {
  QProcess list;
  list.start("pactl", {"list", "short", "sinks"});
  list.waitForFinished(5000);
  for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split('\n')) {
    const QStringList fields = line.split('\t');
    if (fields.size() >= 5 && fields[1] == sink) return fields;
  }
  return {};
}
// The rate a sink runs at now, as the server says (PulseAudio may set an idle sink to the
// rate of the stream that comes to it).
int SinkRate(const QString& sink) {
  const QStringList fields = SinkLine(sink);
  return fields.isEmpty() ? 0 : fields[3].section(' ', 2, 2).chopped(2).toInt();
}
bool SinkRunning(const QString& sink) { return SinkLine(sink).value(4) == "RUNNING"; }

}  // namespace

class HeldDriveTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }
  void cleanup() {
    if (other_.state() != QProcess::NotRunning) {
      other_.kill();
      other_.waitForFinished();
    }
    qunsetenv("PULSE_SINK");
    qunsetenv("PULSE_SOURCE");
    if (!module_.isEmpty()) testsound::Run("pactl", {"unload-module", module_});
    module_.clear();
  }

  void heldSineArrivesAtItsLevel_data() {
    QTest::addColumn<int>("sinkRate");
    QTest::addColumn<bool>("heldFromStart");  // before the output has heard the sink's rate
    QTest::newRow("44100 Hz sink") << 44100 << false;
    QTest::newRow("48000 Hz sink") << 48000 << false;
    // Another stream keeps the sink busy, so that the server cannot set it to the rate the
    // output first opens at: the output has to open again at the sink's.
    QTest::newRow("44100 Hz sink in use, held from the start") << 44100 << true;
  }
  void heldSineArrivesAtItsLevel() {
    QFETCH(int, sinkRate);
    QFETCH(bool, heldFromStart);
    // A sink of the test's own, played into through PULSE_SINK, recorded at its monitor.
    const QString sink = QString("kavolt_held_%1").arg(sinkRate);
    QProcess load;
    load.start("pactl", {"load-module", "module-null-sink", "sink_name=" + sink,
                         QString("rate=%1").arg(sinkRate), "channels=2"});
    QVERIFY(load.waitForFinished(10000) && load.exitCode() == 0);
    module_ = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    // PipeWire makes the sink's monitor a moment after it answers.
    QVERIFY(testsound::WaitFor(
        [&] {
          QProcess list;
          list.start("pactl", {"list", "short", "sources"});
          return list.waitForFinished(5000) &&
                 list.readAllStandardOutput().contains((sink + ".monitor").toUtf8());
        },
        5000));
    if (heldFromStart) {
      other_.start("pacat", {"--playback", "--device=" + sink, "--raw", "--format=s16le", "--rate=44100",
                             "--channels=2", "/dev/zero"});
      QVERIFY(other_.waitForStarted());
      QVERIFY(testsound::WaitFor([&] { return SinkRunning(sink); }, 5000));
    }
    qputenv("PULSE_SINK", sink.toUtf8());
    qputenv("PULSE_SOURCE", (sink + ".monitor").toUtf8());

    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    constexpr int kAmplitude = 10000;
    if (heldFromStart) engine.HoldGenerator(kAmplitude, 10000);
    audioio::TAudioIn in;
    in.SetBufferSize(8820);  // 0.05 s of stereo
    in.SetNumBuffers(8);
    in.SetFrameRate(kCaptureRate);
    in.SetStereo(true);
    std::vector<std::int16_t> left;  // everything captured, in order
    in.OnBufferFilled = [&](void* buffer, int& size) {
      const auto* s = static_cast<const std::int16_t*>(buffer);
      for (int i = 0; i < size / 2; i += 2) left.push_back(s[i]);
      return true;
    };
    QVERIFY2(engine.Out().Start(), engine.Out().ErrorText().c_str());
    QVERIFY2(in.Start(), in.ErrorText().c_str());
    QVERIFY(testsound::WaitFor(
        [&] { return engine.Out().Running() && engine.Out().DeviceFrameRate() > 0 && in.Running(); }, 5000));
    QCOMPARE(engine.Out().FrameRate(), heldFromStart ? SinkRate(sink) : 22050);

    // Each setting is given the time to be heard; it counts once half a second of what
    // is captured holds it, at its level and nothing much else.
    const auto arrives = [&](int hertz, int amplitude, Fit& fit) {
      return testsound::WaitFor(
          [&] {
            fit = FitSine(left, kCaptureRate / 2, hertz);
            return fit.share > 0.98 && std::abs(20 * std::log10(fit.amplitude / amplitude)) < 0.5;
          },
          6000);
    };
    // Once heard, the next half second is measured: the level the setting keeps.
    const auto keeps = [&](int hertz, int amplitude, Fit& fit) {
      const std::size_t wanted = left.size() + kCaptureRate / 2;
      return testsound::WaitFor([&] { return left.size() >= wanted; }, 3000) &&
             arrives(hertz, amplitude, fit);
    };
    for (int hertz : {10000, 1000, 20}) {
      QElapsedTimer opening;
      opening.start();
      engine.HoldGenerator(kAmplitude, hertz);
      if (hertz == 10000 && !heldFromStart) {  // opened again at the sink's rate
        QVERIFY(testsound::WaitFor([&] { return engine.Out().Running(); }, 5000));
        qInfo("held: the output runs again at %d Hz after %lld ms", engine.GeneratorFrameRate(),
              opening.elapsed());
      }
      Fit fit;
      const bool heard = arrives(hertz, kAmplitude, fit) && keeps(hertz, kAmplitude, fit);
      const int runsAt = SinkRate(sink);
      qInfo(
          "%d Hz held at %d, sink made at %d Hz, runs at %d Hz: arrives at %+.3f dB (%.2f %% of the power), "
          "played at %d Hz",
          hertz, kAmplitude, sinkRate, runsAt, 20 * std::log10(fit.amplitude / kAmplitude), 100 * fit.share,
          engine.GeneratorFrameRate());
      QVERIFY2(heard, qPrintable(QString("%1 Hz").arg(hertz)));
      QCOMPARE(engine.GeneratorFrameRate(), runsAt);
    }
    engine.ReleaseGenerator();
    Fit fit;
    QVERIFY2(arrives(50, 3000, fit), qPrintable(QString("slider's sine at %1").arg(fit.amplitude)));
    QCOMPARE(engine.Out().FrameRate(), 22050);
    QVERIFY(engine.Out().Running());
  }

  void changesGoOnInPhase() {
    const QString sink = "kavolt_in_phase";
    QProcess load;
    load.start("pactl", {"load-module", "module-null-sink", "sink_name=" + sink, "rate=44100", "channels=2"});
    QVERIFY(load.waitForFinished(10000) && load.exitCode() == 0);
    module_ = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    qputenv("PULSE_SINK", sink.toUtf8());
    qputenv("PULSE_SOURCE", (sink + ".monitor").toUtf8());
    const auto sine = [](int hz, double peak) {
      return std::make_unique<generator::HeldWaveform>(generator::Waveform::Sine, hz, peak,
                                                       generator::Level::Peak);
    };
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    engine.HoldGenerator(10000, 1000, sine(1000, 10000));
    audioio::TAudioIn in;
    in.SetBufferSize(8820);
    in.SetNumBuffers(8);
    in.SetFrameRate(kCaptureRate);
    in.SetStereo(true);
    std::vector<std::int16_t> left;
    in.OnBufferFilled = [&](void* buffer, int& size) {
      const auto* s = static_cast<const std::int16_t*>(buffer);
      for (int i = 0; i < size / 2; i += 2) left.push_back(s[i]);
      return true;
    };
    QVERIFY2(engine.Out().Start(), engine.Out().ErrorText().c_str());
    QVERIFY2(in.Start(), in.ErrorText().c_str());
    const auto heard = [&](int hz, double peak) {
      return testsound::WaitFor(
          [&] {
            const Fit fit = FitSine(left, kCaptureRate / 4, hz);
            return fit.share > 0.99 && std::abs(fit.amplitude / peak - 1) < 0.01;
          },
          8000);
    };
    QVERIFY(heard(1000, 10000));
    const std::size_t from = left.size();
    // Changes while it plays, each heard before the next: frequency, level, both.
    const struct {
      int hz;
      double peak;
    } steps[] = {{1500, 10000}, {1500, 8000}, {700, 8000}, {1234, 8000}};
    for (const auto& step : steps) {
      engine.HoldGenerator(int(step.peak), step.hz, sine(step.hz, step.peak));
      QVERIFY2(heard(step.hz, step.peak), qPrintable(QString::number(step.hz)));
    }
    // The largest step between two samples: a sine's slope at most (plus a change of
    // level, and rounding); a phase that started anew would step by up to twice the peak.
    int largest = 0;
    for (std::size_t i = from + 1; i < left.size(); ++i)
      largest = std::max(largest, std::abs(left[i] - left[i - 1]));
    const double slope = 2 * M_PI * 1500 * 10000 / kCaptureRate + 2000 + 2;
    qInfo("changes in phase: the largest step between samples %d (a sine's slope allows %.0f)", largest,
          slope);
    QVERIFY2(largest <= slope, qPrintable(QString::number(largest)));
  }

 private:
  QString module_;
  QProcess other_;  // another stream into the sink
};

QTEST_GUILESS_MAIN(HeldDriveTest)
#include "test_held_drive.moc"
