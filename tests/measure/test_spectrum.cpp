// The spectrum analysis on signals computed here, whose spectra and distortion are known:
// the peak's frequency and level between bins, THD, THD+N, SINAD and the noise floor,
// the averaging, the levels' units.
#include <QTest>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "measure/FftAnalysis.h"

using measure::Analyser;
using measure::SpectrumWindow;

namespace {

// Sum of a fundamental of peak `peak` counts and its harmonics (share of its peak), with
// white Gaussian noise of this RMS, optionally rounded to 16 bits.
struct Tone {
  double frequencyHz = 1000;
  double peak = 10000;
  std::vector<std::pair<int, double>> harmonics;
  double noiseRms = 0;
  bool rounded = false;
};
std::vector<float> Block(const Tone& tone, int points, int rate, long long first = 0) {
  std::vector<float> block(points);
  std::mt19937_64 random(static_cast<std::uint64_t>(first) + 7);
  std::normal_distribution<double> noise(0, tone.noiseRms);
  for (int n = 0; n < points; ++n) {
    const long double t = static_cast<long double>(first + n) / rate;
    long double s = tone.peak * std::sin(2 * std::numbers::pi_v<long double> * tone.frequencyHz * t + 0.3L);
    for (const auto& [h, share] : tone.harmonics)
      s += tone.peak * share *
           std::sin(2 * std::numbers::pi_v<long double> * h * tone.frequencyHz * t + 0.1L * h);
    double v = static_cast<double>(s) + (tone.noiseRms > 0 ? noise(random) : 0);
    if (tone.rounded) v = std::clamp(std::nearbyint(v), -32768.0, 32767.0);
    block[n] = static_cast<float>(v);
  }
  return block;
}

}  // namespace

class TestSpectrum : public QObject {
  Q_OBJECT
 private slots:
  // Each window, at the lengths and rates used, finds a lone sine between bins: its
  // frequency within 0.01 Hz, its level within 0.05 dB (the fit to the window's own
  // transform, so not only the flat-top's).
  void peakBetweenBins_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("frequency");
    QTest::newRow("flat-top 16384 1 kHz + 0.37 bin")
        << int(SpectrumWindow::FlatTop) << 16384 << 44100 << 1000.99;
    QTest::newRow("flat-top 4096 half a bin")
        << int(SpectrumWindow::FlatTop) << 4096 << 44100 << 10.5 * 44100 / 4096;
    QTest::newRow("hann 16384 1234.567 Hz") << int(SpectrumWindow::Hann) << 16384 << 44100 << 1234.567;
    QTest::newRow("blackman-harris 65536 19 kHz")
        << int(SpectrumWindow::BlackmanHarris) << 65536 << 48000 << 19001.23;
    QTest::newRow("hann 8192 on a bin") << int(SpectrumWindow::Hann) << 8192 << 48000 << 375 * 48000.0 / 8192;
  }
  void peakBetweenBins() {
    QFETCH(int, window);
    QFETCH(int, points);
    QFETCH(int, rate);
    QFETCH(double, frequency);
    Analyser analyser(points, static_cast<SpectrumWindow>(window), rate);
    const Tone tone{frequency, 20000, {}, 0.5, true};
    analyser.Add(Block(tone, points, rate));
    const auto peak = analyser.Peak();
    QVERIFY(peak);
    QVERIFY2(std::abs(peak->frequencyHz - frequency) < 0.01,
             qPrintable(QString::number(peak->frequencyHz, 'f', 5)));
    const double levelDb = 20 * std::log10(peak->rmsCounts / (20000 / std::numbers::sqrt2));
    QVERIFY2(std::abs(levelDb) < 0.05, qPrintable(QString::number(levelDb, 'f', 4)));
  }

  // The distortion figures of tones with known harmonics and noise.
  void distortion_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("h2");
    QTest::addColumn<double>("h3");
    QTest::addColumn<double>("noiseRms");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<double>("thdPercent");  // expected, and within
    QTest::addColumn<double>("thdWithin");
    QTest::addColumn<double>("thdNDb");  // expected, and within
    QTest::addColumn<double>("thdNWithin");
    const double h = std::sqrt(0.01 * 0.01 + 0.005 * 0.005);
    // 1 %, 0.5 %: THD 1.118 %; no noise, so THD+N is THD.
    QTest::newRow("1 % and 0.5 %, hann") << int(SpectrumWindow::Hann) << 16384 << 10000.0 << 0.01 << 0.005
                                         << 0.0 << false << 100 * h << 0.005 << 20 * std::log10(h) << 0.01;
    QTest::newRow("1 % and 0.5 %, flat-top")
        << int(SpectrumWindow::FlatTop) << 65536 << 10000.0 << 0.01 << 0.005 << 0.0 << false << 100 * h
        << 0.005 << 20 * std::log10(h) << 0.01;
    QTest::newRow("1 % and 0.5 %, 16 bits")
        << int(SpectrumWindow::BlackmanHarris) << 16384 << 10000.0 << 0.01 << 0.005 << 0.0 << true << 100 * h
        << 0.005 << 20 * std::log10(h) << 0.01;
    // A pure 16-bit sine at -1 dBFS: THD+N is the rounding's noise, 1/12 count squared,
    // against the sine's mean square.
    const double peak = 32768 * std::pow(10, -1 / 20.0);
    const double limitDb = 10 * std::log10((1 / 12.0) / (peak * peak / 2));
    for (const int w : {0, 1, 2})
      QTest::addRow("16-bit sine at -1 dBFS, %s", measure::WindowName(static_cast<SpectrumWindow>(w)).data())
          << w << 16384 << peak << 0.0 << 0.0 << 0.0 << true << 0.0 << 0.001 << limitDb << 3.0;
    // Noise of a known RMS: THD+N is its ratio to the sine; THD takes only the noise in
    // the harmonics' lobes (45 of 16384 bins: about -84 dB, 0.006 %).
    QTest::newRow("noise at -60 dB") << int(SpectrumWindow::Hann) << 32768 << 10000.0 << 0.0 << 0.0
                                     << 10000 / std::numbers::sqrt2 * 1e-3 << false << 0.0 << 0.01 << -60.0
                                     << 0.1;
  }
  void distortion() {
    QFETCH(int, window);
    QFETCH(int, points);
    QFETCH(double, peak);
    QFETCH(double, h2);
    QFETCH(double, h3);
    QFETCH(double, noiseRms);
    QFETCH(bool, rounded);
    QFETCH(double, thdPercent);
    QFETCH(double, thdWithin);
    QFETCH(double, thdNDb);
    QFETCH(double, thdNWithin);
    Analyser analyser(points, static_cast<SpectrumWindow>(window), 44100, {measure::Averaging::Mean, 4});
    Tone tone{997, peak, {{2, h2}, {3, h3}}, noiseRms, rounded};
    for (int b = 0; b < 4; ++b) analyser.Add(Block(tone, points, 44100, static_cast<long long>(b) * points));
    const measure::Distortion d = analyser.Distortions();
    QVERIFY(d.valid);
    QCOMPARE(d.harmonics, 9);
    QVERIFY2(std::abs(100 * d.thd - thdPercent) <= thdWithin,
             qPrintable(QString::number(100 * d.thd, 'f', 5)));
    QVERIFY2(std::abs(measure::RatioDb(d.thdN) - thdNDb) <= thdNWithin,
             qPrintable(QString::number(measure::RatioDb(d.thdN), 'f', 3) + " dB"));
    // SINAD counts the sine with its noise and distortion: 10 log10(1 + 1 / THD+N^2).
    QVERIFY(std::abs(d.sinadDb - 10 * std::log10(1 + 1 / (d.thdN * d.thdN))) < 1e-9);
    QVERIFY(std::abs(d.fundamental.frequencyHz - 997) < 0.01);
    // Harmonics and no noise: no noise floor that would be the harmonics' error.
    if (noiseRms == 0 && !rounded) QVERIFY(std::isnan(d.noisePerHz));
    // A pure 16-bit sine: the rounding's 1/12 count squared spread over 0 .. R/2.
    if (rounded && h2 == 0)
      QVERIFY2(std::abs(10 * std::log10(d.noisePerHz / (2 / 12.0 / 44100))) < 1,
               qPrintable(QString::number(d.noisePerHz)));
  }

  // White noise of variance s^2 has the density 2 s^2 / R per Hz over 0 .. R/2.
  void noiseFloor() {
    Analyser analyser(16384, SpectrumWindow::Hann, 48000, {measure::Averaging::Mean, 8});
    const Tone tone{1000, 10000, {}, 3.0, false};
    for (int b = 0; b < 8; ++b) analyser.Add(Block(tone, 16384, 48000, b * 16384LL));
    const measure::Distortion d = analyser.Distortions();
    QVERIFY(d.valid);
    const double expected = 2 * 9.0 / 48000;
    QVERIFY2(std::abs(10 * std::log10(d.noisePerHz / expected)) < 0.2,
             qPrintable(QString::number(d.noisePerHz)));
    // The spectrum's own bins away from the tone say the same density.
    double sum = 0;
    int bins = 0;
    for (int k = 2000; k < 8000; ++k) sum += analyser.Power()[k], ++bins;
    QVERIFY(std::abs(10 * std::log10(sum / bins / analyser.BinHz() / expected)) < 0.2);
  }

  // Averaging: none shows the newest block, the mean the newest n, exponential weighs the
  // newest 1/n; peak hold keeps each bin's largest.
  void averaging_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("expectedPeak");  // of blocks of peaks 1000, 4000, 2000
    const auto ms = [](std::initializer_list<double> peaks) {
      double s = 0;
      for (const double p : peaks) s += p * p / 2;
      return std::sqrt(s / static_cast<double>(peaks.size()) * 2);
    };
    QTest::newRow("none") << int(measure::Averaging::None) << 1 << 2000.0;
    QTest::newRow("mean of 2") << int(measure::Averaging::Mean) << 2 << ms({4000, 2000});
    QTest::newRow("mean of 5") << int(measure::Averaging::Mean) << 5 << ms({1000, 4000, 2000});
    // 1/1, then 1/2, then 1/2: ((1000^2 + 4000^2) / 2 + 2000^2) / 2 in mean squares.
    QTest::newRow("exponential 2") << int(measure::Averaging::Exponential) << 2
                                   << std::sqrt(((1e6 + 16e6) / 2 + 4e6) / 2);
  }
  void averaging() {
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(double, expectedPeak);
    Analyser analyser(4096, SpectrumWindow::FlatTop, 44100, {static_cast<measure::Averaging>(kind), count});
    for (const double peak : {1000.0, 4000.0, 2000.0})
      analyser.Add(Block({1000, peak, {}, 0, false}, 4096, 44100));
    const auto peak = analyser.Peak();
    QVERIFY(peak);
    QVERIFY2(std::abs(peak->rmsCounts * std::numbers::sqrt2 / expectedPeak - 1) < 1e-3,
             qPrintable(QString::number(peak->rmsCounts * std::numbers::sqrt2)));
    QVERIFY(std::abs(std::sqrt(analyser.HeldLevel(peak->bin) / analyser.Level(peak->bin)) * peak->rmsCounts *
                         std::numbers::sqrt2 / 4000 -
                     1) < 1e-3);
    QCOMPARE(analyser.Blocks(), 3LL);
  }

  // Silence has no peak and no distortion, nor has noise a tone: no figure that would
  // pass for a measurement. A tone 20 dB above the noise in its lobe is one.
  void noTone() {
    Analyser analyser(4096, SpectrumWindow::Hann, 44100);
    analyser.Add(std::vector<float>(4096, 0.0f));
    QVERIFY(!analyser.Peak());
    QVERIFY(!analyser.Distortions().valid);
    Analyser noise(16384, SpectrumWindow::Hann, 44100, {measure::Averaging::Mean, 8});
    Analyser weak(16384, SpectrumWindow::Hann, 44100, {measure::Averaging::Mean, 8});
    for (int b = 0; b < 8; ++b) {
      noise.Add(Block({1000, 0, {}, 1000, false}, 16384, 44100, b * 16384LL));
      // Noise of RMS 1000 puts 2 * 1000^2 / 16384 = 122 counts^2 in a bin, 610 in a Hann
      // lobe of 5: a sine of peak 1000 (mean square 5e5) stands 29 dB above that.
      weak.Add(Block({1000, 1000, {}, 1000, false}, 16384, 44100, b * 16384LL));
    }
    QVERIFY(noise.Peak());
    QVERIFY(!noise.Distortions().valid);
    // Pink (1/f, the sum of octaves' held values): its largest bins lie at the bottom.
    Analyser pink(16384, SpectrumWindow::BlackmanHarris, 44100, {measure::Averaging::Mean, 8});
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(-1000, 1000);
    std::vector<double> rows(12);
    std::vector<float> block(16384);
    for (int b = 0; b < 8; ++b) {
      for (int n = 0; n < 16384; ++n) {
        double v = 0;
        for (int j = 0; j < 12; ++j) {
          if ((n & ((1 << j) - 1)) == 0) rows[j] = u(random);
          v += rows[j];
        }
        block[n] = static_cast<float>(v);
      }
      pink.Add(block);
    }
    QVERIFY(pink.Peak() && pink.Peak()->frequencyHz < 100);
    QVERIFY(!pink.Distortions().valid);
    QVERIFY(weak.Distortions().valid);
    // A block of the wrong length is not taken.
    analyser.Add(std::vector<float>(100, 1.0f));
    QCOMPARE(analyser.Blocks(), 1LL);
  }

  void units() {
    QVERIFY(std::abs(measure::DbFs(32768 / std::numbers::sqrt2)) < 1e-12);
    QVERIFY(std::abs(measure::DbU(std::sqrt(0.6))) < 1e-12);
    QVERIFY(std::abs(measure::DbV(1)) < 1e-12);
    // A sine of peak P counts reads P * mV-per-peak millivolts RMS, times the factor.
    QVERIFY(std::abs(1000 / std::numbers::sqrt2 * measure::VoltsPerCount(0.5, 2.0) - 1.0) < 1e-12);
    QVERIFY(std::abs(1000 / std::numbers::sqrt2 * measure::VoltsPerCount(0.5, std::nullopt) - 0.5) < 1e-12);
    QVERIFY(measure::FftPointsValid(4096) && measure::FftPointsValid(65536));
    QVERIFY(!measure::FftPointsValid(2048) && !measure::FftPointsValid(131072) &&
            !measure::FftPointsValid(10000));
    for (const SpectrumWindow w : measure::kSpectrumWindows)
      QCOMPARE(*measure::WindowNamed(measure::WindowName(w)), w);
  }
};

QTEST_APPLESS_MAIN(TestSpectrum)
#include "test_spectrum.moc"
