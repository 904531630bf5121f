// Faults while the program runs: the sound server killed and restarted, and a window
// thread that blocks for a second.
#include <QTest>
#include <QThread>

#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

class FaultsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  void serverKilledAndRestarted() {
    testsound::PrivateServer server;
    QVERIFY(server.Start());
    TForm1 form;
    form.show();
    QVERIFY(testsound::WaitFor([&] { return form.YellowValue > 50; }, 12000));

    server.Kill();
    QVERIFY(testsound::WaitFor([&] { return !form.AudioIn1->Running() && !form.AudioOut1->Running(); }, 10000));
    // The store keeps the last buffer: the input meters keep reading its values.
    const double yellow = form.YellowValue, blue = form.BlueValue;
    testsound::WaitFor([] { return false; }, 300);
    QCOMPARE(form.YellowValue, yellow);
    QCOMPARE(form.BlueValue, blue);
    QVERIFY(yellow > 50);
    QCOMPARE(form.Panel3->Caption(), QString::fromStdString(measure::ReadoutText(measure::Readout::Millivolts, yellow)));

    form.TrackBar1->SetPosition(3500);  // no server yet: the start is refused quietly
    QVERIFY(!form.AudioOut1->Running());
    QVERIFY(server.Start());
    form.TrackBar1->SetPosition(3000);  // the server is back: moving the slider restarts the output
    QVERIFY(form.AudioOut1->Running());
    const auto filled = form.AudioOut1->FilledCount();
    QVERIFY(testsound::WaitFor([&] { return form.AudioOut1->FilledCount() > filled + 4; }, 5000));
    qInfo("after the restart: output running, %lld buffers filled; capture stays stopped (\"%s\")",
          static_cast<long long>(form.AudioOut1->FilledCount()), form.AudioIn1->ErrorText().c_str());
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
