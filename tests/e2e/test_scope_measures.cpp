// The waveform's measurements (those the scope shows, Reading::waveform) of sines played
// into the test sound server's input with pacat, as from a sound card: frequency, period,
// Vpp, RMS, mean and the phase of yellow against blue, each against the value the sines
// were made with here. The volts are those at the circuit: each channel's count scale is
// its meter's (a sine of peak A counts reads A * gain / 2 mV RMS on the yellow meter,
// A * gain / 48 mV above the blue meter's offset) under a factor stored for the source,
// a different one per channel, so that one channel read on the other's scale shows.
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <vector>

#include "instrument/CalibrationStore.h"
#include "instrument/Instrument.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"

using instrument::Row;

namespace {

const QString kSource = "kavolt_inject_in";
constexpr double kYellowFactor = 1.1, kBlueFactor = 0.9;
// Volts at the circuit of one count: a sine of peak A counts is A / sqrt(2) counts RMS,
// which the meter reads as A times its millivolts per peak (the meters' constants).
const double kYellowVoltsPerCount = M_SQRT2 * 0.066752 / 2 / 1000 * kYellowFactor;
const double kBlueVoltsPerCount = M_SQRT2 * 1.62288 / 48 / 1000 * kBlueFactor;

// A stereo pair of sines played into the injection sink while the object lives: the
// first sample of each frame (left, yellow) `yellowRms` volts RMS at the circuit and
// `degrees` ahead of the second (right, blue), `blueRms` volts RMS.
class InjectedPair {
 public:
  InjectedPair(double hz, double yellowRms, double blueRms, double degrees)
      : yellowPeak_(yellowRms * M_SQRT2 / kYellowVoltsPerCount),
        bluePeak_(blueRms * M_SQRT2 / kBlueVoltsPerCount),
        pair_(20 * 44100, Sine(hz, yellowPeak_, degrees), Sine(hz, bluePeak_, 0)) {}
  bool ok() const { return yellowPeak_ < 32767 && bluePeak_ < 32767 && pair_.ok(); }

 private:
  static testsound::Injection::Channel Sine(double hz, double peak, double degrees) {
    return [=](int n) {
      return static_cast<std::int16_t>(
          std::lrint(peak * std::sin(2 * M_PI * hz * n / 44100 + degrees * M_PI / 180)));
    };
  }
  double yellowPeak_, bluePeak_;
  testsound::Injection pair_;
};

// `actual` within `relative` of `expected`, or within `absolute` of it.
bool Near(double actual, double expected, double relative, double absolute = 0) {
  return std::fabs(actual - expected) <= std::max(relative * std::fabs(expected), absolute);
}

}  // namespace

class ScopeMeasuresTest : public QObject {
  Q_OBJECT
  QTemporaryDir config_;

 private slots:
  void initTestCase() {
    KAVOLT_REQUIRE_SOUND_SERVER();
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    instrument::StoreFactor(Row::Yellow, kSource, kYellowFactor);
    instrument::StoreFactor(Row::Blue, kSource, kBlueFactor);
    QVERIFY(instrument::WaitForCalibrationSaves(10000));
    QVERIFY(testsound::SetDefaultSource(kSource));
  }
  void cleanupTestCase() { testsound::SetDefaultSource("kavolt_loop_in"); }

  // Every frequency with every level on each channel, the other channel at another level
  // (a channel that takes the other's samples or scale reads wrong), and each shift at two
  // or three frequencies: 9 of the 36 combinations, since the levels, the shift and the
  // frequency are measured each on its own (the shift at 10 mV against 0.9 V is the
  // hardest case of a shift, and each frequency has one).
  void sinesReadAsMade_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("yellowRms");
    QTest::addColumn<double>("blueRms");
    QTest::addColumn<double>("degrees");
    QTest::newRow("20 Hz, 10 mV / 0.9 V, 0 degrees") << 20.0 << 0.01 << 0.9 << 0.0;
    QTest::newRow("20 Hz, 300 mV / 10 mV, 45 degrees") << 20.0 << 0.3 << 0.01 << 45.0;
    QTest::newRow("20 Hz, 0.9 V / 300 mV, 90 degrees") << 20.0 << 0.9 << 0.3 << 90.0;
    QTest::newRow("1 kHz, 10 mV / 300 mV, 180 degrees") << 1000.0 << 0.01 << 0.3 << 180.0;
    QTest::newRow("1 kHz, 300 mV / 0.9 V, 0 degrees") << 1000.0 << 0.3 << 0.9 << 0.0;
    QTest::newRow("1 kHz, 0.9 V / 10 mV, 45 degrees") << 1000.0 << 0.9 << 0.01 << 45.0;
    QTest::newRow("9 kHz, 10 mV / 0.9 V, 90 degrees") << 9000.0 << 0.01 << 0.9 << 90.0;
    QTest::newRow("9 kHz, 300 mV / 10 mV, 180 degrees") << 9000.0 << 0.3 << 0.01 << 180.0;
    QTest::newRow("9 kHz, 0.9 V / 300 mV, 0 degrees") << 9000.0 << 0.9 << 0.3 << 0.0;
  }
  void sinesReadAsMade() {
    QFETCH(double, hz);
    QFETCH(double, yellowRms);
    QFETCH(double, blueRms);
    QFETCH(double, degrees);
    InjectedPair signal(hz, yellowRms, blueRms, degrees);
    QVERIFY(signal.ok());
    instrument::Instrument engine;
    engine.SetWaveformMeasured(true);
    std::vector<measure::ScopeMeasures> measured;
    connect(&engine, &instrument::Instrument::Measured, this, [&](const instrument::Reading& r) {
      if (r.live && r.waveform) measured.push_back(*r.waveform);
    });
    QVERIFY(engine.In().Start());
    engine.ReloadCalibration();
    QVERIFY(testsound::WaitFor([&] { return measured.size() >= 5; }, 15000));
    QCOMPARE(engine.CaptureDevice(), kSource);
    // The first buffers may still hold the moments before the stream reached the sines.
    for (std::size_t i = 2; i < 5; ++i) {
      const measure::ScopeMeasures& m = measured[i];
      const QString said = QString(
                               "buffer %1: yellow %2 Hz, %3 Vpp, %4 V RMS, %5 V mean; blue %6 Hz, %7 Vpp, "
                               "%8 V RMS, %9 V mean; %10 degrees, %11 s")
                               .arg(i)
                               .arg(m.yellow.frequencyHz.value_or(-1), 0, 'f', 5)
                               .arg(m.yellow.vpp, 0, 'g', 6)
                               .arg(m.yellow.rms, 0, 'g', 6)
                               .arg(m.yellow.mean, 0, 'g', 3)
                               .arg(m.blue.frequencyHz.value_or(-1), 0, 'f', 5)
                               .arg(m.blue.vpp, 0, 'g', 6)
                               .arg(m.blue.rms, 0, 'g', 6)
                               .arg(m.blue.mean, 0, 'g', 3)
                               .arg(m.phase.degrees.value_or(-999), 0, 'f', 3)
                               .arg(m.phase.seconds.value_or(-1), 0, 'g', 6);
      qInfo("%s", qPrintable(said));
      struct Channel {
        const measure::ChannelMeasures& measures;
        double rms, voltsPerCount;
      };
      for (const Channel& c : {Channel{m.yellow, yellowRms, kYellowVoltsPerCount},
                               Channel{m.blue, blueRms, kBlueVoltsPerCount}}) {
        QVERIFY2(c.measures.frequencyHz && Near(*c.measures.frequencyHz, hz, 1e-4), qPrintable(said));
        QVERIFY2(c.measures.periodS && Near(*c.measures.periodS, 1 / hz, 1e-4), qPrintable(said));
        // A count of rounding on each peak; the rest is the samples' rounding.
        QVERIFY2(Near(c.measures.vpp, 2 * M_SQRT2 * c.rms, 1e-3, 1.5 * c.voltsPerCount), qPrintable(said));
        // The samples' rounding moves 10 mV's RMS (190 counts) by up to a fifth of a count.
        QVERIFY2(Near(c.measures.rms, c.rms, 1e-3, 0.2 * c.voltsPerCount), qPrintable(said));
        QVERIFY2(std::fabs(c.measures.mean) <= c.voltsPerCount, qPrintable(said));
      }
      QVERIFY2(m.phase.degrees && m.phase.seconds, qPrintable(said));
      // -180 and 180 are one shift; the measure says the latter.
      QVERIFY2(std::fabs(std::remainder(*m.phase.degrees - degrees, 360)) <= 0.5, qPrintable(said));
      QVERIFY2(std::fabs(std::remainder(*m.phase.seconds - degrees / 360 / hz, 1 / hz)) <= 0.5 / 360 / hz,
               qPrintable(said));
    }
  }
};

KAVOLT_TEST_MAIN(ScopeMeasuresTest)
#include "test_scope_measures.moc"
