// Sound faults a desktop has every day, against a private test server of the test's own:
// each must be shown (no old reading passed off as current) and healed without the
// user's help, and closing the window must never wait for the server.
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

enum class Fault { ServerRestarted, SourceSuspended, DefaultSourceUnloaded, NoServerAtStart };

QString Pactl(const QStringList& arguments) {
  QProcess p;
  p.start("pactl", arguments);
  p.waitForFinished(5000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The window shows live readings that match the reference within 3 %, and both streams
// are known to the server under their own names.
bool ReadsLike(TForm1& form, double yellow, double blue) {
  return form.Panel3->Caption() != "- - -" && std::abs(form.YellowValue - yellow) <= 0.03 * yellow &&
         std::abs(form.BlueValue - blue) <= 0.03 * blue;
}
bool StreamsOpen() {
  return Pactl({"list", "source-outputs"}).contains("KAVOLT – měření") &&
         Pactl({"list", "sink-inputs"}).contains("KAVOLT – generátor");
}
// No reading is shown as current and the caption says what is wrong.
bool ShowsNoReading(TForm1& form) {
  return form.Panel3->Caption() == "- - -" && form.Panel2->Caption() == "- - -" && form.YellowValue == 0 &&
         form.BlueValue == 0 && form.Caption().contains("⚠");
}

}  // namespace

class FaultsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  void faultIsShownAndHealed_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("server killed and restarted") << Fault::ServerRestarted;
    QTest::newRow("source suspended and resumed") << Fault::SourceSuspended;
    QTest::newRow("default source unloaded") << Fault::DefaultSourceUnloaded;
    QTest::newRow("no server at start, one started later") << Fault::NoServerAtStart;
  }
  void faultIsShownAndHealed() {
    QFETCH(Fault, fault);
    testsound::PrivateServer server;
    // The loop-back of the program's own generator is the known signal; its readings on
    // a healthy server are the reference.
    double yellow = 0, blue = 0;
    {
      QVERIFY(server.Start());
      TForm1 reference;
      QVERIFY(testsound::WaitFor([&] { return reference.AudioIn1->FilledBuffers() >= 3; }, 12000));
      yellow = reference.YellowValue;
      blue = reference.BlueValue;
      QVERIFY(yellow > 50 && blue > 50);
    }
    if (fault == Fault::NoServerAtStart) server.Kill();
    TForm1 form;
    form.show();
    if (fault == Fault::NoServerAtStart) {
      QVERIFY(testsound::WaitFor([&] { return ShowsNoReading(form); }, 2000));
      QVERIFY2(form.Caption().contains("nelze otevřít zvukový vstup ani výstup"), qPrintable(form.Caption()));
      QVERIFY(form.Caption().contains("zvukový server neběží"));
      testsound::WaitFor([] { return false; }, 1500);
    } else {
      QVERIFY(testsound::WaitFor([&] { return ReadsLike(form, yellow, blue); }, 12000));
      switch (fault) {
        case Fault::ServerRestarted:
          server.Kill();
          break;
        case Fault::SourceSuspended:
          QCOMPARE(testsound::Run("pactl", {"suspend-source", "private_in", "1"}), 0);
          break;
        case Fault::DefaultSourceUnloaded: {
          const QString modules = Pactl({"list", "short", "modules"});
          QString id;
          for (const QString& line : modules.split('\n'))
            if (line.contains("source_name=private_in ")) id = line.section('\t', 0, 0);
          QVERIFY(!id.isEmpty());
          QCOMPARE(testsound::Run("pactl", {"unload-module", id}), 0);
          break;
        }
        default:
          break;
      }
      // Within about a second (four capture buffers) nothing old is shown as current.
      QElapsedTimer shown;
      shown.start();
      if (fault != Fault::DefaultSourceUnloaded) {
        QVERIFY(testsound::WaitFor([&] { return ShowsNoReading(form); }, 2000));
        qInfo("fault shown after %lld ms: %s", shown.elapsed(), qPrintable(form.Caption()));
      }
    }
    switch (fault) {
      case Fault::ServerRestarted:
      case Fault::NoServerAtStart:
        QVERIFY(server.Start());
        break;
      case Fault::SourceSuspended:
        QCOMPARE(testsound::Run("pactl", {"suspend-source", "private_in", "0"}), 0);
        break;
      default:
        break;
    }
    QElapsedTimer back;  // from the moment the server answers again
    back.start();
    // Healed without any user action: output playing, right readings, both streams open.
    QVERIFY(testsound::WaitFor(
        [&] { return form.AudioOut1->Running() && form.AudioOut1->PlayedBuffers() > 0; }, 15000));
    const qint64 playing = back.elapsed();
    QVERIFY2(testsound::WaitFor([&] { return ReadsLike(form, yellow, blue); }, 15000),
             qPrintable(
                 QString("%1 mV, %2 mV; %3").arg(form.YellowValue).arg(form.BlueValue).arg(form.Caption())));
    const qint64 readings = back.elapsed();
    QVERIFY(testsound::WaitFor([&] { return StreamsOpen(); }, 5000));
    qInfo("recovered: output playing %lld ms, correct readings %lld ms after the server was back", playing,
          readings);
    QVERIFY(testsound::WaitFor([&] { return !form.Caption().contains("⚠"); }, 2000));
    QCOMPARE(form.Amplitude, 3000);
  }

  void closeEndsQuickly_data() {
    QTest::addColumn<bool>("frozen");
    QTest::newRow("source suspended") << false;
    QTest::newRow("server frozen (answers nothing)") << true;
  }
  void closeEndsQuickly() {
    QFETCH(bool, frozen);
    testsound::PrivateServer server;
    QVERIFY(server.Start());
    auto* form = new TForm1;
    form->show();
    QVERIFY(testsound::WaitFor([&] { return form->AudioIn1->FilledBuffers() >= 2; }, 12000));
    if (frozen)
      server.Freeze();
    else
      QCOMPARE(testsound::Run("pactl", {"suspend-source", "private_in", "1"}), 0);
    testsound::WaitFor([] { return false; }, 1500);
    QElapsedTimer clock;
    clock.start();
    form->close();
    delete form;
    const qint64 ms = clock.elapsed();
    qInfo("close took %lld ms", ms);
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    server.Thaw();
  }

  void blockedWindowThread() {
    TForm1 form;
    form.show();
    QVERIFY(testsound::WaitFor([&] { return form.SampleStore.generation >= 2; }, 12000));
    QThread::sleep(1);  // the window thread does nothing for a second
    const auto buffers = form.SampleStore.generation;
    const auto filled = form.AudioOut1->FilledCount();
    QVERIFY(testsound::WaitFor([&] { return form.SampleStore.generation >= buffers + 4; }, 5000));
    QVERIFY(form.AudioOut1->FilledCount() > filled);
    QVERIFY(form.AudioIn1->Running() && form.AudioOut1->Running());
    qInfo("after a 1 s block: %llu capture samples dropped, %llu output underruns",
          static_cast<unsigned long long>(form.AudioIn1->DroppedSamples()),
          static_cast<unsigned long long>(form.AudioOut1->Underruns()));
  }
};

KAVOLT_TEST_MAIN(FaultsTest)
#include "test_faults.moc"
