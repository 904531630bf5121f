// A sound server that accepts connections but answers nothing (a private test server
// stopped with SIGSTOP), at start and while the window retries after a failure: the
// window is shown at once, the window thread is never held up by the server (a 10 ms
// timer on it is never late by more than 50 ms, not counting time the thread waited for
// a processor on a loaded machine), the caption says that the server does not answer,
// and once the server runs again everything heals by itself.
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

// Nanoseconds this thread has spent runnable but waiting for a processor (the kernel's
// schedstat), so that a busy machine can be told from a thread that is held up.
qint64 WaitedForProcessorNs() {
  QFile file("/proc/thread-self/schedstat");
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = file.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// The worst lateness of a 10 ms timer on the window thread while it runs: as seen, and
// without the time the thread waited for a processor (other programs on a loaded machine).
class LatenessProbe {
 public:
  LatenessProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 late = clock_.restart() - kIntervalMs, waited = WaitedForProcessorNs();
      worst_ = std::max(worst_, late);
      worstHeld_ = std::max(worstHeld_, late - (waited - waited_) / 1000000);
      waited_ = waited;
    });
    waited_ = WaitedForProcessorNs();
    clock_.start();
    timer_.start(kIntervalMs);
  }
  qint64 WorstMs() const { return worst_; }
  qint64 WorstHeldMs() const { return worstHeld_; }

 private:
  static constexpr qint64 kIntervalMs = 10;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 waited_ = 0;
  qint64 worst_ = 0, worstHeld_ = 0;
};

bool Healed(TForm1& form) {
  return form.AudioIn1->Running() && form.AudioOut1->Running() && form.AudioIn1->FilledBuffers() >= 2 &&
         !form.Caption().contains("⚠");
}

}  // namespace

class FrozenServerTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  void windowThreadNeverWaitsForAFrozenServer_data() {
    QTest::addColumn<bool>("atStart");
    QTest::newRow("frozen at start") << true;
    QTest::newRow("frozen at a retry") << false;
  }
  void windowThreadNeverWaitsForAFrozenServer() {
    QFETCH(bool, atStart);
    testsound::PrivateServer server;
    QVERIFY(server.Start());
    if (atStart) server.Freeze();
    QElapsedTimer clock;
    clock.start();
    TForm1 form;
    form.show();
    const qint64 shown = clock.elapsed();
    QVERIFY(form.isVisible());
    // The first paint of the whole window is the window's own work, not a wait: it is
    // done before the probe starts (the opening is still waiting for the server then).
    testsound::WaitFor([] { return false; }, 300);
    if (!atStart) {
      QVERIFY(testsound::WaitFor([&] { return Healed(form); }, 12000));
      server.Kill();  // the streams fail and are retried every second
      QVERIFY(testsound::WaitFor([&] { return form.Caption().contains("zvukový server neběží"); }, 5000));
      QVERIFY(server.Start());
      server.Freeze();  // the next retries meet a server that answers nothing
    }
    {
      LatenessProbe probe;
      // The opening gives up after a few seconds; the caption says why, and the retries
      // (each meeting the frozen server again) go on.
      QVERIFY2(testsound::WaitFor([&] { return form.Caption().contains("zvukový server neodpovídá"); }, 8000),
               qPrintable(form.Caption()));
      testsound::WaitFor([] { return false; }, 2500);  // two more retries
      QVERIFY(form.Caption().contains("zvukový server neodpovídá"));
      QVERIFY(!form.AudioIn1->Running() && !form.AudioOut1->Running());
      qInfo(
          "window shown %lld ms after construction began; worst lateness of a 10 ms timer on the window "
          "thread while the server was frozen: %lld ms, %lld ms of it not waiting for a processor",
          shown, probe.WorstMs(), probe.WorstHeldMs());
      QVERIFY2(probe.WorstHeldMs() <= 50, qPrintable(QString::number(probe.WorstHeldMs())));
    }
    server.Thaw();
    QVERIFY2(testsound::WaitFor([&] { return Healed(form); }, 15000), qPrintable(form.Caption()));
  }
};

KAVOLT_TEST_MAIN(FrozenServerTest)
#include "test_frozen_server.moc"
