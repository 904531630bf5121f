// The sweep against circuits of known response and against a straight wire, on the test
// sound server: magnitude and phase of each point against the response computed here from
// the filter's own coefficients, and the -3 dB point of the low-passes. The circuits run in
// a PipeWire filter-chain graph (scripts/pipewire-session.sh, pipewire_circuit_start), whose
// two channels pass the same graph in the same cycle; on PulseAudio only the wire runs.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "instrument/Rows.h"
#include "measure/Sweep.h"
#include "tests/SoundServer.h"
#include "tests/SweepLines.h"

namespace {

constexpr double kGraphRate = 48000;  // the filter-chain graph's frames per second

// A biquad section, a0 = 1: y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
struct Filter {
  double b0, b1, b2, a1, a2;
};

std::complex<double> Response(const Filter& f, double hz) {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / kGraphRate);
  return (f.b0 + f.b1 * z1 + f.b2 * z1 * z1) / (1.0 + f.a1 * z1 + f.a2 * z1 * z1);
}

// The first-order low-pass by the bilinear transform, its corner at `hz`.
Filter FirstOrderLowPass(double hz) {
  const double k = std::tan(std::numbers::pi * hz / kGraphRate);
  return {k / (1 + k), k / (1 + k), 0, (k - 1) / (k + 1), 0};
}
// The second-order sections of the audio cookbook: a low-pass and a notch of quality q.
Filter Cookbook(bool notch, double hz, double q) {
  const double w = 2 * std::numbers::pi * hz / kGraphRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  if (notch) return {1 / a0, -2 * c / a0, 1 / a0, -2 * c / a0, (1 - alpha) / a0};
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// The filter's impulse response, long enough that what is cut off is below any reading.
std::vector<float> Impulse(const Filter& f) {
  std::vector<float> h(8192);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t n = 0; n < h.size(); ++n) {
    const double x = n == 0 ? 1 : 0, y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
    h[n] = static_cast<float>(y);
    x2 = x1, x1 = x, y2 = y1, y1 = y;
  }
  return h;
}

// A mono 32-bit float WAV file at the graph's rate.
bool WriteWav(const QString& path, const std::vector<float>& samples) {
  QByteArray data(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(samples.size() * 4));
  QByteArray head;
  const auto u32 = [&](quint32 v) { head.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](quint16 v) { head.append(reinterpret_cast<const char*>(&v), 2); };
  head.append("RIFF");
  u32(static_cast<quint32>(36 + data.size()));
  head.append("WAVEfmt ");
  u32(16), u16(3), u16(1), u32(static_cast<quint32>(kGraphRate)), u32(static_cast<quint32>(kGraphRate * 4)),
      u16(4), u16(32);
  head.append("data");
  u32(static_cast<quint32>(data.size()));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(head + data) == head.size() + data.size();
}

// The first frequency where the magnitude falls through -3 dB, on the logarithmic axis
// between the two points around it; 0 if it never does.
template <typename Db>
double MinusThreeDb(const QList<int>& frequencies, Db db) {
  for (int i = 1; i < frequencies.size(); ++i) {
    const double a = db(i - 1), b = db(i);
    if (a >= -3 && b < -3)
      return frequencies[i - 1] * std::pow(double(frequencies[i]) / frequencies[i - 1], (-3 - a) / (b - a));
  }
  return 0;
}

// The level below which 16 bits resolve a component too coarsely for the tolerances here:
// a peak of 10 steps, in the volts the sweep reports (0.033376 mV a step on either channel).
constexpr double kStepV = 0.033376e-3;
constexpr double kResolvedV = 10 * kStepV;
// The reference's floor (a peak of 32.767 steps) in volts.
constexpr double kFloorV = 32.767 * kStepV;

QString BashIn(const QString& script) {
  return QString("source '%1/scripts/pipewire-session.sh' && %2").arg(KAVOLT_SOURCE_DIR, script);
}

}  // namespace

class SweepCircuitsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() { KAVOLT_REQUIRE_SOUND_SERVER(); }
  void cleanupTestCase() {
    if (qEnvironmentVariableIsSet("KAVOLT_TEST_PIPEWIRE"))
      testsound::Run("bash", {"-c", BashIn("pipewire_circuit_stop '" + dir_.filePath("chain") + "'")});
  }

  // The plain loop-back: 0.00 +- 0.05 dB and 0.0 +- 0.5 degrees at every level.
  void straightWire_data() {
    QTest::addColumn<int>("amplitude");
    for (int a : {300, 1000, 30000}) QTest::addRow("amplitude %d", a) << a;
  }
  void straightWire() {
    QFETCH(int, amplitude);
    const testsweep::Run run =
        testsweep::Sweep(KAVOLT_PROGRAM, {"20,10000,20", "--amplitude", QString::number(amplitude)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.value(0), testsweep::kHeader);
    QCOMPARE(run.points.size(), 20);
    double worstDb = 0, worstDeg = 0;
    for (int i = 0; i < run.points.size(); ++i) {
      const testsweep::Line& p = run.points[i];
      const QString line = run.lines[i + 1];
      if (!p.valid && p.frequencyHz > 7500) {
        // The 22050 Hz stream resampled by the server arrives weak at the top of the band;
        // a point whose reference fell below its floor must say so, never read wrong.
        QVERIFY2(!p.yellowOver && !p.blueOver && p.blueV < kFloorV, qPrintable(line));
        continue;
      }
      QVERIFY2(p.valid && p.ratioDb && p.phaseDeg, qPrintable(line));
      worstDb = std::max(worstDb, std::fabs(*p.ratioDb));
      worstDeg = std::max(worstDeg, std::fabs(*p.phaseDeg));
    }
    qInfo("straight wire, amplitude %d: max |ratio| %.3f dB, max |phase| %.2f deg", amplitude, worstDb,
          worstDeg);
    QVERIFY(worstDb <= 0.05);
    QVERIFY(worstDeg <= 0.5);
  }

  // Each row's stored factor multiplies its own row's scale once: on the wire the ratio is
  // that of the two factors and of the rows' constants, nothing else.
  void calibrationAppliedOnce() {
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath("kavolt"));
    QFile ini(config.filePath("kavolt/kavolt.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[capture/kavolt_loop_in]\nyellow=1.5\nblue=1.2\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    const testsweep::Run run = testsweep::Sweep(KAVOLT_PROGRAM, {"100,1000,3", "--amplitude", "10000"}, env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.points.size(), 3);
    const double yellowScale = measure::MillivoltsPerPeak(measure::kYellowChannel, instrument::kYellowGain);
    const double blueScale = measure::MillivoltsPerPeak(measure::kBlueChannel, instrument::kBlueGain);
    const double ratio = 20 * std::log10(1.5 * yellowScale / (1.2 * blueScale));
    for (int i = 0; i < 3; ++i) {
      const testsweep::Line& p = run.points[i];
      QVERIFY2(p.valid && p.calibrated && p.ratioDb && std::fabs(*p.ratioDb - ratio) <= 0.005,
               qPrintable(QString("%1 (expected %2 dB)").arg(run.lines[i + 1]).arg(ratio)));
      QVERIFY2(std::fabs(p.yellowV / (10000 * yellowScale * 1.5 / 1000) - 1) <= 0.002,
               qPrintable(run.lines[i + 1]));
    }
  }

  void circuits_data() {
    QTest::addColumn<int>("circuit");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<double>("cornerHz");  // where the -3 dB point lies, 0 for none
    QTest::addColumn<QString>("sweep");
    QTest::addColumn<int>("bottomHz");  // a point where the output is nothing the card resolves, 0 for none
    struct Row {
      const char* name;
      double corner;
      const char* sweep;  // the notch's has a point at its bottom
      int bottom;
    };
    const Row rows[] = {{"first-order low-pass 200 Hz", 200, "20,10000,50", 0},
                        {"Butterworth low-pass 800 Hz", 800, "20,10000,50", 0},
                        {"notch 1 kHz", 0, "100,10000,41", 1000},
                        {"-20 dB", 0, "20,10000,50", 0}};
    for (int c = 0; c < 4; ++c)
      for (int a : {1000, 20000})
        QTest::addRow("%s, amplitude %d", rows[c].name, a)
            << c << a << rows[c].corner << rows[c].sweep << rows[c].bottom;
  }
  void circuits() {
    if (!qEnvironmentVariableIsSet("KAVOLT_TEST_PIPEWIRE")) QSKIP("the circuits run in a PipeWire graph");
    QFETCH(int, circuit);
    QFETCH(int, amplitude);
    QFETCH(double, cornerHz);
    QFETCH(QString, sweep);
    QFETCH(int, bottomHz);
    const Filter filters[] = {FirstOrderLowPass(200),
                              Cookbook(false, 800, 1 / std::numbers::sqrt2),
                              Cookbook(true, 1000, 2),
                              {0.1, 0, 0, 0, 0}};
    const Filter& filter = filters[circuit];
    const QString yellow = dir_.filePath(QString("yellow%1.wav").arg(circuit)),
                  blue = dir_.filePath("blue.wav");
    std::vector<float> unit(8192, 0.0f);
    unit[0] = 1;
    QVERIFY(WriteWav(yellow, Impulse(filter)) && WriteWav(blue, unit));
    QCOMPARE(testsound::Run("bash",
                            {"-c", BashIn(QString("pipewire_circuit_start '%1' '%2' '%3'")
                                              .arg(dir_.filePath("chain"), yellow, blue))},
                            20000),
             0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SINK", "kavolt_circuit");
    env.insert("PULSE_SOURCE", "kavolt_circuit_in");
    const testsweep::Run run =
        testsweep::Sweep(KAVOLT_PROGRAM, {sweep, "--amplitude", QString::number(amplitude)}, env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.points.size(), sweep.section(',', 2).toInt());
    double worstDb = 0, worstDeg = 0;
    QList<int> frequencies;
    for (int i = 0; i < run.points.size(); ++i) {
      const testsweep::Line& p = run.points[i];
      const QString line = run.lines[i + 1];
      frequencies.append(p.frequencyHz);
      const std::complex<double> h = Response(filter, p.frequencyHz);
      const double db = 20 * std::log10(std::abs(h)), deg = std::arg(h) * 180 / std::numbers::pi;
      if (!p.valid && p.frequencyHz > 7500 && p.blueV < kFloorV) continue;  // as on the wire
      QVERIFY2(p.valid, qPrintable(line));
      if (p.frequencyHz == bottomHz) {
        // Deep, not gone: a valid point whose output is down at the converter's own floor.
        QVERIFY2(p.yellowV < kResolvedV && (!p.ratioDb || *p.ratioDb < -50), qPrintable(line));
        qInfo("the notch's bottom: %s", qPrintable(line));
      }
      if (db < -60 || p.yellowV < kResolvedV) continue;
      QVERIFY2(p.ratioDb, qPrintable(line));
      const double errorDb = *p.ratioDb - db;
      QVERIFY2(p.phaseDeg, qPrintable(line));
      const double errorDeg = std::remainder(*p.phaseDeg - deg, 360.0);
      QVERIFY2(std::fabs(errorDb) <= 0.1 && std::fabs(errorDeg) <= 1,
               qPrintable(QString("%1 (the filter: %2 dB, %3 deg)").arg(line).arg(db).arg(deg)));
      worstDb = std::max(worstDb, std::fabs(errorDb));
      worstDeg = std::max(worstDeg, std::fabs(errorDeg));
    }
    QString corner;
    if (cornerHz > 0) {
      const double found = MinusThreeDb(frequencies, [&](int i) { return *run.points[i].ratioDb; });
      // The true -3 dB point, from the filter itself.
      double low = 20, high = 10000;
      for (int i = 0; i < 60; ++i) {
        const double mid = std::sqrt(low * high);
        (20 * std::log10(std::abs(Response(filter, mid))) >= -3 ? low : high) = mid;
      }
      corner = QString(", -3 dB at %1 Hz (the filter: %2 Hz)").arg(found, 0, 'f', 1).arg(low, 0, 'f', 1);
      QVERIFY2(std::fabs(found / low - 1) <= 0.02, qPrintable(corner));
    }
    qInfo("%s: max |error| %.3f dB, %.2f deg%s", QTest::currentDataTag(), worstDb, worstDeg,
          qPrintable(corner));
  }
};

QTEST_GUILESS_MAIN(SweepCircuitsTest)
#include "test_sweep_circuits.moc"
