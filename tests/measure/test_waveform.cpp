// The scope's measurements and trigger on computed sines: the expected values are the
// sines' own (frequency, amplitude, phase), the samples what a card would deliver for
// them (16-bit counts at 44100 frames/s, under each channel's calibration factor).
#include <QTest>
#include <cmath>
#include <numbers>
#include <random>

#include "measure/Trace.h"
#include "measure/Trigger.h"
#include "measure/Waveform.h"

using namespace measure;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kFrames = 11025;  // one capture buffer
constexpr double kYellowGain = 0.066752, kBlueGain = 1.62288;
// Factors as a calibration would store them, so that a missing or doubled factor shows.
const double kYellowVolts = VoltsPerCount(kYellowChannel, kYellowGain, 1.05);
const double kBlueVolts = VoltsPerCount(kBlueChannel, kBlueGain, 0.95);

// A sine of `rms` volts, `hz`, starting at `phase` radians, as 16-bit counts of a card
// whose count is `voltsPerCount`, frames [first, first + count); noise (volts) added
// before the card rounds.
struct Sine {
  double hz, rms, phase = 0;
  double At(double seconds) const { return rms * std::sqrt(2.0) * std::sin(2 * kPi * hz * seconds + phase); }
};
struct Captured {
  std::vector<std::int32_t> stereo;  // the sine first in each frame, 0 second
  Trace trace;
  Captured(const Sine& sine, double voltsPerCount, long first = 0, int count = kFrames, double noise = 0,
           unsigned seed = 1)
      : stereo(2 * static_cast<std::size_t>(count)) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, noise > 0 ? noise : 1);
    for (int k = 0; k < count; ++k) {
      const double v =
          sine.At(static_cast<double>(first + k) / kCaptureFrameRate) + (noise > 0 ? gauss(random) : 0);
      stereo[2 * static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::lrint(v / voltsPerCount));
    }
    trace.samples = stereo;
    trace.voltsPerCount = voltsPerCount;
  }
  Captured(const Captured&) = delete;
};

}  // namespace

class WaveformTest : public QObject {
  Q_OBJECT
 private slots:
  // The counts are the volts under the factor, once: a factor of 1.05 on the yellow row
  // makes each count 1.05 times the uncalibrated one, which a meter reads for a mid-band
  // sine as its RMS in millivolts.
  void countsAreTheMetersVolts() {
    const double plain = VoltsPerCount(kYellowChannel, kYellowGain, std::nullopt);
    QCOMPARE(kYellowVolts, plain * 1.05);
    // A sine of RMS R counts reads sqrt(S/N) = R / sqrt(2) on the yellow meter (Channel.h).
    QVERIFY(std::fabs(plain * 1000 - kYellowGain / std::sqrt(2.0)) < 1e-12);
    QVERIFY(std::fabs(VoltsPerCount(kBlueChannel, kBlueGain, std::nullopt) * 1000 -
                      kBlueGain / 24 / std::sqrt(2.0)) < 1e-12);
    // Interleaved stereo: each channel's own samples.
    const std::vector<std::int32_t> frames{1, -2, 3, -4, 5, -6};
    const Trace right{frames, 2, 1, kCaptureFrameRate, 0.5};
    QCOMPARE(right.Frames(), std::size_t(3));
    QCOMPARE(right.Volts(2), -3.0);
    QCOMPARE(right.Part(1, 5).Frames(), std::size_t(2));
    QCOMPARE(right.Part(1, 5).Volts(0), -2.0);
  }

  void sines_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("rms");
    QTest::addColumn<double>("degrees");
    for (const double hz : {20.0, 1000.0, 9000.0})
      for (const double rms : {0.010, 0.300, 0.900})
        for (const double degrees : {0.0, 45.0, 90.0, 180.0})
          QTest::addRow("%g Hz %g V %g deg", hz, rms, degrees) << hz << rms << degrees;
  }
  // Yellow leads blue by `degrees`; both start off the sample grid.
  void sines() {
    QFETCH(double, hz);
    QFETCH(double, rms);
    QFETCH(double, degrees);
    const double start = 0.3;
    const Captured yellow({hz, rms, start + degrees * kPi / 180}, kYellowVolts);
    const Captured blue({hz, rms, start}, kBlueVolts);
    const ScopeMeasures m = MeasureScope(yellow.trace, blue.trace);
    const double vpp = 2 * std::sqrt(2.0) * rms;
    for (const auto& [channel, volts] :
         {std::pair{&m.yellow, kYellowVolts}, std::pair{&m.blue, kBlueVolts}}) {
      QVERIFY(channel->frequencyHz && channel->periodS);
      QVERIFY2(std::fabs(*channel->frequencyHz / hz - 1) <= 1e-4,
               qPrintable(QString::number(*channel->frequencyHz, 'g', 12)));
      QVERIFY(std::fabs(*channel->periodS * *channel->frequencyHz - 1) < 1e-12);
      // The card's rounding moves each sample by up to half a count, and so the peaks,
      // the RMS and the mean (with only 49 sample phases, 9 kHz, it does not average out).
      QVERIFY2(std::fabs(channel->vpp - vpp) <= volts + 1e-4 * vpp,
               qPrintable(QString::number(channel->vpp)));
      QVERIFY2(std::fabs(channel->rms - rms) <= volts / 2 + 1e-4 * rms,
               qPrintable(QString::number(channel->rms, 'g', 9)));
      QVERIFY2(std::fabs(channel->mean) <= volts / 2, qPrintable(QString::number(channel->mean)));
    }
    QVERIFY(m.phase.degrees && m.phase.seconds);
    const double expected = degrees == 180 ? (*m.phase.degrees < 0 ? -180 : 180) : degrees;
    QVERIFY2(std::fabs(*m.phase.degrees - expected) <= 0.5, qPrintable(QString::number(*m.phase.degrees)));
    QVERIFY(*m.phase.degrees > -180 && *m.phase.degrees <= 180);
    QVERIFY(std::fabs(*m.phase.seconds - *m.phase.degrees / 360 / *m.blue.frequencyHz) < 1e-15);
    qInfo(
        "%6g Hz %5.3f V %3g deg | f err %+.2e %+.2e | Vpp err %+.2e %+.2e | RMS err %+.2e %+.2e | phase err "
        "%+.4f",
        hz, rms, degrees, *m.yellow.frequencyHz / hz - 1, *m.blue.frequencyHz / hz - 1,
        m.yellow.vpp / vpp - 1, m.blue.vpp / vpp - 1, m.yellow.rms / rms - 1, m.blue.rms / rms - 1,
        *m.phase.degrees - expected);
  }

  // What has no frequency says so, and no phase follows from it.
  void noFrequency_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("rms");
    QTest::addColumn<double>("noise");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("yellowHz");
    QTest::newRow("silence") << 1000.0 << 0.0 << 0.0 << kFrames << false;
    QTest::newRow("a count of noise") << 1000.0 << 0.0 << kYellowVolts << kFrames << false;
    QTest::newRow("less than a period") << 3.0 << 0.3 << 0.0 << kFrames << false;
    QTest::newRow("no samples") << 1000.0 << 0.3 << 0.0 << 0 << false;
    QTest::newRow("another frequency") << 1003.0 << 0.3 << 0.0 << kFrames << true;
  }
  void noFrequency() {
    QFETCH(double, hz);
    QFETCH(double, rms);
    QFETCH(double, noise);
    QFETCH(int, frames);
    QFETCH(bool, yellowHz);
    const Captured yellow({hz, rms}, kYellowVolts, 0, frames, noise, 7);
    const ScopeMeasures m = MeasureScope(yellow.trace, Captured({1000, 0.3}, kBlueVolts).trace);
    QCOMPARE(m.yellow.frequencyHz.has_value(), yellowHz);
    QCOMPARE(m.yellow.periodS.has_value(), yellowHz);
    QVERIFY(m.blue.frequencyHz);
    QVERIFY(!m.phase.degrees && !m.phase.seconds);
  }

  // 20 successive capture buffers of a steady sine (its frequency not a whole number of
  // periods a buffer, so every buffer starts elsewhere in it): the trigger instant lies
  // within half a pixel of the sine's own crossing, at 100 pixels a division.
  void triggerStandsStill_data() {
    QTest::addColumn<double>("secondsPerDivision");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("slope");
    QTest::addColumn<double>("noise");
    QTest::newRow("20 us/div, 9013.7 Hz, rising") << 20e-6 << 9013.7 << 0.1 << int(Slope::Rising) << 0.0;
    QTest::newRow("20 us/div, 9013.7 Hz, falling at 0.35 V")
        << 20e-6 << 9013.7 << 0.35 << int(Slope::Falling) << 0.0;
    QTest::newRow("200 us/div, 1001.3 Hz, falling") << 200e-6 << 1001.3 << -0.2 << int(Slope::Falling) << 0.0;
    QTest::newRow("1 ms/div, 1001.3 Hz, noisy") << 1e-3 << 1001.3 << 0.0 << int(Slope::Rising) << 0.002;
    QTest::newRow("5 ms/div, 21.37 Hz, rising") << 5e-3 << 21.37 << 0.1 << int(Slope::Rising) << 0.0;
    QTest::newRow("5 ms/div, 21.37 Hz, noisy") << 5e-3 << 21.37 << 0.0 << int(Slope::Rising) << 0.0003;
  }
  void triggerStandsStill() {
    QFETCH(double, secondsPerDivision);
    QFETCH(double, hz);
    QFETCH(double, level);
    QFETCH(int, slope);
    QFETCH(double, noise);
    const Sine sine{hz, 0.3, 0.7};
    const double samplesPerPixel = secondsPerDivision / 100 * kCaptureFrameRate;
    const TriggerSettings trigger{level, Slope(slope), 0.02};
    double worst = 0;
    for (int buffer = 0; buffer < 20; ++buffer) {
      const long first = static_cast<long>(buffer) * kFrames;
      const Captured captured(sine, kYellowVolts, first, kFrames, noise, static_cast<unsigned>(buffer + 1));
      const std::optional<double> t = FindTrigger(captured.trace, trigger, 2000);
      QVERIFY(t);
      // The sine's own crossing next to it: sin(w t + p) = level / peak on the slope.
      const double w = 2 * kPi * hz / kCaptureFrameRate, peak = 0.3 * std::sqrt(2.0);
      const double a = std::asin(level / peak), angle = slope == int(Slope::Rising) ? a : kPi - a;
      const double at = w * (static_cast<double>(first) + *t) + sine.phase;
      const double exact = *t + std::remainder(angle - at, 2 * kPi) / w;
      worst = std::max(worst, std::fabs(*t - exact) / samplesPerPixel);
    }
    qInfo("worst trigger error %.4f px (%.2e samples)", worst, worst * samplesPerPixel);
    QVERIFY2(worst <= 0.5, qPrintable(QString::number(worst)));
  }

  // The trigger looks at the channel it is set to: blue, a quarter period behind yellow,
  // crosses a quarter period later.
  void triggerFollowsItsSource() {
    Captured pair({1000, 0.3}, kYellowVolts);
    const Captured behind({1000, 0.3, -kPi / 2}, kYellowVolts);
    for (std::size_t k = 0; k < pair.stereo.size(); k += 2) pair.stereo[k + 1] = behind.stereo[k];
    const Trace yellow = pair.trace, blue{pair.stereo, 2, 1, kCaptureFrameRate, kYellowVolts};
    TriggerSettings trigger{0, Slope::Rising, 0.02};
    const std::optional<double> onYellow = FindTrigger(yellow, blue, trigger, 100);
    trigger.source = TriggerSource::Blue;
    const std::optional<double> onBlue = FindTrigger(yellow, blue, trigger, *onYellow);
    QVERIFY(onYellow && onBlue);
    QVERIFY(std::fabs(*onBlue - *onYellow - kCaptureFrameRate / 1000 / 4) < 1e-3);
  }

  // Noise on a slow edge crosses the level many times; the hysteresis keeps one trigger a
  // period, on the slope asked for.
  void hysteresisIgnoresNoise() {
    const Captured captured({21.37, 0.3}, kYellowVolts, 0, kFrames, 0.002, 3);
    const Trace& trace = captured.trace;
    const double periods = 21.37 * kFrames / kCaptureFrameRate;
    QVERIFY(Crossings(trace, {0, Slope::Rising, 0}).size() > periods + 2);  // the fixture has the noise
    const std::vector<double> t = Crossings(trace, {0, Slope::Rising, 0.02});
    QVERIFY(std::fabs(static_cast<double>(t.size()) - periods) < 1);
    for (const double instant : t) QVERIFY(ValueAt(trace, instant + 40) > 0.02);  // rising
  }

  // The screen's points between samples are the waveform's own, near the ends too (where
  // it is the line between two samples), and a 9 kHz sine's points lie on the sine.
  void upsampleIsTheWaveform_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("perSample");
    QTest::newRow("inside, 16 a sample") << 2000 << 2040 << 16;
    QTest::newRow("from the start, 3 a sample") << 0 << 60 << 3;
    QTest::newRow("to the end, 7 a sample") << kFrames - 50 << kFrames - 1 << 7;
    QTest::newRow("samples alone") << 100 << 300 << 1;
  }
  void upsampleIsTheWaveform() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, perSample);
    const Sine sine{9000.3, 0.5, 0.4};
    const Captured captured(sine, kYellowVolts);
    std::vector<double> points;
    Upsample(captured.trace, first, last, perSample, points);
    QCOMPARE(points.size(), static_cast<std::size_t>((last - first) * perSample + 1));
    for (std::size_t k = 0; k < points.size(); ++k) {
      const double at = first + static_cast<double>(k) / perSample;
      QVERIFY(std::fabs(points[k] - ValueAt(captured.trace, at)) < 1e-12);
      if (at > kInterpolationTaps && at < kFrames - kInterpolationTaps - 1)
        QVERIFY(std::fabs(points[k] - sine.At(at / kCaptureFrameRate)) < 2e-3 * 0.5 * std::sqrt(2.0));
    }
  }
};

QTEST_APPLESS_MAIN(WaveformTest)
#include "test_waveform.moc"
