// The running program against the test sound server, its generator looped back, while
// menu commands and slider moves come at random intervals. Afterwards: no crash, no
// growth of resident memory after warm-up, capture and output still flowing.
// The same with sound faults on a private server: killed and restarted every 60 s, its
// source suspended every 45 s (both periods shortened for soaks under four minutes),
// both sliders and a menu command driven every 3.7 s; at the end the readings must be
// right again. That run keeps a calibration factor for the server's source and writes
// the measurement log: every line of it must read back, and each says "calibrated".
//
// KAVOLT_SOAK_SECONDS sets the length of each (default 30). Run by hand for longer than
// five minutes, also set QTEST_FUNCTION_TIMEOUT (ms) above it: Qt Test stops a test
// function after five minutes (ctest sets 30 minutes).
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "instrument/CalibrationStore.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The window shows the yellow reading the engine measured last, with the factor 1.25. A
// buffer may arrive just before the check, so the window is given its next refresh pass
// (it takes the newest reading once the loop is idle) before it counts as wrong.
bool ShowsCalibratedYellow(TForm1& form) {
  const auto shows = [&] {
    return qFuzzyCompare(form.YellowValue, form.Engine->Current().rows[instrument::Row::Yellow].rawMv * 1.25);
  };
  if (testsound::WaitFor(shows, 2000)) return true;
  qWarning("window %.9f mV, engine %.9f mV x 1.25", form.YellowValue,
           form.Engine->Current().rows[instrument::Row::Yellow].rawMv);
  return false;
}

using Command = void (TForm1::*)(QObject*);
const Command kCommands[] = {
    &TForm1::rukovstejnosmrnvoltmetr1Click,
    &TForm1::rukovstdavvoltmetr1Click,
    &TForm1::NEZOBRAZITVOLTMETR1Click,
    &TForm1::rukovstejnosmrnamprmetr1Click,
    &TForm1::digitlnstdavamprmetr50Hz1Click,
    &TForm1::NEZOBRAZITAMPRMETR1Click,
    &TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click,
    &TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click,
    &TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click,
    &TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click,
};

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT
  QTemporaryDir folder_;  // the settings and the log: never the user's

 private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", folder_.filePath("config").toUtf8()); }
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  void randomUse() {
    const int seconds = qEnvironmentVariableIntValue("KAVOLT_SOAK_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("KAVOLT_SOAK_SECONDS")
                            : 30;
    const int warmUp = std::max(10, seconds / 5);
    TForm1 form;
    form.show();
    QRandomGenerator random(20261215);
    long actions = 0;
    QTimer driver;
    driver.setSingleShot(true);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      const int pick = random.bounded(13);
      if (pick < 10)
        (form.*kCommands[pick])(nullptr);
      else if (pick == 10)
        form.TrackBar1->SetPosition(random.bounded(32768));
      else if (pick == 11)
        form.TrackBar2->SetPosition(20 + random.bounded(980));
      else
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);
      ++actions;
      driver.start(random.bounded(5, 400));
    });
    driver.start(100);

    testsound::WaitFor([] { return false; }, warmUp * 1000);
    const long before = ResidentKiB();
    testsound::WaitFor([] { return false; }, (seconds - warmUp - 3) * 1000);
    const auto buffers = form.SampleStore.generation;
    const auto filled = form.AudioOut1->FilledCount();
    testsound::WaitFor([] { return false; }, 3000);
    driver.stop();
    const long after = ResidentKiB();
    qInfo(
        "soak %d s: %ld actions, %llu capture buffers, %lld output buffers; resident %ld KiB after %d s "
        "warm-up, %ld KiB at the end (%+ld KiB)",
        seconds, actions, static_cast<unsigned long long>(form.SampleStore.generation),
        static_cast<long long>(form.AudioOut1->FilledCount()), before, warmUp, after, after - before);
    QVERIFY(form.SampleStore.generation >= buffers + 8);   // 4 buffers a second still arrive
    QVERIFY(form.AudioOut1->FilledCount() > filled + 10);  // about 5.4 a second still play
    QVERIFY(form.AudioIn1->Running() && form.AudioOut1->Running());
    // AddressSanitizer holds freed memory in quarantine, so resident memory says nothing
    // there; leaks are its own business in that build.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(after - before < 4096, "resident memory grew by 4 MiB or more after warm-up");
#endif
  }

  void soundFaults() {
    const int seconds = qEnvironmentVariableIntValue("KAVOLT_SOAK_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("KAVOLT_SOAK_SECONDS")
                            : 30;
    const int killEvery = std::min(60, std::max(10, seconds / 4));
    const int suspendEvery = std::min(45, std::max(8, seconds / 5));
    testsound::PrivateServer server;
    QVERIFY(server.Start());
    TForm1 form;
    form.show();
    QVERIFY(testsound::WaitFor([&] { return form.AudioIn1->FilledBuffers() >= 3; }, 12000));
    instrument::StoreFactor(instrument::Row::Yellow, QString::fromStdString(form.AudioIn1->DeviceName()),
                            1.25);
    form.Engine->ReloadCalibration();
    const auto calibrated = form.AudioIn1->FilledBuffers();
    QVERIFY(testsound::WaitFor([&] { return form.AudioIn1->FilledBuffers() >= calibrated + 2; }, 5000));
    QVERIFY(ShowsCalibratedYellow(form));
    const QString logPath = folder_.filePath("soak.csv");
    form.Engine->OpenLog(logPath.toStdString());
    const double yellow = form.YellowValue, blue = form.BlueValue;  // amplitude 3000, 50 Hz
    QVERIFY(yellow > 50 && blue > 50);
    const long start = ResidentKiB();
    QRandomGenerator random(20261216);
    int kills = 0, suspensions = 0, moves = 0;  // a move: both sliders and a menu command
    QTimer killer, suspender, mover;
    QObject::connect(&killer, &QTimer::timeout, [&] {
      server.Kill();
      testsound::WaitFor([] { return false; }, 2000);
      server.Start();
      ++kills;
    });
    QObject::connect(&suspender, &QTimer::timeout, [&] {
      testsound::Run("pactl", {"suspend-source", "private_in", "1"});
      testsound::WaitFor([] { return false; }, 2000);
      testsound::Run("pactl", {"suspend-source", "private_in", "0"});
      ++suspensions;
    });
    QObject::connect(&mover, &QTimer::timeout, [&] {
      form.TrackBar1->SetPosition(random.bounded(32768));
      form.TrackBar2->SetPosition(20 + random.bounded(980));
      (form.*kCommands[random.bounded(int(std::size(kCommands)))])(nullptr);
      ++moves;
    });
    killer.start(killEvery * 1000);
    suspender.start(suspendEvery * 1000);
    mover.start(3700);
    testsound::WaitFor([] { return false; }, seconds * 1000);
    killer.stop();
    suspender.stop();
    mover.stop();
    form.TrackBar1->SetPosition(3000);
    form.TrackBar2->SetPosition(50);
    const auto right = [&] {
      return std::abs(form.YellowValue - yellow) <= 0.03 * yellow &&
             std::abs(form.BlueValue - blue) <= 0.03 * blue && form.Panel3->Caption() != "- - -";
    };
    // The store holds a quarter second: wait for buffers made after the slider's return.
    // Counted in the window's store: the component's own count starts again with each
    // reopened stream, and the last fault may reopen it while we wait.
    const auto buffers = form.SampleStore.generation;
    const bool recovered =
        testsound::WaitFor([&] { return form.SampleStore.generation >= buffers + 4 && right(); }, 15000);
    QVERIFY2(recovered,
             qPrintable(QString("after the faults: %1 new capture buffers, input %2 (%3), output %4 (%5), "
                                "readings %6 / %7 (reference %8 / %9), readout \"%10\"")
                            .arg(form.SampleStore.generation - buffers)
                            .arg(form.AudioIn1->Running() ? "running" : "stopped")
                            .arg(QString::fromStdString(form.AudioIn1->ErrorText()))
                            .arg(form.AudioOut1->Running() ? "running" : "stopped")
                            .arg(QString::fromStdString(form.AudioOut1->ErrorText()))
                            .arg(form.YellowValue)
                            .arg(form.BlueValue)
                            .arg(yellow)
                            .arg(blue)
                            .arg(form.Panel3->Caption())));
    const long end = ResidentKiB();
    qInfo(
        "fault soak %d s: %d kills, %d suspensions, %d moves of both sliders and a menu command; readings "
        "%.2f mV / %.2f mV (reference "
        "%.2f / %.2f); resident %ld KiB at the start, %ld KiB at the end (%+ld KiB)",
        seconds, kills, suspensions, moves, form.YellowValue, form.BlueValue, yellow, blue, start, end,
        end - start);
    QVERIFY(kills >= 1 && suspensions >= 1);
    // The factor outlives every reopening of the streams, and the log stays well formed.
    QVERIFY(ShowsCalibratedYellow(form));
    form.Engine->CloseLog();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.first(),
             QByteArray(
                 "time,yellow_mV,blue_V,source_V,frequency_Hz,yellow_over_range,blue_over_range,calibrated"));
    QCOMPARE(lines.last(), QByteArray());  // the last line is whole
    int parsed = 0;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
      const QList<QByteArray> f = lines[i].split(',');
      QVERIFY2(f.size() == 8 && f[0].size() >= 19, lines[i].constData());
      for (int k = 1; k < 5; ++k) {
        bool number = f[k].isEmpty();  // a value the buffer could not give is left out
        if (!number) f[k].toDouble(&number);
        QVERIFY2(number, lines[i].constData());
      }
      QVERIFY2((f[5] == "0" || f[5] == "1") && (f[6] == "0" || f[6] == "1") && f[7] == "1",
               lines[i].constData());
      ++parsed;
    }
    qInfo("fault soak log: %d lines, every one parsed and calibrated", parsed);
    QVERIFY(parsed >= seconds);  // 4 buffers a second, less the time the server was away
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(end - start < 4096, "resident memory grew by 4 MiB or more");
#endif
  }
};

KAVOLT_TEST_MAIN(SoakTest)
#include "test_soak.moc"
