// `kavolt --calibrate ROW=VOLTS` against the test sound server: the program's generator
// loops back into its capture, the row is calibrated without a window, the line names
// the factor and the device, and the next run measures the voltage given. What is
// refused stores nothing and ends with its own exit status.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/CommandLine.h"
#include "generator/Sine.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"

namespace {

struct Run {
  int exitCode = -1;
  QString out, errors;
};

// The program with a settings folder of the test's own.
Run Kavolt(const QTemporaryDir& config, const QStringList& arguments) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  env.insert("LC_ALL", "C");
  program.setProcessEnvironment(env);
  program.start(KAVOLT_PROGRAM, arguments);
  if (!program.waitForFinished(30000)) program.kill();
  program.waitForFinished();
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          QString::fromUtf8(program.readAllStandardOutput()),
          QString::fromUtf8(program.readAllStandardError())};
}

// The newest value of a CSV column of `--measure` (yellow_mV: 1, blue_V: 2, source_V: 3).
double Measured(const QTemporaryDir& config, int column) {
  const Run run = Kavolt(config, {"--measure", "--count", "4", "--generate", "3000,50"});
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  return run.exitCode == 0 && lines.size() == 5 ? lines.last().section(',', column, column).toDouble() : -1;
}

}  // namespace

class CalibrateRunTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  // Each row: its factor is the true voltage over the reading before it, stored for the
  // device in use, and the next run shows the true voltage.
  void calibratesARow_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<double>("volts");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("perVolt");  // the column's units in a volt
    QTest::addColumn<QString>("device");
    QTest::newRow("yellow") << "yellow" << 0.2 << 1 << 1000.0 << "kavolt_loop_in";
    QTest::newRow("blue") << "blue" << 0.15 << 2 << 1.0 << "kavolt_loop_in";
    QTest::newRow("source") << "source" << 0.2 << 3 << 1.0 << "kavolt_loop";
  }
  void calibratesARow() {
    QFETCH(QString, row);
    QFETCH(double, volts);
    QFETCH(int, column);
    QFETCH(double, perVolt);
    QFETCH(QString, device);
    QTemporaryDir config;
    const double before = Measured(config, column) / perVolt;
    QVERIFY(before > 0);
    const Run run =
        Kavolt(config, {"--calibrate", row + "=" + QString::number(volts), "--generate", "3000,50"});
    QCOMPARE(run.exitCode, 0);
    const auto m = QRegularExpression("^(\\w+) (\\d+\\.\\d{6}) (\\S+)\n$").match(run.out);
    QVERIFY2(m.hasMatch(), qPrintable(run.out + run.errors));
    QCOMPARE(m.captured(1), row);
    QCOMPARE(m.captured(3), device);
    const double factor = m.captured(2).toDouble();
    if (row == "source") {
      // Against the set voltage itself, not its readout in 20 mV steps.
      QCOMPARE(m.captured(2), QString::number(volts * 1000 / generator::SetVoltage(3000), 'f', 6));
    } else {
      QVERIFY2(std::fabs(factor * before - volts) <= 0.005 * volts, qPrintable(run.out));
    }
    QVERIFY2(std::fabs(Measured(config, column) / perVolt - volts) <= 0.005 * volts, qPrintable(run.out));
  }

  // A factor outside the plausible span (ten times the reading) is refused, naming the
  // reading, the voltage given and the span, and stored only with --force.
  void implausibleFactorNeedsForce() {
    QTemporaryDir config;
    const double before = Measured(config, 2);
    QVERIFY(before > 0);
    const QString typed = QString::number(10 * before, 'f', 3);
    const QStringList calibrate{"--calibrate", "blue=" + typed, "--generate", "3000,50"};
    const Run refused = Kavolt(config, calibrate);
    QCOMPARE(refused.exitCode, app::kExitRefused);
    QCOMPARE(refused.out, QString());
    const auto m = QRegularExpression(
                       "^kavolt: calibration refused: you gave ([\\d.]+) V, the instrument reads "
                       "([\\d.]+) V: the factor (\\d+\\.\\d{4}) lies outside 0\\.2 to 5, .*--force")
                       .match(refused.errors);
    QVERIFY2(m.hasMatch(), qPrintable(refused.errors));
    QCOMPARE(m.captured(1).toDouble(), typed.toDouble());
    QVERIFY2(std::fabs(m.captured(2).toDouble() - before) <= 0.01 * before, qPrintable(refused.errors));
    QVERIFY2(std::fabs(m.captured(3).toDouble() - 10) <= 0.1, qPrintable(refused.errors));
    QVERIFY(std::fabs(Measured(config, 2) - before) <= 0.005 * before);  // nothing stored

    const Run forced = Kavolt(config, calibrate + QStringList{"--force"});
    QCOMPARE(forced.exitCode, 0);
    QVERIFY2(forced.out.startsWith("blue " + m.captured(3).left(4)), qPrintable(forced.out + forced.errors));
    QVERIFY2(std::fabs(Measured(config, 2) - typed.toDouble()) <= 0.005 * typed.toDouble(),
             qPrintable(forced.out));
  }

  void refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing plays into the input")
        << QStringList{"--calibrate", "yellow=0.2"} << app::kExitRefused << "too weak";
    QTest::newRow("volts for millivolts") << QStringList{"--calibrate", "blue=150", "--generate", "3000,50"}
                                          << app::kExitRefused << "more than 20 times";
    QTest::newRow("muted generator") << QStringList{"--calibrate", "source=0.2", "--generate", "0,50"}
                                     << app::kExitRefused << "muted";
    QTest::newRow("no row") << QStringList{"--calibrate", "green=0.2"} << app::kExitUsage << "ROW=VOLTS";
    QTest::newRow("not above zero") << QStringList{"--calibrate", "yellow=-1"} << app::kExitUsage
                                    << "above 0";
  }
  void refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir config;
    const Run run = Kavolt(config, arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
    QCOMPARE(run.out, QString());
    // Nothing was stored: the next run measures uncalibrated.
    QVERIFY(Kavolt(config, {"--measure", "--count", "1", "--text"}).out.endsWith("  nekalibrováno\n"));
  }
};

KAVOLT_TEST_MAIN(CalibrateRunTest)
#include "test_calibrate_run.moc"
