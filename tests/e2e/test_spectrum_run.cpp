// The function generator and the spectrum through the test sound server: each waveform
// played by `kavolt --measure --generate A,F,WAVEFORM,rms` and recorded at the sink's
// monitor holds its series' harmonics, its RMS and nothing else; `kavolt --spectrum` on its own square
// finds the tone, its harmonics in the CSV and its THD; signals computed here and played
// into the injection sink give `--spectrum --text` its accuracy: THD, THD+N at the 16-bit
// limit, a peak's frequency and level.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "generator/Waveform.h"
#include "measure/FftAnalysis.h"
#include "tests/SoundServer.h"

namespace {

constexpr int kRate = 44100;  // the test server's sinks
constexpr int kPoints = 65536;

// The square's harmonic k (odd) against its fundamental, in dB.
double SquareDb(int k) {
  return 20 * std::log10(generator::HarmonicPeak(generator::Waveform::Square, k) /
                         generator::HarmonicPeak(generator::Waveform::Square, 1));
}

}  // namespace

class TestSpectrumRun : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  // Each waveform played by `kavolt --measure --generate 5000,1000,WAVEFORM,rms` (5000
  // counts RMS at 1 kHz) and recorded at the sink's monitor: the periodic ones hold their
  // series' harmonic levels to the 9th within 0.1 dB, nothing else above -80 dBc below
  // 20 kHz (no alias), and the RMS set within 0.5 % (over 1000 whole periods); noise is
  // the very samples the generator computes for its index (found in the recording: the
  // server passes them bit for bit), so its RMS is the generator's, which is the set one
  // over a long stretch (tests/generator/test_waveforms.cpp); a short recording's RMS
  // only scatters about it.
  void waveformsAtTheMonitor_data() {
    QTest::addColumn<int>("waveform");
    for (const generator::Waveform w : generator::kWaveforms)
      QTest::newRow(generator::WaveformName(w).data()) << int(w);
  }
  void waveformsAtTheMonitor() {
    QFETCH(int, waveform);
    const auto w = static_cast<generator::Waveform>(waveform);
    constexpr double kRms = 5000;  // pink noise's bound keeps it within full scale
    QProcess player;
    player.start(KAVOLT_PROGRAM, {"--measure", "--seconds", "30", "--generate",
                                  QString("5000,1000,%1,rms").arg(generator::WaveformName(w).data())});
    QVERIFY(player.waitForStarted());
    QTest::qWait(3000);  // the output opened at the sink's rate, its tone queued
    QProcess recorder;
    recorder.start("pacat", {"--record", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                             "--device=kavolt_loop.monitor"});
    QVERIFY(recorder.waitForStarted());
    QByteArray bytes;
    const std::size_t wanted = (kPoints + kRate) * 4;  // a second to skip, then a block
    QVERIFY(testsound::WaitFor(
        [&] {
          bytes += recorder.readAllStandardOutput();
          return static_cast<std::size_t>(bytes.size()) >= wanted;
        },
        20000));
    recorder.kill();
    recorder.waitForFinished();
    player.kill();
    player.waitForFinished();
    std::vector<float> left(kPoints);
    const auto* s = reinterpret_cast<const std::int16_t*>(bytes.constData()) + 2 * kRate;
    for (int n = 0; n < kPoints; ++n) left[n] = s[2 * n];
    double power = 0;
    for (int n = 0; n < kRate; ++n) power += double(s[2 * n]) * s[2 * n];
    const double rmsError = 100 * (std::sqrt(power / kRate) / kRms - 1);

    if (generator::IsNoise(w)) {
      // Where in the generator's sequence the recording lies: its first 32 samples, sought
      // in the first 30 s the program can have played.
      const generator::HeldWaveform noise(w, 1000, kRms, generator::Level::Rms);
      std::vector<std::int16_t> made(30 * kRate);
      noise.Fill(made.data(), int(made.size()), 0, kRate);
      std::vector<std::int16_t> heard(kPoints);
      for (int n = 0; n < kPoints; ++n) heard[n] = s[2 * n];
      const auto at = std::search(made.begin(), made.end(), heard.begin(), heard.begin() + 32);
      QVERIFY2(at != made.end() && made.end() - at >= kPoints, "the recording is not the generator's noise");
      QVERIFY(std::equal(heard.begin(), heard.end(), at));
      qInfo("%s: the generator's samples from index %lld; RMS over 1 s %+.2f %% of the set one",
            generator::WaveformName(w).data(), static_cast<long long>(at - made.begin()), rmsError);
      return;
    }

    measure::Analyser analyser(kPoints, measure::SpectrumWindow::FlatTop, kRate);
    analyser.Add(left);
    const auto fundamental = analyser.PeakNear(1000);
    QVERIFY(fundamental);
    QVERIFY2(std::abs(fundamental->frequencyHz - 1000) < 0.01,
             qPrintable(QString::number(fundamental->frequencyHz)));
    const double h1 = generator::HarmonicPeak(w, 1);
    QString levels;
    double worstHarmonic = 0;
    for (int k = 2; k <= 9; ++k) {
      const double b = generator::HarmonicPeak(w, k);
      if (b == 0) continue;
      const auto h = analyser.PeakNear(k * 1000);
      QVERIFY(h);
      const double db = 20 * std::log10(h->rmsCounts / fundamental->rmsCounts);
      const double theory = 20 * std::log10(std::abs(b / h1));
      levels += QString(" %1: %2").arg(k).arg(db - theory, 0, 'f', 4);
      worstHarmonic = std::max(worstHarmonic, std::abs(db - theory));
      QVERIFY2(std::abs(db - theory) < 0.1, qPrintable(QString("harmonic %1: %2 dB").arg(k).arg(db)));
    }
    // Nothing else above -80 dBc below 20 kHz: no even harmonic where the series has none,
    // no alias.
    double worst = -400;
    const double reference = fundamental->rmsCounts * fundamental->rmsCounts;
    for (int k = 1; analyser.BinFrequency(k) < 20000; ++k) {
      const double hz = analyser.BinFrequency(k);
      const int nearest = static_cast<int>(std::lround(hz / 1000));
      if (generator::HarmonicPeak(w, nearest) != 0 && std::abs(hz - nearest * 1000.0) <= 6 * analyser.BinHz())
        continue;
      worst = std::max(worst, 10 * std::log10(analyser.Level(k) / reference));
    }
    qInfo("%s: harmonics 2..9 against the series, dB:%s; largest else %.1f dBc; RMS %+.3f %%",
          generator::WaveformName(w).data(), qPrintable(levels.isEmpty() ? QString(" none") : levels), worst,
          rmsError);
    QVERIFY2(worst < -80, qPrintable(QString("%1 dBc").arg(worst)));
    QVERIFY2(std::abs(rmsError) < 0.5, qPrintable(QString("RMS %1 %").arg(rmsError)));
  }

  // --spectrum on its own square: the CSV's levels at the harmonics (flat-top: a bin's
  // level is the tone's), and the figures' peak and THD (harmonics 3, 5, 7, 9).
  void spectrumOfItsOwnSquare() {
    QProcess program;
    program.start(KAVOLT_PROGRAM,
                  {"--spectrum", "--seconds", "3", "--window", "flat-top", "--generate", "8000,1000,square"});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(lines.value(0), QString("frequency_Hz,yellow_dBV,blue_dBV"));
    QCOMPARE(lines.size(), 1 + 16384 / 2 + 1);
    // The largest level within 5 Hz of each harmonic, in each channel.
    const auto levelNear = [&](double hz, int column) {
      double best = -1000;
      for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(',');
        if (std::abs(f[0].toDouble() - hz) <= 5 && !f[column].isEmpty())
          best = std::max(best, f[column].toDouble());
      }
      return best;
    };
    for (const int column : {1, 2})
      for (const int k : {3, 5, 7, 9}) {
        const double db = levelNear(1000.0 * k, column) - levelNear(1000, column);
        QVERIFY2(std::abs(db - SquareDb(k)) < 0.1, qPrintable(QString("harmonic %1: %2 dB").arg(k).arg(db)));
      }
    // THD to the 10th harmonic: sqrt(1/9 + 1/25 + 1/49 + 1/81) = 42.88 %.
    const double thd = 100 * std::sqrt(1 / 9.0 + 1 / 25.0 + 1 / 49.0 + 1 / 81.0);
    const QRegularExpression figures("yellow: (\\d+\\.\\d+) Hz .*; THD (\\d+\\.\\d+) %");
    const auto m = figures.match(errors);
    QVERIFY2(m.hasMatch(), qPrintable(errors));
    QVERIFY2(std::abs(m.captured(1).toDouble() - 1000) < 0.01, qPrintable(errors));
    QVERIFY2(std::abs(m.captured(2).toDouble() - thd) < 0.05, qPrintable(errors));
  }

  // Signals computed here, 16-bit stereo at 44100 frames/s (the same on both channels),
  // played with pacat into the injection sink and analysed by `--spectrum --text` from its
  // monitor source: the figures the distortion lines print.
  void injected_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("h2");
    QTest::addColumn<double>("h3");
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("thdPercent");  // < 0: not checked
    QTest::addColumn<double>("thdNDb");      // expected within 3 dB; 0: not checked
    const double peak = 32768 * std::pow(10, -1 / 20.0);
    QTest::newRow("1 kHz with 1 % and 0.5 %") << 1000.0 << 10000.0 << 0.01 << 0.005 << "blackman-harris"
                                              << 100 * std::sqrt(0.01 * 0.01 + 0.005 * 0.005) << 0.0;
    QTest::newRow("16-bit sine at -1 dBFS") << 997.0 << peak << 0.0 << 0.0 << "blackman-harris" << -1.0
                                            << 10 * std::log10((1 / 12.0) / (peak * peak / 2));
    QTest::newRow("1234.5 Hz, flat-top") << 1234.5 << 20000.0 << 0.0 << 0.0 << "flat-top" << -1.0 << 0.0;
    // Half a bin of 16384 points off a bin, where a window's scalloping is the largest.
    QTest::newRow("half a bin off, flat-top")
        << 371.5 * kRate / 16384 << 20000.0 << 0.0 << 0.0 << "flat-top" << -1.0 << 0.0;
    QTest::newRow("10007.3 Hz, Hann") << 10007.3 << 16000.0 << 0.0 << 0.0 << "hann" << -1.0 << 0.0;
  }
  void injected() {
    QFETCH(double, frequency);
    QFETCH(double, peak);
    QFETCH(double, h2);
    QFETCH(double, h3);
    QFETCH(QString, window);
    QFETCH(double, thdPercent);
    QFETCH(double, thdNDb);
    testsound::Injection player(testsound::ToneWithHarmonics(frequency, peak, h2, h3, 15));
    QVERIFY(player.ok());
    QTest::qWait(2500);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SOURCE", "kavolt_inject_in");
    program.setProcessEnvironment(env);
    program.start(KAVOLT_PROGRAM, {"--spectrum", "--seconds", "4", "--window", window, "--text"});
    QVERIFY(program.waitForFinished(30000));
    player.Stop();
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    qInfo("%s", qPrintable(out.trimmed()));
    // Both channels carry the signal.
    for (const QString channel : {"yellow", "blue"}) {
      const QRegularExpression line(
          channel +
          ": (\\d+\\.\\d+) Hz (-?\\d+\\.\\d+) dBV \\(-?\\d+\\.\\d+ dBu, (-?\\d+\\.\\d+) dBFS\\); THD "
          "(\\d+\\.\\d+) % \\(-?\\d+\\.\\d+ dB\\); THD\\+N \\d+\\.\\d+ % \\((-?\\d+\\.\\d+) dB\\)");
      const auto m = line.match(out);
      QVERIFY2(m.hasMatch(), qPrintable(out));
      QVERIFY2(std::abs(m.captured(1).toDouble() - frequency) < 0.01, qPrintable(out));
      QVERIFY2(std::abs(m.captured(3).toDouble() - 20 * std::log10(peak / 32768)) < 0.05, qPrintable(out));
      if (thdPercent >= 0)
        QVERIFY2(std::abs(m.captured(4).toDouble() - thdPercent) <= 0.005, qPrintable(out));
      if (thdNDb != 0) QVERIFY2(std::abs(m.captured(5).toDouble() - thdNDb) <= 3, qPrintable(out));
    }
  }
};

QTEST_GUILESS_MAIN(TestSpectrumRun)
#include "test_spectrum_run.moc"
