// What the window says about the sound devices, for each state they can be in.
#include <QTest>

#include "instrument/SoundStatus.h"

using instrument::SoundFacts;
// Feeds fixed SoundFacts values to three functions, InputLive, SoundProblem and WorthLogging, and
// compares their answers with expected ones; no sound device is opened. Qt Test pairs each slot
// with the slot of the same name ending in _data: the data slot fills a table, then the test slot
// runs once per row and fetches the columns by name. One table expects Czech captions, the other
// the English wording. The metatype declaration lets SoundFacts be a column type, so it has to
// come before the addColumn and QFETCH uses.
Q_DECLARE_METATYPE(instrument::SoundFacts)

class SoundStatusTest : public QObject {
  Q_OBJECT
 private slots:
  // The facts are positional: input open, its error, a count of data received, an age in
  // milliseconds, output open, its error, then optionally the PIDs of other instances.
  void problem_data() {
    QTest::addColumn<SoundFacts>("facts");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("logged");
    const std::string noServer = "zvukový server neběží";
    QTest::newRow("all well") << SoundFacts{true, "", 4, 250, true, ""} << true << QString() << false;
    // The limit is inclusive: 1000 ms is still live, while 1001 ms in "input stalled" is not.
    QTest::newRow("a buffer 1000 ms old still counts")
        << SoundFacts{true, "", 4, 1000, true, ""} << true << QString() << false;
    // With a count of 0 the input is not live, yet no problem is reported at 2900 ms; at 3001 ms
    // it is.
    QTest::newRow("waiting for the first data")
        << SoundFacts{true, "", 0, 2900, true, ""} << false << QString() << false;
    QTest::newRow("no first data after 3 s") << SoundFacts{true, "", 0, 3001, true, ""} << false
                                             << QString("zvukový vstup nedodává data") << false;
    QTest::newRow("input stalled") << SoundFacts{true, "", 9, 1001, true, ""} << false
                                   << QString("zvukový vstup nedodává data") << false;
    // The same reason on both sides appears once in the brackets; differing reasons are joined
    // with "; ", input first.
    QTest::newRow("no server")
        << SoundFacts{false, noServer, 0, -1, false, noServer} << false
        << QString("nelze otevřít zvukový vstup ani výstup (zvukový server neběží), zkouším znovu") << true;
    QTest::newRow("different reasons")
        << SoundFacts{false, "a", 0, -1, false, "b"} << false
        << QString("nelze otevřít zvukový vstup ani výstup (a; b), zkouším znovu") << true;
    QTest::newRow("input only")
        << SoundFacts{false, "zvukové zařízení nenalezeno", 0, -1, true, ""} << false
        << QString("nelze otevřít zvukový vstup (zvukové zařízení nenalezeno), zkouším znovu") << true;
    // Two problems share one caption, input first. The failed output makes it worth logging; a
    // stall alone does not.
    QTest::newRow("output only, input stalled") << SoundFacts{true, "", 3, 5000, false, noServer} << false
                                                << QString(
                                                       "zvukový vstup nedodává data; nelze otevřít zvukový "
                                                       "výstup (zvukový server neběží), zkouším znovu")
                                                << true;
    // Both generators add up at a shared output: the caption names the other instances.
    QTest::newRow("two others on the same output")
        << SoundFacts{true, "", 4, 250, true, "", {812, 1024}} << true
        << QString("na stejný výstup hraje i jiný KAVOLT (PID 812, 1024), generátory se sčítají") << false;
    QTest::newRow("another on the same output, input stalled")
        << SoundFacts{true, "", 9, 1001, true, "", {812}} << false
        << QString(
               "zvukový vstup nedodává data; na stejný výstup hraje i jiný KAVOLT (PID 812), generátory se "
               "sčítají")
        << false;
  }
  // QCOMPARE leaves the slot on its first mismatch, so a wrong live flag hides the results of the
  // two later checks for that row.
  void problem() {
    QFETCH(SoundFacts, facts);
    QFETCH(bool, live);
    QFETCH(QString, problem);
    QFETCH(bool, logged);
    QCOMPARE(instrument::InputLive(facts), live);
    QCOMPARE(instrument::SoundProblem(facts), problem);
    QCOMPARE(instrument::WorthLogging(facts), logged);
  }

  // Standard error under a locale other than Czech: the same problems in English, the
  // audio layer's reasons too; a reason the audio code did not write stays as it came.
  void problemInEnglish_data() {
    QTest::addColumn<SoundFacts>("facts");
    QTest::addColumn<QString>("problem");
    const std::string noServer = "zvukový server neběží";
    // Qt Test stores a streamed string literal as a QString, which matches the column type.
    QTest::newRow("no server")
        << SoundFacts{false, noServer, 0, -1, false, noServer}
        << "the sound input and output cannot be opened (the sound server is not running), "
           "trying again";
    // Only the known wording is translated; the server's text in the inner brackets is kept.
    QTest::newRow("server's own words")
        << SoundFacts{false, "chyba zvukového serveru (Access denied)", 0, -1, true, ""}
        << "the sound input cannot be opened (sound server error (Access denied)), trying again";
    QTest::newRow("a library's text")
        << SoundFacts{true, "", 3, 5000, false, "ALSA: device busy"}
        << "the sound input delivers no data; the sound output cannot be opened "
           "(ALSA: device busy), trying again";
    QTest::newRow("reasons differ")
        << SoundFacts{false, "zvukové zařízení nenalezeno", 0, -1, false, noServer}
        << "the sound input and output cannot be opened (no such sound device; the "
           "sound server is not running), trying again";
  }
  // The false argument selects English; problem() omits it and gets Czech.
  void problemInEnglish() {
    QFETCH(SoundFacts, facts);
    QFETCH(QString, problem);
    QCOMPARE(instrument::SoundProblem(facts, false), problem);
  }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(SoundStatusTest)
#include "test_sound_status.moc"
