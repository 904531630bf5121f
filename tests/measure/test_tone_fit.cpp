// The fit of a known frequency in raw samples: amplitude, phase and DC of a sine whatever
// the span's length (whole periods or not) and where it starts, in either channel of
// interleaved frames; the residual of a span that carries something else; the frequency
// found from a guess up to about a bin off (the spectrum's peak).
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "measure/ToneFit.h"

namespace {

constexpr double kRate = 44100;

// Interleaved stereo frames: the sine in `channel`, another sine in the other one.
std::vector<std::int32_t> Frames(int frames, int channel, double frequency, double peak, double phase,
                                 double dc, double otherFrequency = 0, double otherPeak = 0) {
  std::vector<std::int32_t> v(static_cast<std::size_t>(2 * frames));
  for (int n = 0; n < frames; ++n) {
    const double w = 2 * std::numbers::pi * n / kRate;
    v[static_cast<std::size_t>(2 * n + channel)] = static_cast<std::int32_t>(
        std::lround(peak * std::cos(w * frequency + phase) + dc + otherPeak * std::cos(w * otherFrequency)));
    v[static_cast<std::size_t>(2 * n + 1 - channel)] =
        static_cast<std::int32_t>(std::lround(9000 * std::sin(w * 777)));
  }
  return v;
}

}  // namespace

class ToneFitTest : public QObject {
  Q_OBJECT
 private slots:
  void pureSine_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("phase");
    QTest::addColumn<double>("dc");
    QTest::newRow("20 Hz, 5 periods") << 11025 << 0 << 20.0 << 20000.0 << 0.3 << 0.0;
    QTest::newRow("20 Hz, 2.3 periods, offset") << 5071 << 1 << 20.0 << 1000.0 << -2.9 << 150.0;
    QTest::newRow("1 kHz, a short tail") << 882 << 0 << 1000.0 << 300.0 << 3.1 << -4.0;
    QTest::newRow("10 kHz") << 11025 << 1 << 10000.0 << 30000.0 << -1.0 << 0.0;
    QTest::newRow("near the top of the band") << 11025 << 0 << 21000.0 << 5000.0 << 1.5 << 0.0;
  }
  void pureSine() {
    QFETCH(int, frames);
    QFETCH(int, channel);
    QFETCH(double, frequency);
    QFETCH(double, peak);
    QFETCH(double, phase);
    QFETCH(double, dc);
    const std::vector<std::int32_t> v = Frames(frames, channel, frequency, peak, phase, dc);
    const measure::ToneFit fit = measure::FitTone(v, 2, channel, kRate, frequency);
    QCOMPARE(fit.frames, frames);
    // Rounding to whole samples is the only error: 0.29 units RMS over the span.
    QVERIFY2(std::fabs(fit.peak - peak) < 0.05, qPrintable(QString::number(fit.peak - peak)));
    QVERIFY(std::fabs(fit.rms - peak / std::numbers::sqrt2) < 0.05);
    QVERIFY2(std::fabs(std::remainder(fit.phaseRad - phase, 2 * std::numbers::pi)) < 0.05 / peak * 10,
             qPrintable(QString::number(fit.phaseRad)));
    QVERIFY(std::fabs(fit.dc - dc) < 0.05);
    QVERIFY2(fit.residualRms < 0.35, qPrintable(QString::number(fit.residualRms)));
  }

  // What is not the fitted frequency stays in the residual: another tone in the span, or a
  // change of frequency within it.
  void residual() {
    const std::vector<std::int32_t> two = Frames(11025, 0, 1000, 10000, 0, 0, 3000, 1000);
    const measure::ToneFit fit = measure::FitTone(two, 2, 0, kRate, 1000);
    QVERIFY(std::fabs(fit.peak - 10000) < 0.5);
    QVERIFY2(std::fabs(fit.ResidualShare() - 0.1) < 0.001, qPrintable(QString::number(fit.ResidualShare())));
    std::vector<std::int32_t> changed = Frames(11025, 0, 1000, 10000, 0, 0);
    const std::vector<std::int32_t> before = Frames(1000, 0, 900, 10000, 0, 0);
    std::copy(before.begin(), before.end(), changed.begin());  // the first 23 ms at 900 Hz
    QVERIFY(measure::FitTone(changed, 2, 0, kRate, 1000).ResidualShare() > 0.2);
    QVERIFY(measure::FitTone(std::span(changed).subspan(2000), 2, 0, kRate, 1000).ResidualShare() < 1e-4);
  }

  // From a guess a tenth of a bin (R / N) off or nearer (the spectrum's peak, fitted
  // between bins, is within a hundredth) the frequency is found to a millionth of a hertz,
  // and with it the amplitude and a residual of the float samples' rounding only.
  void frequencyFoundNearAGuess_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("bins");  // the guess's distance, bins of the span
    QTest::newRow("997 Hz, 16384, 0.1 bin below") << 16384 << 997.0 << -0.1;
    QTest::newRow("997 Hz, 16384, 0.01 bin above") << 16384 << 997.0 << 0.01;
    QTest::newRow("19 kHz, 65536, 0.1 bin above") << 65536 << 19000.0 << 0.1;
    QTest::newRow("50.3 Hz, 4096, on it") << 4096 << 50.3 << 0.0;
  }
  void frequencyFoundNearAGuess() {
    QFETCH(int, frames);
    QFETCH(double, frequency);
    QFETCH(double, bins);
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
      x[static_cast<std::size_t>(n)] =
          static_cast<float>(12000 * std::cos(2 * std::numbers::pi * frequency * n / kRate + 0.7) + 30);
    const measure::ToneFit fit = measure::FitToneNear(x, kRate, frequency + bins * kRate / frames);
    QCOMPARE(fit.frames, frames);
    QVERIFY2(std::fabs(fit.frequencyHz - frequency) < 1e-6,
             qPrintable(QString::number(fit.frequencyHz, 'f', 9)));
    QVERIFY(std::fabs(fit.peak - 12000) < 0.01 && std::fabs(fit.dc - 30) < 0.01);
    QVERIFY2(fit.residualRms < 0.01, qPrintable(QString::number(fit.residualRms)));
    // At the guess itself the fit leaves most of an off-bin tone over.
    if (std::fabs(bins) >= 0.4)
      QVERIFY(measure::FitTone(x, kRate, frequency + bins * kRate / frames).ResidualShare() > 0.1);
  }

  void nothingToFit() {
    const std::vector<std::int32_t> v(4, 0);
    QCOMPARE(measure::FitTone(v, 2, 0, kRate, 1000).frames, 0);  // two frames
    QCOMPARE(measure::FitTone(Frames(100, 0, 1, 1, 0, 0), 2, 0, kRate, 30000).frames,
             0);  // above half the rate
    QCOMPARE(measure::FitTone(Frames(100, 0, 1000, 0, 0, 0), 2, 0, kRate, 1000).peak, 0.0);  // silence
    const std::vector<float> silence(4096, 0.0f);
    QCOMPARE(measure::FitToneNear(silence, kRate, 1000).frames, 0);  // nothing to step from
  }
};

QTEST_APPLESS_MAIN(ToneFitTest)
#include "test_tone_fit.moc"
