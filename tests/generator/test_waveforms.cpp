// The function generator's waveforms, analysed from their own samples at the rates sound
// servers run at: each periodic one holds its series' harmonic levels, nothing else
// stands above -80 dBc below 20 kHz (no alias), and every waveform plays the RMS or peak
// it is set to.
#include <QTest>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generator/Waveform.h"
#include "measure/FftAnalysis.h"

using generator::HeldWaveform;
using generator::Level;
using generator::Waveform;

namespace {

std::vector<std::int16_t> Samples(const HeldWaveform& w, int count, int rate, std::int64_t first = 0) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(count));
  w.Fill(s.data(), count, first, rate);
  return s;
}

double Rms(const std::vector<std::int16_t>& s) {
  long double sum = 0;
  for (const std::int16_t v : s) sum += static_cast<long double>(v) * v;
  return static_cast<double>(std::sqrt(sum / s.size()));
}

}  // namespace

class TestWaveforms : public QObject {
  Q_OBJECT
 private slots:
  void harmonics_data() {
    QTest::addColumn<int>("waveform");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frequency");
    for (const Waveform w : {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Sawtooth})
      for (const int rate : {44100, 48000})
        QTest::addRow("%s at %d", generator::WaveformName(w).data(), rate) << int(w) << rate << 1000;
    // Off the rates' divisors: the table is a whole second long, the harmonics fall
    // between bins.
    QTest::newRow("square 997 Hz at 44100") << int(Waveform::Square) << 44100 << 997;
    QTest::newRow("sawtooth 3001 Hz at 48000") << int(Waveform::Sawtooth) << 48000 << 3001;
    // Many harmonics: the series integrated from its closed-form derivative.
    QTest::newRow("square 150 Hz at 48000") << int(Waveform::Square) << 48000 << 150;
    QTest::newRow("sawtooth 33 Hz at 44100") << int(Waveform::Sawtooth) << 44100 << 33;
  }
  void harmonics() {
    QFETCH(int, waveform);
    QFETCH(int, rate);
    QFETCH(int, frequency);
    const auto w = static_cast<Waveform>(waveform);
    const HeldWaveform signal(w, frequency, 8000, Level::Rms);
    constexpr int kPoints = 65536;
    measure::Analyser analyser(kPoints, measure::SpectrumWindow::FlatTop, rate);
    std::vector<float> block(kPoints);
    const std::vector<std::int16_t> s = Samples(signal, kPoints, rate, 12345);
    for (int n = 0; n < kPoints; ++n) block[n] = s[n];
    analyser.Add(block);
    // The series' levels under the band limit, scaled to the RMS set.
    double power = 0;
    for (int k = 1; k * frequency < 20000; ++k) power += std::pow(generator::HarmonicPeak(w, k), 2) / 2;
    const double scale = 8000 / std::sqrt(power);
    const auto fundamental = analyser.PeakNear(frequency);
    QVERIFY(fundamental);
    for (int k = 1; k <= 9 && k * frequency < 20000; ++k) {
      const double theory = std::abs(generator::HarmonicPeak(w, k)) * scale / std::numbers::sqrt2;
      if (theory == 0) continue;
      const auto h = analyser.PeakNear(k * frequency);
      QVERIFY(h);
      const double errorDb = 20 * std::log10(h->rmsCounts / theory);
      QVERIFY2(std::abs(errorDb) < 0.1, qPrintable(QString("harmonic %1: %2 dB").arg(k).arg(errorDb)));
    }
    // Nothing but harmonics above -80 dBc below 20 kHz.
    const double reference = fundamental->rmsCounts * fundamental->rmsCounts;
    const double lobe = 6 * analyser.BinHz();
    double worst = -400;
    for (int k = 1; k < kPoints / 2; ++k) {
      const double hz = analyser.BinFrequency(k);
      if (hz >= 20000) break;
      const double nearest = std::round(hz / frequency) * frequency;
      if (nearest >= frequency && std::abs(hz - nearest) <= lobe) continue;
      worst = std::max(worst, 10 * std::log10(analyser.Level(k) / reference));
    }
    QVERIFY2(worst < -80, qPrintable(QString("%1 dBc").arg(worst)));
  }

  // The samples are the band-limited series itself, summed here term by term in extended
  // precision: within the rounding, however the program computes its table; also for a
  // waveform started at a phase of its own (the next setting going on from the last).
  void samplesAreTheSeries_data() {
    QTest::addColumn<int>("waveform");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<double>("phase");
    QTest::newRow("square 1 kHz at 44100") << int(Waveform::Square) << 44100 << 1000 << 0.0;
    QTest::newRow("triangle 50 Hz at 48000") << int(Waveform::Triangle) << 48000 << 50 << 0.0;
    QTest::newRow("square 150 Hz at 48000") << int(Waveform::Square) << 48000 << 150 << 0.0;
    QTest::newRow("square 7 Hz at 44100") << int(Waveform::Square) << 44100 << 7 << 0.0;
    QTest::newRow("sawtooth 33 Hz at 44100") << int(Waveform::Sawtooth) << 44100 << 33 << 0.0;
    QTest::newRow("sawtooth 1 Hz at 48000") << int(Waveform::Sawtooth) << 48000 << 1 << 0.0;
    QTest::newRow("sine 1 kHz at 48000 from 0.3") << int(Waveform::Sine) << 48000 << 1000 << 0.3;
    QTest::newRow("square 1 kHz at 44100 from 0.71") << int(Waveform::Square) << 44100 << 1000 << 0.71;
    QTest::newRow("triangle 50 Hz at 48000 from 0.123") << int(Waveform::Triangle) << 48000 << 50 << 0.123;
    QTest::newRow("square 7 Hz at 44100 from 0.5") << int(Waveform::Square) << 44100 << 7 << 0.5;
    QTest::newRow("sawtooth 33 Hz at 44100 from 0.999") << int(Waveform::Sawtooth) << 44100 << 33 << 0.999;
  }
  void samplesAreTheSeries() {
    QFETCH(int, waveform);
    QFETCH(int, rate);
    QFETCH(int, frequency);
    QFETCH(double, phase);
    const auto w = static_cast<Waveform>(waveform);
    const HeldWaveform signal(w, frequency, 8000, Level::Rms, phase);
    std::vector<long double> b;
    long double power = 0;
    for (int k = 1; static_cast<long long>(k) * frequency < std::min(20000, (rate + 1) / 2); ++k) {
      b.push_back(generator::HarmonicPeak(w, k));
      power += b.back() * b.back() / 2;
    }
    const long double scale = 8000 / std::sqrt(power);
    constexpr std::int64_t kFirst = 1000003;
    const auto samples = Samples(signal, 600, rate, kFirst);
    int worst = 0;
    for (int n = 0; n < 600; ++n) {
      const long double turn = static_cast<long double>((kFirst + n) * frequency % rate) / rate + phase;
      long double sum = 0;
      for (std::size_t k = 0; k < b.size(); ++k)
        sum += b[k] * std::sin(2 * std::numbers::pi_v<long double> * std::fmod((k + 1) * turn, 1.0L));
      worst = std::max(worst, static_cast<int>(std::abs(std::nearbyint(scale * sum) - samples[n])));
    }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
  }

  // RMS and peak as set, every waveform, both rates.
  void level_data() {
    QTest::addColumn<int>("waveform");
    QTest::addColumn<int>("rate");
    for (const Waveform w : generator::kWaveforms)
      for (const int rate : {44100, 48000})
        QTest::addRow("%s at %d", generator::WaveformName(w).data(), rate) << int(w) << rate;
  }
  void level() {
    QFETCH(int, waveform);
    QFETCH(int, rate);
    const auto w = static_cast<Waveform>(waveform);
    // Noise over 2^21 samples (44 s), the periodic waveforms over their whole period.
    const int count = generator::IsNoise(w) ? 1 << 21 : rate;
    const HeldWaveform byRms(w, 440, 5000, Level::Rms);
    const double rms = Rms(Samples(byRms, count, rate));
    QVERIFY2(std::abs(rms / 5000 - 1) < 0.005, qPrintable(QString::number(rms)));
    QVERIFY(std::abs(byRms.Rms(rate) - 5000) < 1e-6);
    const HeldWaveform byPeak(w, 440, 20000, Level::Peak);
    int largest = 0;
    for (const std::int16_t v : Samples(byPeak, count, rate)) largest = std::max(largest, std::abs(int{v}));
    QVERIFY2(largest <= 20000 && (generator::IsNoise(w) || largest >= 19999),
             qPrintable(QString::number(largest)));
    // A level whose peak would pass full scale is made smaller: no clipped sample.
    const HeldWaveform loud(w, 440, 30000, Level::Rms);
    QVERIFY(loud.Peak(rate) <= 32767.0 + 1e-9);
    QVERIFY(loud.Rms(rate) < 30000);
  }

  // Pink noise: equal power in each octave (-3 dB per octave of density).
  void pinkOctaves() {
    const HeldWaveform pink(Waveform::PinkNoise, 1, 10000, Level::Rms);
    constexpr int kPoints = 16384;
    measure::Analyser analyser(kPoints, measure::SpectrumWindow::Hann, 48000, {measure::Averaging::Mean, 64});
    std::vector<float> block(kPoints);
    for (int b = 0; b < 64; ++b) {
      const auto s = Samples(pink, kPoints, 48000, static_cast<std::int64_t>(b) * kPoints);
      for (int n = 0; n < kPoints; ++n) block[n] = s[n];
      analyser.Add(block);
    }
    const auto octave = [&](double from) {
      double sum = 0;
      for (int k = 0; k <= kPoints / 2; ++k)
        if (analyser.BinFrequency(k) >= from && analyser.BinFrequency(k) < 2 * from)
          sum += analyser.Power()[k];
      return sum;
    };
    const double reference = octave(1000);
    for (const double from : {50.0, 200.0, 4000.0, 8000.0})
      QVERIFY2(std::abs(10 * std::log10(octave(from) / reference)) < 1.5, qPrintable(QString::number(from)));
  }

  // Any stretch computed again (a refilled queue) is the same samples; the frequency is
  // kept within 1 Hz .. 20 kHz.
  void samplesByIndex() {
    for (const Waveform w : generator::kWaveforms) {
      const HeldWaveform signal(w, 1234, 6000, Level::Peak);
      const auto whole = Samples(signal, 20000, 44100);
      const auto part = Samples(signal, 5000, 44100, 13000);
      QVERIFY(std::equal(part.begin(), part.end(), whole.begin() + 13000));
    }
    QCOMPARE(HeldWaveform(Waveform::Square, 0, 1, Level::Peak).Frequency(), 1);
    QCOMPARE(HeldWaveform(Waveform::Square, 30000, 1, Level::Peak).Frequency(), 20000);
    QCOMPARE(*generator::WaveformNamed("triangle"), Waveform::Triangle);
    QVERIFY(!generator::WaveformNamed("Square"));
  }
};

QTEST_APPLESS_MAIN(TestWaveforms)
#include "test_waveforms.moc"
