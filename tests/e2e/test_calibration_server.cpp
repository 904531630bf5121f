// Calibration and the over-range mark against the test sound server: signals played
// into kavolt_inject with pacat and captured from kavolt_inject_in, as from a sound card.
// With KAVOLT_SHOTS set to a folder, the over-range state is saved there as PNGs.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

#include "instrument/CalibrationStore.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/CalibrationDialog.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

// Writes `seconds` of 44100 Hz stereo, first sample of each frame (left) from `yellow`,
// second (right) from `blue`.
void WriteSignal(QFile& file, double seconds, const std::function<std::int16_t(int)>& blue,
                 const std::function<std::int16_t(int)>& yellow) {
  const int frames = static_cast<int>(seconds * 44100);
  std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    samples[2 * n] = yellow(n);
    samples[2 * n + 1] = blue(n);
  }
  file.write(reinterpret_cast<const char*>(samples.data()), static_cast<qint64>(samples.size() * 2));
}

std::function<std::int16_t(int)> Sine(double amplitude, double hertz) {
  return [=](int n) {
    return static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * n / 44100)));
  };
}
std::int16_t FullScaleSquare(int n) { return n % 441 < 220 ? 32767 : -32768; }  // 100 Hz

// Plays the file into kavolt_inject for as long as the object lives.
class Injection {
 public:
  explicit Injection(const QString& file) {
    pacat_.start("pacat", {"--playback", "--device=kavolt_inject", "--raw", "--format=s16le", "--rate=44100",
                           "--channels=2", file});
  }
  ~Injection() {
    pacat_.kill();
    pacat_.waitForFinished();
  }

 private:
  QProcess pacat_;
};

}  // namespace

class CalibrationServerTest : public QObject {
  Q_OBJECT
  QTemporaryDir config_, signals_;

 private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toUtf8()); }
  void init() {
    KAVOLT_REQUIRE_SOUND_SERVER();
    QVERIFY(testsound::SetDefaultSource("kavolt_inject_in"));
    instrument::CalibrationSettings().clear();
  }
  void cleanup() { testsound::SetDefaultSource("kavolt_loop_in"); }

  // A full-scale square on the yellow channel marks the yellow row only; the mark leaves
  // with the first buffer within range.
  void fullScaleOnOneChannelMarksThatRow() {
    QFile file(signals_.filePath("clip.raw"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    WriteSignal(file, 4, Sine(8000, 300), FullScaleSquare);
    WriteSignal(file, 6, Sine(8000, 300), Sine(8000, 100));
    file.close();
    TForm1 form;
    form.show();
    QVERIFY(testsound::WaitFor([&] { return form.AudioIn1->Running(); }, 5000));  // opened in the background
    QCOMPARE(QString::fromStdString(form.AudioIn1->DeviceName()), QString("kavolt_inject_in"));
    const QColor yellow = form.Panel3->FontColor(), blue = form.Panel2->FontColor();
    Injection injection(file.fileName());
    QVERIFY(testsound::WaitFor(
        [&] {
          return form.Engine->Current().rows[instrument::Row::Yellow].overRange && form.YellowValue > 1000;
        },
        10000));
    testsound::WaitFor([] { return false; }, 100);  // a pass or two to paint it
    QCOMPARE(form.Panel11->FontColor(), QColor(Qt::red));
    QCOMPARE(form.Panel3->FontColor(), QColor(Qt::red));
    QVERIFY(!form.Engine->Current().rows[instrument::Row::Blue].overRange);
    QCOMPARE(form.Panel12->FontColor(), blue);
    QCOMPARE(form.Panel2->FontColor(), blue);
    const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
    if (!shots.isEmpty()) {
      form.grab().save(shots + "/over-range-needles.png");
      form.digitlnstdavamprmetr50Hz1Click(nullptr);
      form.rukovstdavvoltmetr1Click(nullptr);
      testsound::WaitFor([] { return false; }, 300);
      if (form.Engine->Current().rows[instrument::Row::Yellow].overRange)
        form.grab().save(shots + "/over-range-readouts.png");
    }
    qInfo("clipped: yellow %s, blue %s", qPrintable(form.Panel3->Caption()),
          qPrintable(form.Panel2->Caption()));
    QVERIFY(testsound::WaitFor(
        [&] {
          return !form.Engine->Current().rows[instrument::Row::Yellow].overRange && form.YellowValue < 1000;
        },
        10000));
    testsound::WaitFor([] { return false; }, 100);
    QCOMPARE(form.Panel11->FontColor(), yellow);
    QCOMPARE(form.Panel3->FontColor(), yellow);
  }

  // One calibration as a user makes it: a steady sine whose true RMS is known, typed in
  // volts; the next window on the same device shows it.
  void calibrationOnTheServer() {
    QFile file(signals_.filePath("sine.raw"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    WriteSignal(file, 20, Sine(0, 300), Sine(16384, 1000));
    file.close();
    Injection injection(file.fileName());
    double before = 0;
    {
      TForm1 form;
      QVERIFY(testsound::WaitFor([&] { return form.YellowValue > 300; }, 10000));
      testsound::WaitFor([] { return false; }, 600);
      before = form.YellowValue;
      auto* dialog = ui::OpenCalibrationDialog(&form, *form.Engine);
      // The sine's true RMS, as a multimeter on a card with 2 V full scale would read it:
      // 16384 / 32768 * 2 V / sqrt 2 = 0.707 V.
      dialog->rows[instrument::Row::Yellow].trueVolts->setText("0,707");
      dialog->rows[instrument::Row::Yellow].calibrate->click();
      QVERIFY(testsound::WaitFor([&] { return !dialog->Measuring(); }, 8000));
      QVERIFY2(dialog->message->text().startsWith("Žlutý kanál kalibrován"),
               qPrintable(dialog->message->text()));
      qInfo("injected: sine 1000 Hz, amplitude 16384 of 32768 on the yellow channel; entered 0,707 V; %s",
            qPrintable(dialog->message->text()));
    }
    TForm1 form;
    QVERIFY(testsound::WaitFor(
        [&] { return form.YellowValue > 300 && form.Engine->FactorsInUse()[instrument::Row::Yellow]; },
        10000));
    testsound::WaitFor([] { return false; }, 600);
    qInfo("yellow before: %.1f mV, after (new window): %s, caption: %s", before,
          qPrintable(form.Panel3->Caption()), qPrintable(form.Caption()));
    QVERIFY2(std::fabs(form.YellowValue - 707) < 707 * 0.02, qPrintable(QString::number(form.YellowValue)));
    QVERIFY(form.Caption().contains("kalibrováno"));
  }
};

KAVOLT_TEST_MAIN(CalibrationServerTest)
#include "test_calibration_server.moc"
