// The running program against the test sound server, its generator looped back, while
// menu commands and slider moves come at random intervals. Afterwards: no crash, no
// growth of resident memory after warm-up, capture and output still flowing.
// KAVOLT_SOAK_SECONDS sets the length (default 30).
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <unistd.h>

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

using Command = void (TForm1::*)(QObject*);
const Command kCommands[] = {
    &TForm1::rukovstejnosmrnvoltmetr1Click,          &TForm1::rukovstdavvoltmetr1Click,
    &TForm1::NEZOBRAZITVOLTMETR1Click,               &TForm1::rukovstejnosmrnamprmetr1Click,
    &TForm1::digitlnstdavamprmetr50Hz1Click,         &TForm1::NEZOBRAZITAMPRMETR1Click,
    &TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click, &TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click,
    &TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click, &TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click,
};

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT
 private slots:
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
      if (pick < 10) (form.*kCommands[pick])(nullptr);
      else if (pick == 10) form.TrackBar1->SetPosition(random.bounded(32768));
      else if (pick == 11) form.TrackBar2->SetPosition(20 + random.bounded(980));
      else QTest::keyClick(form.TrackBar1, Qt::Key_Right);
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
    qInfo("soak %d s: %ld actions, %llu capture buffers, %lld output buffers; resident %ld KiB after %d s "
          "warm-up, %ld KiB at the end (%+ld KiB)",
          seconds, actions, static_cast<unsigned long long>(form.SampleStore.generation),
          static_cast<long long>(form.AudioOut1->FilledCount()), before, warmUp, after, after - before);
    QVERIFY(form.SampleStore.generation >= buffers + 8);  // 4 buffers a second still arrive
    QVERIFY(form.AudioOut1->FilledCount() > filled + 10); // about 5.4 a second still play
    QVERIFY(form.AudioIn1->Running() && form.AudioOut1->Running());
    // AddressSanitizer holds freed memory in quarantine, so resident memory says nothing
    // there; leaks are its own business in that build.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(after - before < 4096, "resident memory grew by 4 MiB or more after warm-up");
#endif
  }
};

KAVOLT_TEST_MAIN(SoakTest)
#include "test_soak.moc"
