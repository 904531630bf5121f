// The device in use is followed, against the test sound server: the capture stream is
// moved with `pactl move-source-output` from one source to another that keeps other
// calibration factors. From the next full buffer on the readings use the new source's
// factors, the calibration dialog names the new source, and a calibration made after the
// move is stored under the new source.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#include "instrument/CalibrationStore.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/CalibrationDialog.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using instrument::Row;

namespace {

// kavolt_loop_in (the default source) and a second source over the same monitor, so that
// both carry what the generator plays.
const QString kFirst = "kavolt_loop_in", kSecond = "kavolt_loop_moved";

QString Output(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The server's index of this process's capture stream, or -1.
int OurSourceOutput() {
  const QString pid = QString::number(QCoreApplication::applicationPid());
  int index = -1;
  for (const QString& line : Output("pactl", {"list", "source-outputs"}).split('\n')) {
    const auto head = QRegularExpression("^Source Output #(\\d+)").match(line);
    if (head.hasMatch()) index = head.captured(1).toInt();
    if (line.contains("application.process.id = \"" + pid + "\"")) return index;
  }
  return -1;
}

bool FactorsApplied(const instrument::Reading& r, const instrument::Factors& factors) {
  for (const Row row : {Row::Yellow, Row::Blue})
    if (r.rows[row].mv != r.rows[row].rawMv * factors[row].value_or(1)) return false;
  return true;
}

}  // namespace

class DeviceMovedTest : public QObject {
  Q_OBJECT
  QTemporaryDir config_;
  QString module_;

 private slots:
  void initTestCase() {
    KAVOLT_REQUIRE_SOUND_SERVER();
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    module_ = Output("pactl", {"load-module", "module-remap-source", "master=kavolt_loop.monitor",
                               "source_name=" + kSecond, "source_properties=device.description=" + kSecond})
                  .trimmed();
    QVERIFY2(!module_.isEmpty(), "the second source cannot be made");
  }
  void cleanupTestCase() {
    if (!module_.isEmpty()) testsound::Run("pactl", {"unload-module", module_});
  }

  void movedStreamUsesTheNewSourcesFactors() {
    instrument::StoreFactor(Row::Yellow, kFirst, 2.0);
    instrument::StoreFactor(Row::Blue, kFirst, 3.0);
    instrument::StoreFactor(Row::Yellow, kSecond, 0.5);
    instrument::StoreFactor(Row::Blue, kSecond, 0.25);
    const instrument::Factors first = instrument::LoadCalibration(kFirst, {});
    const instrument::Factors second = instrument::LoadCalibration(kSecond, {});

    TForm1 form;
    form.show();
    std::vector<instrument::Reading> readings;
    connect(form.Engine.get(), &instrument::Instrument::Measured, &form,
            [&](const instrument::Reading& r) { readings.push_back(r); });
    QVERIFY(testsound::WaitFor(
        [&] {
          return readings.size() >= 3 && readings.back().live && readings.back().rows[Row::Yellow].rawMv > 15;
        },
        15000));
    QCOMPARE(QString::fromStdString(readings.back().captureDevice), kFirst);
    QVERIFY(FactorsApplied(readings.back(), first));
    ui::CalibrationDialog* dialog = ui::OpenCalibrationDialog(&form, *form.Engine);
    auto dialogNames = [&](const QString& device) {
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().contains("vstup " + device + ",")) return true;
      return false;
    };
    QVERIFY(dialogNames(kFirst));

    const int stream = OurSourceOutput();
    QVERIFY(stream >= 0);
    const std::size_t beforeMove = readings.size();
    QCOMPARE(testsound::Run("pactl", {"move-source-output", QString::number(stream), kSecond}), 0);
    QVERIFY(testsound::WaitFor(
        [&] {
          return QString::fromStdString(readings.back().captureDevice) == kSecond &&
                 readings.size() > beforeMove + 2;
        },
        10000));

    // Every reading used the factors of the source it names; once the new source is named,
    // the old one never comes back; and only the buffers already under way when the
    // stream moved (two in rotation, one being filled) carry the old name.
    std::size_t firstOfNew = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const bool onNew = QString::fromStdString(readings[i].captureDevice) == kSecond;
      QVERIFY2(FactorsApplied(readings[i], onNew ? second : first), qPrintable(QString::number(i)));
      if (onNew && !firstOfNew) firstOfNew = i;
      if (firstOfNew) QVERIFY(onNew);
    }
    qInfo("%zu readings before the move; the new source named from reading %zu after it on", beforeMove,
          firstOfNew - beforeMove);
    QVERIFY2(firstOfNew - beforeMove <= 3, qPrintable(QString::number(firstOfNew - beforeMove)));
    QVERIFY(form.Caption().contains("kalibrováno"));
    QVERIFY(dialogNames(kSecond));

    // A calibration after the move is stored under the source that delivered its buffers.
    const double raw = readings.back().rows[Row::Yellow].rawMv;
    dialog->rows[Row::Yellow].trueVolts->setText(QString::number(raw * 1.5 / 1000, 'f', 6));
    dialog->rows[Row::Yellow].calibrate->click();
    QVERIFY(dialog->Measuring());
    QVERIFY(testsound::WaitFor([&] { return !dialog->Measuring(); }, 10000));
    QVERIFY2(dialog->message->text().startsWith("Žlutý kanál kalibrován"),
             qPrintable(dialog->message->text()));
    const double stored = instrument::LoadCalibration(kSecond, {})[Row::Yellow].value_or(0);
    QVERIFY2(std::fabs(stored - 1.5) < 0.05, qPrintable(QString::number(stored)));
    QCOMPARE(instrument::LoadCalibration(kFirst, {})[Row::Yellow].value_or(0), 2.0);
    QCOMPARE(form.Engine->FactorsInUse()[Row::Yellow].value_or(0), stored);
    dialog->QDialog::close();
    form.close();
  }
};

KAVOLT_TEST_MAIN(DeviceMovedTest)
#include "test_device_moved.moc"
