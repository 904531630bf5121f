// The whole window against the test sound server: its own generator looped back into its
// capture, a known stereo file played in with pacat, no server at all, and closing.
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <complex>

#include "common/Numeric.h"
#include "meters/Ranging.h"
#include "tests/ExpectedReadings.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

// Runs a real TForm1 against the test sound server and checks what its meters settle on. Two tests
// poll the form until both readings lie within 2 % of computed ones, then hold needle positions,
// and in the loopback also the drawn text, to the value actually measured. The others cover a
// server that cannot be reached and a window closed while sound is running. The default source and
// PULSE_SERVER reach beyond a single form, so both are set before the form that should see them is
// built.
void CheckNeedle(std::span<const meters::RangeRow> table, double value, std::int32_t x) {
  // The position is recomputed from the measured value, not the ideal one, so it can be compared
  // exactly although the value itself has a tolerance.
  QCOMPARE(x, meters::NeedleTarget(meters::FindRange(table, value), value));
}

// The tolerance is a fraction of the expected value: 100 with 0.02 accepts 98 to 102. A negative
// expectation would never match.
bool Near(double actual, double expected, double tolerance) {
  return std::fabs(actual - expected) <= tolerance * expected;
}

}  // namespace

class WindowSoundTest : public QObject {
  Q_OBJECT
 private slots:
  // QTest calls this before each slot, so the requirement also holds for the test that hides the
  // server.
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  void ownGeneratorLoopsBack() {
    TForm1 form;
    // Silence comes first; wait for buffers that carry the sine from end to end (a
    // buffer with a gap, as a busy server may deliver one, reads lower and is passed by).
    const double yellowExpected = expected::Yellow(3000, 50), blueExpected = expected::Blue(3000, 50);
    QVERIFY2(testsound::WaitFor(
                 [&] {
                   return Near(form.YellowValue, yellowExpected, 0.02) &&
                          Near(form.BlueValue, blueExpected, 0.02);
                 },
                 15000),
             qPrintable(QString("%1 %2").arg(form.YellowValue).arg(form.BlueValue)));
    QCOMPARE(form.YellowFace, meters::Range::mV300);
    QCOMPARE(form.BlueFace, meters::Range::mV300);
    CheckNeedle(meters::kYellowRanges, form.YellowValue, form.YellowNeedleX);
    CheckNeedle(meters::kVoltRanges, form.BlueValue, form.BlueNeedleX);
    QCOMPARE(form.YellowNeedleDrawnX, form.YellowNeedleX);
    // Rounding to tenths happens before formatting, so Round decides the last digit: 123.46
    // becomes 1234.6, then 1235, then 123.5.
    QCOMPARE(form.Panel3->Caption(),
             QString::number(kavolt::Round(form.YellowValue * 10.0L) / 10.0, 'f', 1) + " mV");
    qInfo("loopback: yellow %.3f mV (x %d), blue %.3f mV (x %d); expected %.3f and %.3f", form.YellowValue,
          form.YellowNeedleX, form.BlueValue, form.BlueNeedleX, expected::Yellow(3000, 50),
          expected::Blue(3000, 50));
  }

  void knownStereoSignal() {
    QTemporaryDir dir;
    const QString file = dir.filePath("signal.raw");
    // First sample of each frame (left, yellow meter): 100 Hz at 1/2 of full scale;
    // second sample (right, blue meter): 300 Hz at 1/4 of full scale.
    QCOMPARE(testsound::Run(
                 "sox", {"-n",    "-r",    "44100", "-c",    "2",  "-b",   "16",  "-e",   "signed-integer",
                         "-t",    "raw",   file,    "synth", "10", "sine", "300", "sine", "100",
                         "remix", "2v0.5", "1v0.25"}),
             0);
    QVERIFY(testsound::SetDefaultSource("kavolt_inject_in"));
    QProcess pacat;
    // Raw samples carry no header, so format, rate and channel count must repeat what sox was
    // given.
    pacat.start("pacat", {"--playback", "--device=kavolt_inject", "--raw", "--format=s16le", "--rate=44100",
                          "--channels=2", file});
    bool measured = false;
    double yellow = 0, blue = 0;
    std::int32_t yellowX = 0, blueX = 0;
    {
      TForm1 form;
      measured = testsound::WaitFor(
          [&] {
            // Full scale is 32767, hence 32767 x 0.5 = 16383.5 on the left and 32767 x 0.25 =
            // 8191.75 on the right.
            return Near(form.YellowValue, expected::Yellow(16383.5, 100), 0.02) &&
                   Near(form.BlueValue, expected::Blue(8191.75, 300), 0.02);
          },
          15000);
      // Copied out because the form is destroyed at the end of this block, before the checks run.
      yellow = form.YellowValue;
      blue = form.BlueValue;
      yellowX = form.YellowNeedleX;
      blueX = form.BlueNeedleX;
    }
    // Clean-up precedes the checks on the readings: a failing QVERIFY returns at once and would
    // leave the injected source as default for later tests.
    pacat.kill();
    pacat.waitForFinished();
    QVERIFY(testsound::SetDefaultSource("kavolt_loop_in"));
    QVERIFY(measured);
    const double expectedYellow = expected::Yellow(16383.5, 100), expectedBlue = expected::Blue(8191.75, 300);
    qInfo("stereo: yellow %.3f mV (x %d), blue %.3f mV (x %d); expected %.3f and %.3f", yellow, yellowX, blue,
          blueX, expectedYellow, expectedBlue);
    QVERIFY2(Near(yellow, expectedYellow, 0.02), qPrintable(QString::number(yellow)));
    QVERIFY2(Near(blue, expectedBlue, 0.02), qPrintable(QString::number(blue)));
    CheckNeedle(meters::kYellowRanges, yellow, yellowX);
    CheckNeedle(meters::kVoltRanges, blue, blueX);
  }

  void withoutASoundServerTheWindowStartsAndSaysWhy() {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/kavolt-test");
    {
      TForm1 form;
      QVERIFY(!form.AudioOut1->Running());
      QVERIFY(!form.AudioOut1->ErrorText().empty());
      QVERIFY(!form.AudioIn1->Running());
      testsound::WaitFor([] { return false; }, 300);
      QCOMPARE(form.Panel3->Caption(), QString("- - -"));
      QCOMPARE(form.Panel2->Caption(), QString("- - -"));
      QCOMPARE(form.Panel10->Caption(), QString("0.18 V"));  // the slider's setting, not a reading
      QVERIFY2(form.Caption().endsWith(
                   "   ⚠ nelze otevřít zvukový vstup ani výstup (zvukový server neběží), zkouším znovu"),
               qPrintable(form.Caption()));
      // Every needle meter says so on its case instead of a face and a needle: the inputs
      // deliver no data, and the source's setting plays nowhere. The source's needle
      // command, which puts its needle back on the 300 mV face at once, does so only
      // with the output.
      bool done = true;
      form.MyIdleEvent(nullptr, done);
      form.digitlnvoltmetrstejnosmrnhozdroje2Click(nullptr);
      form.zobrazitvoltmetrstejnosmrnhozdroje3Click(nullptr);
      const std::pair<instrument::Row, const char*> rows[] = {{instrument::Row::Yellow, "žádná data"},
                                                              {instrument::Row::Blue, "žádná data"},
                                                              {instrument::Row::Source, "zdroj nehraje"}};
      for (const auto& [id, what] : rows) {
        const ui::WindowRow& row = form.Rows[id];
        QCOMPARE(row.missing, std::optional<ui::Missing>({what, "zvukový server neběží"}));
        QCOMPARE(row.missingShown, row.missing);
        QCOMPARE(row.face, meters::Range::None);
        QCOMPARE(row.canvas->Reading(), QString("- - -"));
      }
    }
    qputenv("PULSE_SERVER", previous);
  }

  void closingTheWindowEndsTheProgramCleanly() {
    auto* form = new TForm1;
    form->show();
    // At least one captured buffer must have arrived, so that the window closes with its input in
    // real use.
    QVERIFY(testsound::WaitFor([&] { return form->SampleStore.generation >= 1; }, 10000));
    QTimer::singleShot(200, form, [form] { form->close(); });
    // Returns only once closing the form has ended the event loop.
    QCOMPARE(QApplication::exec(), 0);
    // The form is still read here, so closing must not delete it; the delete below does.
    QVERIFY(!form->AudioIn1->Running());
    QVERIFY(!form->AudioOut1->Running());
    delete form;
  }
};

KAVOLT_TEST_MAIN(WindowSoundTest)
#include "test_window_sound.moc"
