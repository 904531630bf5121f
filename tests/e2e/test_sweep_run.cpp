// The frequency-response sweep against the test sound server, through a known low-pass
// (scripts/sound-server.sh, sound_server_lowpass): every point's magnitude and the -3 dB
// point against the filter's own response; the same through a loop that adds about a
// capture buffer of delay, where a point that read the previous frequency would stand off
// the slope by decibels; the window's sweep gives the numbers `kavolt --sweep` gives.
// (The circuit's two channels take separate loop-backs, so their phase difference is not
// the filter's: phase is checked in test_sweep_circuits.) With KAVOLT_SHOTS set to a folder,
// the window's plot of the low-pass and a trend of the same sound are saved there.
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
#include "tests/SweepLines.h"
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

QProcessEnvironment Circuit() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_SINK", "kavolt_sweep");
  env.insert("PULSE_SOURCE", "kavolt_sweep_in");
  return env;
}

// Loads the low-pass with this much delay in each of its loop-backs.
int LoadCircuit(int latencyMs) {
  // The circuit's output goes to the yellow row's channel, whichever side that is.
  const QString side = measure::kYellowChannel.firstPosition == 0 ? "left" : "right";
  return testsound::Run("bash",
                        {"-c", QString("source '%1/scripts/sound-server.sh' && sound_server_lowpass %2 %3 %4")
                                   .arg(KAVOLT_SOURCE_DIR)
                                   .arg(kCornerHz)
                                   .arg(side)
                                   .arg(latencyMs)});
}

// The frequency at which the ratio first falls below -3 dB, between measured points on
// the logarithmic axis.
double MinusThreeDb(const QList<testsweep::Line>& points) {
  for (int i = 1; i < points.size(); ++i) {
    const testsweep::Line &a = points[i - 1], &b = points[i];
    if (*a.ratioDb >= -3 && *b.ratioDb < -3) {
      const double t = (-3 - *a.ratioDb) / (*b.ratioDb - *a.ratioDb);
      return a.frequencyHz * std::pow(double(b.frequencyHz) / a.frequencyHz, t);
    }
  }
  return 0;
}

// Every point valid and on the filter's response within `toleranceDb`; the worst error.
double CheckMagnitudes(const testsweep::Run& run, double toleranceDb) {
  double worst = 0;
  for (int i = 0; i < run.points.size(); ++i) {
    const testsweep::Line& p = run.points[i];
    if (!p.valid || !p.ratioDb) {
      qWarning("%s", qPrintable(run.lines.join('\n')));
      return 1e9;
    }
    worst = std::max(worst, std::fabs(*p.ratioDb - FilterDb(p.frequencyHz)));
  }
  if (worst > toleranceDb) qWarning("%s", qPrintable(run.lines.join('\n')));
  return worst;
}

const QStringList kLowPassSweep{"50,5000,21", "--amplitude", "20000"};

}  // namespace

class SweepRunTest : public QObject {
  Q_OBJECT
  QList<testsweep::Line> command_;  // the low-pass as `kavolt --sweep` measured it

 private slots:
  void initTestCase() {
    KAVOLT_REQUIRE_SOUND_SERVER();
    QCOMPARE(LoadCircuit(30), 0);
  }
  void cleanup() {
    qunsetenv("PULSE_SINK");
    qunsetenv("PULSE_SOURCE");
  }
  void cleanupTestCase() {
    if (testsound::Configured())
      testsound::Run("bash",
                     {"-c", QString("source '%1/scripts/sound-server.sh' && sound_server_lowpass_remove")
                                .arg(KAVOLT_SOURCE_DIR)});
  }

  void lowPass() {
    const testsweep::Run run = testsweep::Sweep(KAVOLT_PROGRAM, kLowPassSweep, Circuit());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.value(0), testsweep::kHeader);
    QCOMPARE(run.points.size(), 21);
    const double worst = CheckMagnitudes(run, 0.1);
    const double corner = MinusThreeDb(run.points);
    double low = 50, high = 5000;  // the filter's own -3 dB point
    for (int i = 0; i < 60; ++i) (FilterDb(std::sqrt(low * high)) >= -3 ? low : high) = std::sqrt(low * high);
    qInfo("low-pass: max |error| %.3f dB; -3 dB at %.1f Hz (the filter: %.1f Hz)", worst, corner, low);
    QVERIFY(worst <= 0.1);
    QVERIFY(std::fabs(corner / low - 1) <= 0.02);
    command_ = run.points;
  }

  // About a capture buffer more of delay in the loop: no point reads the frequency before it.
  void delayedLoopNeverStale() {
    QCOMPARE(LoadCircuit(280), 0);
    const testsweep::Run run = testsweep::Sweep(KAVOLT_PROGRAM, kLowPassSweep, Circuit());
    QCOMPARE(LoadCircuit(30), 0);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.points.size(), 21);
    const double worst = CheckMagnitudes(run, 0.1);
    qInfo("low-pass behind 280 ms more of delay: max |error| %.3f dB", worst);
    QVERIFY(worst <= 0.1);
  }

  // The window's sweep of the same circuit, through the same steps, gives the same numbers.
  void windowGivesTheSameNumbers() {
    if (command_.isEmpty()) QSKIP("needs lowPass's numbers");
    // The engine the window runs on, without the main window: its streams on the circuit,
    // also the output that holding the generator opens again (cleanup() unsets them).
    qputenv("PULSE_SINK", "kavolt_sweep");
    qputenv("PULSE_SOURCE", "kavolt_sweep_in");
    instrument::Instrument engine;
    engine.SetGenerator(0, 50);
    const bool started = engine.Out().Start() && engine.In().Start();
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
      QCOMPARE(p.frequencyHz, command_[i].frequencyHz);
      QVERIFY2(p.valid && p.ratioDb && std::fabs(*p.ratioDb - *command_[i].ratioDb) <= 0.05,
               qPrintable(QString("%1 Hz: window %2 dB, command %3 dB")
                              .arg(p.frequencyHz)
                              .arg(p.ratioDb.value_or(0))
                              .arg(*command_[i].ratioDb)));
    }
    const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
    if (shots.isEmpty()) return;
    window.cursor->setText(window.CursorText(500));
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
};

KAVOLT_TEST_MAIN(SweepRunTest)
#include "test_sweep_run.moc"
