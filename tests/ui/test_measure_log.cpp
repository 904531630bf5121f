// The window's measurement log: per capture buffer one line with the numbers the window
// shows for it; a file that cannot be written is said once, and the window measures on;
// when it can be written again, the window says how many lines are missing.
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "audioio/InProcessDevice.h"
#include "tests/LogStorageInMemory.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using audioio::InProcessDevice;

namespace {

// Through the capture component, as the sound thread delivers it, then one refresh pass.
// A sine of the given peak on each channel, clipped to the 16-bit range as a card clips.
void Capture(TForm1& f, int blue, int yellow, double hertz) {
  std::vector<std::int16_t> buffer(22050);
  for (int i = 0; i < 22050; ++i) {
    const double s = std::sin(2 * M_PI * hertz * (i / 2) / 44100);
    buffer[i] =
        static_cast<std::int16_t>(std::clamp<long>(std::lround((i % 2 ? blue : yellow) * s), -32768, 32767));
  }
  InProcessDevice::Capturing()->Capture(buffer);
  QCoreApplication::processEvents();
  bool done = false;
  f.MyIdleEvent(&f, done);
}

QStringList Lines(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

int MessageBoxes(const TForm1& f) {
  int shown = 0;
  for (auto* box : f.findChildren<QMessageBox*>("MeasureLogError")) shown += box->isVisible();
  return shown;
}

}  // namespace

class MeasureLogTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InProcessDevice::Install(); }

  void lineCarriesWhatTheWindowShows_data() {
    QTest::addColumn<int>("blueAmplitude");
    QTest::addColumn<int>("yellowAmplitude");
    QTest::addColumn<QString>("overRange");
    QTest::newRow("quiet") << 300 << 200 << "0,0";
    QTest::newRow("loud") << 20000 << 9000 << "0,0";
    QTest::newRow("yellow clipped") << 1000 << 40000 << "1,0";
    QTest::newRow("blue clipped") << 40000 << 1000 << "0,1";
  }
  void lineCarriesWhatTheWindowShows() {
    QFETCH(int, blueAmplitude);
    QFETCH(int, yellowAmplitude);
    QFETCH(QString, overRange);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    TForm1 form;
    form.Engine->OpenLog(path.toStdString());
    Capture(form, blueAmplitude, yellowAmplitude, 300);
    const QStringList lines = Lines(path);
    QCOMPARE(lines.size(), 2);
    const QStringList f = lines[1].split(',');
    QCOMPARE(f.size(), 8);
    QCOMPARE(f[1], QString::number(std::nearbyint(form.YellowValue * 100) / 100, 'f', 2));
    QCOMPARE(f[2], QString::number(std::nearbyint(form.BlueValue) / 1000, 'f', 3));
    // Rounded to the readouts' digits, the line reads as the panels do.
    QCOMPARE(QString::number(f[1].toDouble(), 'f', 1) + " mV", form.Panel3->Caption().trimmed());
    QCOMPARE(f[3], QString("0.180"));
    QCOMPARE(f[4], QString("50"));
    QCOMPARE(f[5] + "," + f[6], overRange);
    QCOMPARE(f[7], QString("0"));
  }

  void unwritableFileIsSaidOnceAndMeasuringGoesOn() {
    TForm1 form;
    form.show();
    QSignalSpy failed(form.Engine.get(), &instrument::Instrument::LogFailed);
    QVERIFY(!form.Engine->OpenLog("/nonexistent-folder/mereni.csv"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(MessageBoxes(form), 1);
    const auto* box = form.findChild<QMessageBox*>("MeasureLogError");
    QVERIFY2(box->text().startsWith("Záznam měření nelze zapsat: /nonexistent-folder/mereni.csv: "),
             qPrintable(box->text()));
    Capture(form, 20000, 9000, 300);
    Capture(form, 20000, 9000, 300);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(MessageBoxes(form), 1);
    QVERIFY(form.YellowValue > 0);
    QVERIFY(form.Panel3->Caption() != "- - -");
  }

  // A device that takes nothing: opening works, the first write fails, said once.
  void failingWritesAreSaidOnce() {
    TForm1 form;
    form.show();
    QSignalSpy failed(form.Engine.get(), &instrument::Instrument::LogFailed);
    form.Engine->OpenLog("/dev/full");
    Capture(form, 20000, 9000, 300);
    Capture(form, 20000, 9000, 300);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(MessageBoxes(form), 1);
    QVERIFY(form.YellowValue > 0);
  }

  // The disk fills half-way through the third line and has room again at the sixth:
  // every line in the file is whole, and the message beside the window says the failure,
  // then the count of missing lines.
  void diskFullHalfWayIsCountedAndSaid() {
    TForm1 form;
    form.show();
    auto owned = std::make_unique<LogStorageInMemory>();
    LogStorageInMemory& disk = *owned;
    QSignalSpy failed(form.Engine.get(), &instrument::Instrument::LogFailed);
    QSignalSpy resumed(form.Engine.get(), &instrument::Instrument::LogResumed);
    form.Engine->OpenLog("mem.csv", std::move(owned));
    Capture(form, 20000, 9000, 300);
    Capture(form, 20000, 9000, 300);
    disk.room = 20;  // less than a line
    for (int i = 0; i < 3; ++i) Capture(form, 20000, 9000, 300);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(resumed.count(), 0);
    QCOMPARE(MessageBoxes(form), 1);
    const auto* box = form.findChild<QMessageBox*>("MeasureLogError");
    QVERIFY2(box->text().startsWith("Záznam měření nelze zapsat: mem.csv: No space left"),
             qPrintable(box->text()));
    disk.room = -1;
    Capture(form, 20000, 9000, 300);
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(resumed[0][0].toLongLong(), 3LL);
    QCOMPARE(MessageBoxes(form), 1);
    QCOMPARE(box->text(), QString("Záznam měření se opět zapisuje.\nChybějících řádků: 3"));
    const QStringList lines = QString::fromStdString(disk.content).split('\n');
    QCOMPARE(lines.size(), 5);  // the header, lines 1, 2 and 6, nothing after the last newline
    for (int i = 1; i < 4; ++i) QVERIFY2(lines[i].split(',').size() == 8, qPrintable(lines[i]));
    QCOMPARE(lines.last(), QString());
  }
};

KAVOLT_TEST_MAIN(MeasureLogTest)
#include "test_measure_log.moc"
