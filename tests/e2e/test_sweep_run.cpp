// The frequency-response sweep against the test sound server: through a known low-pass
// (scripts/sound-server.sh, sound_server_lowpass) its -3 dB point and its slope a decade
// above; through the plain loop-back a flat ratio; the window's sweep gives the numbers
// `kavolt --sweep` gives; the window's sweep of the circuit against its sweep of a straight
// wire (the plain loop-back) kept as the reference gives the circuit's own response. With
// KAVOLT_SHOTS set to a folder, the window's Bode plots of the low-pass (with the wire as
// its reference, and normalised to it) and a trend of the same sound are saved there.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <numbers>

#include "instrument/Instrument.h"
#include "measure/Channel.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "tools/EngineFeed.h"
#include "ui/SweepWindow.h"
#include "ui/TrendWindow.h"

namespace {

constexpr double kCornerHz = 500;
constexpr double kDamping = 1.4;  // the circuit's Butterworth stage, as the script loads it

// The circuit's own response in dB (the bilinear Butterworth stage at 44100 frames/s).
double FilterDb(double f) {
  const double w = std::tan(std::numbers::pi * f / 44100) / std::tan(std::numbers::pi * kCornerHz / 44100);
  return -20 * std::log10(std::hypot(1 - w * w, kDamping * w));
}

struct Point {
  int frequency;
  double ratioDb;
};

// Lines "frequency,yellow,blue,ratio,phase,valid,..." without the header.
QList<Point> Parse(const QStringList& lines) {
  QList<Point> points;
  for (const QString& line : lines.mid(1)) {
    const QStringList f = line.split(',');
    if (f.size() == 9) points.append({f[0].toInt(), f[3].toDouble()});
  }
  return points;
}

QProcessEnvironment Circuit() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_SINK", "kavolt_sweep");
  env.insert("PULSE_SOURCE", "kavolt_sweep_in");
  return env;
}

QStringList Sweep(const QStringList& arguments, const QProcessEnvironment& env, int& exitCode) {
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(KAVOLT_PROGRAM, QStringList{"--sweep"} + arguments);
  if (!program.waitForFinished(120000)) program.kill();
  program.waitForFinished();
  exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  return QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The frequency at which the ratio first falls below -3 dB, between measured points on
// the logarithmic axis.
double MinusThreeDb(const QList<Point>& points) {
  for (int i = 1; i < points.size(); ++i) {
    const Point &a = points[i - 1], &b = points[i];
    if (a.ratioDb >= -3 && b.ratioDb < -3) {
      const double t = (-3 - a.ratioDb) / (b.ratioDb - a.ratioDb);
      return a.frequency * std::pow(double(b.frequency) / a.frequency, t);
    }
  }
  return 0;
}

const QStringList kLowPassSweep{"50,5000,21", "--amplitude", "20000"};

}  // namespace

class SweepRunTest : public QObject {
  Q_OBJECT
  QList<Point> command_;  // the low-pass as `kavolt --sweep` measured it

 private slots:
  void initTestCase() {
    KAVOLT_REQUIRE_SOUND_SERVER();
    // The circuit's output goes to the yellow row's channel, whichever side that is.
    const QString side = measure::kYellowChannel.firstPosition == 0 ? "left" : "right";
    QCOMPARE(testsound::Run(
                 "bash", {"-c", QString("source '%1/scripts/sound-server.sh' && sound_server_lowpass %2 %3")
                                    .arg(KAVOLT_SOURCE_DIR)
                                    .arg(kCornerHz)
                                    .arg(side)}),
             0);
  }
  void cleanupTestCase() {
    if (testsound::Configured())
      testsound::Run("bash",
                     {"-c", QString("source '%1/scripts/sound-server.sh' && sound_server_lowpass_remove")
                                .arg(KAVOLT_SOURCE_DIR)});
  }

  void lowPassCorner() {
    int exitCode = -1;
    const QStringList lines = Sweep(kLowPassSweep, Circuit(), exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines.value(0),
             QString("frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,"
                     "blue_over_range,calibrated"));
    command_ = Parse(lines);
    QCOMPARE(command_.size(), 21);
    const double corner = MinusThreeDb(command_);
    qInfo("-3 dB at %.0f Hz (the filter: %.0f Hz corner)", corner, kCornerHz);
    QVERIFY2(std::fabs(corner / kCornerHz - 1) <= 0.10, qPrintable(lines.join('\n')));
    // A decade above the corner: the last point, 5000 Hz.
    const Point& decade = command_.last();
    QCOMPARE(decade.frequency, 5000);
    qInfo("at 5000 Hz: %.2f dB (the filter: %.2f dB)", decade.ratioDb, FilterDb(5000));
    QVERIFY2(std::fabs(decade.ratioDb - FilterDb(5000)) <= 3, qPrintable(lines.join('\n')));
  }

  // The window's sweep of the same circuit, through the same steps, gives the same numbers.
  void windowGivesTheSameNumbers() {
    if (command_.isEmpty()) QSKIP("needs lowPassCorner's numbers");
    // The engine the window runs on, without the main window: its streams on the circuit.
    qputenv("PULSE_SINK", "kavolt_sweep");
    qputenv("PULSE_SOURCE", "kavolt_sweep_in");
    instrument::Instrument engine;
    engine.SetGenerator(0, 50);
    const bool started = engine.Out().Start() && engine.In().Start();
    qunsetenv("PULSE_SINK");
    qunsetenv("PULSE_SOURCE");
    QVERIFY2(started, (engine.Out().ErrorText() + engine.In().ErrorText()).c_str());
    engine.ReloadCalibration();
    tools::EngineFeed feed(engine);
    ui::SweepWindow window(feed);
    window.from->setText("50");
    window.to->setText("5000");
    window.points->setText("21");
    window.amplitude->setText("20000");
    window.resize(900, 620);
    window.start->click();
    QVERIFY(testsound::WaitFor([&] { return window.start->isEnabled(); }, 120000));
    QCOMPARE(window.Points().size(), std::size_t(21));
    for (int i = 0; i < 21; ++i) {
      const measure::SweepPoint& p = window.Points()[static_cast<std::size_t>(i)];
      QCOMPARE(p.frequencyHz, command_[i].frequency);
      QVERIFY2(std::fabs(*p.ratioDb - command_[i].ratioDb) <= 0.5,
               qPrintable(QString("%1 Hz: window %2 dB, command %3 dB")
                              .arg(p.frequencyHz)
                              .arg(*p.ratioDb)
                              .arg(command_[i].ratioDb)));
    }
    const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
    if (shots.isEmpty()) return;
    window.SetCursor(10);
    window.show();
    QVERIFY(window.grab().save(shots + "/sweep-lowpass.png"));
    QVERIFY(window.SaveCsv(shots + "/sweep-lowpass.csv"));
    // The trend of the circuit's output at the corner for a while.
    ui::TrendWindow trend(feed);
    trend.span->setCurrentIndex(0);
    for (int frequency : {500, 1000, 250}) {
      feed.SetGenerator(20000, frequency);
      testsound::WaitFor([] { return false; }, 8000);
    }
    feed.RestoreGenerator();
    trend.resize(900, 560);
    trend.show();
    QVERIFY(trend.grab().save(shots + "/trend-lowpass.png"));
  }

  // A user's way to take the card out of a circuit's response: a sweep of a straight wire
  // (the plain loop-back) kept as the reference, then the circuit's sweep shown against it:
  // the filter's own response and -3 dB point.
  void windowAgainstAStraightWire() {
    instrument::Instrument engine;  // on the default devices: the plain loop-back
    engine.SetGenerator(0, 50);
    QVERIFY2(engine.Out().Start() && engine.In().Start(),
             (engine.Out().ErrorText() + engine.In().ErrorText()).c_str());
    engine.ReloadCalibration();
    tools::EngineFeed feed(engine);
    ui::SweepWindow window(feed);
    window.from->setText("50");
    window.to->setText("5000");
    window.points->setText("21");
    window.amplitude->setText("20000");
    window.resize(1240, 760);
    window.start->click();
    QVERIFY(testsound::WaitFor([&] { return window.start->isEnabled(); }, 120000));
    QCOMPARE(window.Points().size(), std::size_t(21));
    window.saveReference->click();
    QCOMPARE(window.Reference().size(), std::size_t(21));
    // The wire taken out, the circuit put in: the streams opened again on its devices.
    engine.Out().Stop();
    engine.In().Stop();
    qputenv("PULSE_SINK", "kavolt_sweep");
    qputenv("PULSE_SOURCE", "kavolt_sweep_in");
    const bool reopened = engine.Out().Start() && engine.In().Start();
    qunsetenv("PULSE_SINK");
    qunsetenv("PULSE_SOURCE");
    QVERIFY2(reopened, (engine.Out().ErrorText() + engine.In().ErrorText()).c_str());
    window.start->click();
    QVERIFY(testsound::WaitFor([&] { return window.start->isEnabled(); }, 120000));
    QCOMPARE(window.Points().size(), std::size_t(21));
    const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
    if (!shots.isEmpty()) {
      window.SetCursor(10);
      window.show();
      QTest::qWait(200);
      QVERIFY(window.grab().save(shots + "/sweep-lowpass-reference-window.png"));
      QVERIFY(window.SavePng(shots + "/sweep-lowpass-reference.png"));
    }
    window.normalise->setChecked(true);
    // Each valid point of both sweeps is the filter's own; each other one is a gap.
    QString table;
    double worst = 0;
    int valid = 0;
    for (std::size_t i = 0; i < window.Points().size(); ++i) {
      const measure::BodeSample& s = window.Trace()[i];
      const bool both = window.Points()[i].valid && window.Reference()[i].valid;
      QCOMPARE(s.db.has_value(), both);
      table += QString("%1 Hz: %2 dB (the filter %3 dB)\n")
                   .arg(s.frequencyHz)
                   .arg(s.db ? QString::number(*s.db) : QString("--"))
                   .arg(FilterDb(s.frequencyHz));
      if (!s.db) continue;
      ++valid;
      worst = std::max(worst, std::fabs(*s.db - FilterDb(s.frequencyHz)));
    }
    qInfo("against the wire: %d points valid in both sweeps, worst %.3f dB from the filter", valid, worst);
    QVERIFY2(worst <= 0.1, qPrintable(table));
    QCOMPARE(window.Corners().frequenciesHz.size(), std::size_t(1));
    qInfo("-3 dB against the wire at %.1f Hz (the filter: %.0f Hz)", window.Corners().frequenciesHz[0],
          kCornerHz);
    QVERIFY2(std::fabs(window.Corners().frequenciesHz[0] / kCornerHz - 1) <= 0.02, qPrintable(table));
    if (!shots.isEmpty()) {
      QTest::qWait(200);
      QVERIFY(window.grab().save(shots + "/sweep-lowpass-normalised-window.png"));
      QVERIFY(window.SavePng(shots + "/sweep-lowpass-normalised.png"));
    }
  }

  // The plain loop-back: the same signal on both rows, a flat ratio over the whole band.
  void flatLoopBack() {
    int exitCode = -1;
    const QStringList lines =
        Sweep({"20,10000,10", "--amplitude", "10000"}, QProcessEnvironment::systemEnvironment(), exitCode);
    QCOMPARE(exitCode, 0);
    const QList<Point> points = Parse(lines);
    QCOMPARE(points.size(), 10);
    double low = points[0].ratioDb, high = low;
    for (const Point& p : points) {
      low = std::min(low, p.ratioDb);
      high = std::max(high, p.ratioDb);
    }
    qInfo("flat loop-back: ratio %.2f .. %.2f dB", low, high);
    QVERIFY2(high - low <= 0.4, qPrintable(lines.join('\n')));
  }
};

KAVOLT_TEST_MAIN(SweepRunTest)
#include "test_sweep_run.moc"
