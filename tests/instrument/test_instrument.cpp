// The instrument without a window, with the in-process device: one reading per capture
// buffer and one when the input stops delivering; when the sound's state is looked at;
// a tool's temporary generator setting and the slider's setting given back, each heard
// at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "audioio/InProcessDevice.h"
#include "generator/Sine.h"
#include "instrument/Instrument.h"
#include "instrument/PlausibleFactor.h"

using audioio::InProcessDevice;
using instrument::Row;

class InstrumentTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InProcessDevice::Install(); }

  void oneReadingPerBufferThenNoData() {
    instrument::Instrument engine;
    QSignalSpy measured(&engine, &instrument::Instrument::Measured);
    QVERIFY(engine.In().Start());
    std::vector<std::int16_t> buffer(22050);
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<std::int16_t>(i % 7 * 1000 - 3000);
    InProcessDevice::Capturing()->Capture(buffer);
    QCoreApplication::processEvents();
    QCOMPARE(measured.count(), 1);
    const auto live = measured.takeFirst().at(0).value<instrument::Reading>();
    QVERIFY(live.live);
    QCOMPARE(live.buffer, std::uint64_t{1});
    QVERIFY(live.rows[Row::Yellow].mv > 0 && live.rows[Row::Blue].mv > 0);
    QCOMPARE(live, engine.Current());  // asked at once, the same reading
    // Nothing more comes: the instrument says so once, with no value left standing.
    QTRY_COMPARE_WITH_TIMEOUT(measured.count(), 1, 3000);
    const auto stale = measured.takeFirst().at(0).value<instrument::Reading>();
    QVERIFY(!stale.live);
    QCOMPARE(stale.rows[Row::Yellow].text, std::string(instrument::kNoReading));
    QCOMPARE(stale.rows[Row::Blue].mv, 0.0);
    QVERIFY(!stale.rows[Row::Blue].overRange);
    QTest::qWait(600);
    QCOMPARE(measured.count(), 0);
  }

  // The sound's state is looked at with each buffer and no more often while buffers come
  // (no timer wakes the program between them), at once when a stream fails, and four
  // times a second while no buffer comes.
  void soundIsWatchedWithEachBufferAndAtOnceWhenAStreamFails() {
    instrument::Instrument engine;
    QSignalSpy watched(&engine, &instrument::Instrument::Watched);
    QVERIFY(engine.In().Start());
    const std::vector<std::int16_t> buffer(22050, 1000);
    for (int i = 0; i < 6; ++i) {
      InProcessDevice::Capturing()->Capture(buffer);
      QTest::qWait(150);
    }
    QCOMPARE(watched.count(), 6);
    watched.clear();
    InProcessDevice::Capturing()->Fail("disconnected");
    QTRY_VERIFY_WITH_TIMEOUT(!watched.isEmpty(), 200);  // the timer would wait 500 ms
    QVERIFY(!engine.Facts().inputRunning);
    QCOMPARE(engine.Facts().inputError, std::string("disconnected"));
    engine.In().Stop();
    watched.clear();
    QTest::qWait(1100);
    QVERIFY2(watched.count() >= 3 && watched.count() <= 5, qPrintable(QString::number(watched.count())));
  }

  void toolHoldsTheGeneratorAndGivesItBack() {
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    engine.HoldGenerator(20000, 25000);  // beyond the tools' limit: 10000 Hz
    QVERIFY(engine.Held());
    QCOMPARE(engine.Frequency(), instrument::Instrument::kMaxHeldFrequency);
    QCOMPARE(engine.Current().frequencyHz, 10000);
    QCOMPARE(engine.Current().rows[Row::Source], instrument::SourceReading(20000, std::nullopt));
    // The queued buffers are refilled with the held setting; the last of these frames carry it.
    auto lastPeak = [] {
      std::vector<std::int16_t> played;
      for (int i = 0; i < 20; ++i) {
        played = InProcessDevice::Playing()->Play(2000);
        QCoreApplication::processEvents();
      }
      return *std::max_element(played.begin(), played.end());
    };
    QVERIFY(lastPeak() > 19000);
    engine.ReleaseGenerator();
    QCOMPARE(engine.Amplitude(), 3000);
    QCOMPARE(engine.Frequency(), 50);
    QCOMPARE(engine.Current().rows[Row::Source].text, std::string("0.18 V"));
    QVERIFY(lastPeak() <= 3000);
  }

  // Each change of what plays is heard in the very next samples, each the formula's at
  // its own index; a slider's change while a tool holds the generator waits for the
  // release.
  void changesOfWhatPlaysAreHeardAtOnce() {
    instrument::Instrument engine;
    engine.SetGenerator(3000, 50);
    QVERIFY(engine.Out().Start());
    std::int64_t index = 0;
    auto playsNext = [&](int amplitude, int frequency) {
      const std::vector<std::int16_t> played = InProcessDevice::Playing()->Play(700);
      QCoreApplication::processEvents();
      for (int i = 0; i < 700; ++i)
        if (played[static_cast<std::size_t>(i)] !=
            generator::SampleAt(index + i, 22050, frequency, amplitude))
          return false;
      index += 700;
      return true;
    };
    QVERIFY(playsNext(3000, 50));
    engine.HoldGenerator(20000, 5000);
    QVERIFY(playsNext(20000, 5000));
    engine.SetGenerator(6000, 440);
    QVERIFY(playsNext(20000, 5000));
    engine.HoldGenerator(12000, 1000);
    QVERIFY(playsNext(12000, 1000));
    engine.ReleaseGenerator();
    QVERIFY(playsNext(6000, 440));
  }

  // A log that another running program writes is refused, naming the file and that
  // program's PID, and gets no second header; once that program has ended, it is taken.
  void logOfAnotherRunningProgramRefused() {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("mereni.csv"));
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
      const int fd = open(path.constData(), O_RDWR | O_CREAT, 0644);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
      pause();
      _exit(0);
    }
    char ok = 0;
    QCOMPARE(read(ready[0], &ok, 1), 1);
    QCOMPARE(ok, 'y');
    {
      instrument::Instrument engine;
      QSignalSpy failed(&engine, &instrument::Instrument::LogFailed);
      QVERIFY(!engine.OpenLog(path.toStdString()));
      QCOMPARE(failed.size(), 1);
      const QString said = failed[0][0].toString();
      QVERIFY2(said.startsWith(QString::fromLocal8Bit(path) + ": ") && said.contains(QString("PID %1").arg(other)),
               qPrintable(said));
    }
    QCOMPARE(QFile(QString::fromLocal8Bit(path)).size(), 0);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    instrument::Instrument engine;
    QVERIFY(engine.OpenLog(path.toStdString()));
    QVERIFY(QFile(QString::fromLocal8Bit(path)).size() > 0);
  }

  // The span of factors taken without a question, at its edges and beyond, and the
  // question naming what was typed and what is read.
  void plausibleFactors_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("1") << 1.0 << true;
    QTest::newRow("lowest") << 0.2 << true;
    QTest::newRow("below") << 0.1999 << false;
    QTest::newRow("highest") << 5.0 << true;
    QTest::newRow("above") << 5.0001 << false;
    QTest::newRow("5 V typed, 0.29 V read") << 5 / 0.29 << false;
    QTest::newRow("NaN") << std::nan("") << false;
  }
  void plausibleFactors() {
    QFETCH(double, factor);
    QFETCH(bool, plausible);
    QCOMPARE(instrument::PlausibleFactor(factor), plausible);
  }
  void implausibleFactorQuestion() {
    const QString question = instrument::ImplausibleFactorQuestion(5, 0.29, 5 / 0.29);
    QVERIFY2(question.startsWith(QString::fromUtf8("Zadali jste 5 V, přístroj ukazuje 0,29 V: činitel 17,2414 ")),
             qPrintable(question));
    QVERIFY2(question.contains(QString::fromUtf8("mimo rozsah 0,2 až 5")), qPrintable(question));
  }
};

QTEST_GUILESS_MAIN(InstrumentTest)
#include "test_instrument.moc"
