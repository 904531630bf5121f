// The idle event: called only when the queue is empty, again and again while the
// handler leaves Done false, never while an event is waiting.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "tests/TestMain.h"

using vcl::Application;

namespace {

const QEvent::Type kProbe = static_cast<QEvent::Type>(QEvent::User + 1);

// Records the order in which events and idle calls arrive.
class Recorder : public QObject {
 public:
  std::vector<char> log;  // 'e' event, 'i' idle
  int pending = 0;
  bool event(QEvent* e) override {
    if (e->type() != kProbe) return QObject::event(e);
    log.push_back('e');
    --pending;
    return true;
  }
  void Post() {
    ++pending;
    QCoreApplication::postEvent(this, new QEvent(kProbe));
  }
};

void RunLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

class IdleTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { Application->OnIdle = nullptr; }

  void doneLeftFalseRepeats() {
    int calls = 0;
    Application->OnIdle = [&](QObject* sender, bool& done) {
      QCOMPARE(sender, static_cast<QObject*>(Application));
      QVERIFY(done);  // set to true before every call
      ++calls;
      done = false;
    };
    RunLoopFor(100);
    QVERIFY2(calls > 1000, qPrintable(QString::number(calls)));
  }

  void doneLeftTrueWaitsForEvents() {
    int calls = 0;
    Application->OnIdle = [&](QObject*, bool&) { ++calls; };
    RunLoopFor(200);
    // The loop blocked: only the few wake-ups of the loop's own timer, no spinning.
    QVERIFY2(calls < 20, qPrintable(QString::number(calls)));
  }

  void waitingEventsGoFirst() {
    Recorder recorder;
    int idleCalls = 0;
    Application->OnIdle = [&](QObject*, bool& done) {
      // No probe may still be waiting when the queue is called empty.
      QCOMPARE(recorder.pending, 0);
      recorder.log.push_back('i');
      if (++idleCalls <= 50) {
        recorder.Post();
        recorder.Post();
      }
      done = false;
    };
    RunLoopFor(100);
    QVERIFY(idleCalls > 50);
    QCOMPARE(recorder.pending, 0);
  }

  void eventsFromAnotherThreadGoFirst() {
    // An event posted by another thread is handled before the next idle call; allow the
    // few microseconds between the loop's check and the call itself.
    Recorder recorder;
    std::atomic<int> posted{0};
    std::atomic<qint64> lastPost{0};
    QElapsedTimer clock;
    clock.start();
    int violations = 0;
    Application->OnIdle = [&](QObject*, bool& done) {
      const int delivered = static_cast<int>(recorder.log.size());
      if (delivered < posted.load() && clock.nsecsElapsed() - lastPost.load() > 5'000'000) ++violations;
      done = false;
    };
    QThread* thread = QThread::create([&] {
      for (int i = 0; i < 100; ++i) {
        lastPost = clock.nsecsElapsed();
        QCoreApplication::postEvent(&recorder, new QEvent(kProbe));
        ++posted;
        QThread::usleep(500);
      }
    });
    thread->start();
    while (!thread->isFinished()) RunLoopFor(10);
    RunLoopFor(20);
    delete thread;
    QCOMPARE(static_cast<int>(recorder.log.size()), 100);
    QCOMPARE(violations, 0);
  }

  // A resting loop (the handler left Done true) must come back to the idle handler after
  // every kind of message, including one from another thread that only wakes the
  // dispatcher, as the audio hand-over does.
  void restingLoopWakesForEveryKindOfMessage_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"posted event", "timer", "socket notifier", "wakeUp from another thread"})
      QTest::newRow(kind) << QString(kind);
  }
  void restingLoopWakesForEveryKindOfMessage() {
    QFETCH(QString, kind);
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> sentAt{-1};
    qint64 idleAfterSend = -1;
    Application->OnIdle = [&](QObject*, bool&) {  // leaves Done true: the loop rests
      if (sentAt.load() >= 0 && idleAfterSend < 0) {
        idleAfterSend = clock.elapsed();
        loop.quit();
      }
    };
    Recorder recorder;
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, [&] {
      char c;
      [[maybe_unused]] const auto n = ::read(fds[0], &c, 1);
    });
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, [&] { sentAt = clock.elapsed(); });
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (kind == "timer") timer.start(200);
    QThread* thread = QThread::create([&] {
      if (kind == "timer") return;
      QThread::msleep(200);  // the loop has long come to rest
      sentAt = clock.elapsed();
      if (kind == "posted event") QCoreApplication::postEvent(&recorder, new QEvent(kProbe));
      if (kind == "socket notifier" && ::write(fds[1], "x", 1) != 1) qWarning("pipe write failed");
      if (kind == "wakeUp from another thread") dispatcher->wakeUp();
    });
    thread->start();
    QTimer::singleShot(3000, &loop, [&] { loop.exit(1); });  // only if the wake is lost
    const int code = loop.exec();
    thread->wait();
    delete thread;
    ::close(fds[0]);
    ::close(fds[1]);
    QCOMPARE(code, 0);
    QVERIFY2(idleAfterSend - sentAt.load() < 1000,
             qPrintable(QString("idle %1 ms after the message").arg(idleAfterSend - sentAt.load())));
  }

  void exceptionIsReportedAndLoopCarriesOn() {
    int calls = 0;
    Application->OnIdle = [&](QObject*, bool& done) {
      ++calls;
      done = false;
      if (calls == 1) throw std::runtime_error("test exception from the idle handler");
    };
    Recorder recorder;
    recorder.Post();
    RunLoopFor(50);  // the timer and the probe wake the loop again
    QCOMPARE(recorder.pending, 0);
    QVERIFY(calls > 1);
  }
};

KAVOLT_TEST_MAIN(IdleTest)
#include "test_idle.moc"
