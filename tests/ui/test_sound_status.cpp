// What the window says about the sound devices, for each state they can be in.
#include <QTest>

#include "instrument/SoundStatus.h"

using instrument::SoundFacts;
Q_DECLARE_METATYPE(instrument::SoundFacts)

class SoundStatusTest : public QObject {
  Q_OBJECT
 private slots:
  void problem_data() {
    QTest::addColumn<SoundFacts>("facts");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("logged");
    const std::string noServer = "zvukový server neběží";
    QTest::newRow("all well") << SoundFacts{true, "", 4, 250, true, ""} << true << QString() << false;
    QTest::newRow("a buffer 1000 ms old still counts")
        << SoundFacts{true, "", 4, 1000, true, ""} << true << QString() << false;
    QTest::newRow("waiting for the first data")
        << SoundFacts{true, "", 0, 2900, true, ""} << false << QString() << false;
    QTest::newRow("no first data after 3 s") << SoundFacts{true, "", 0, 3001, true, ""} << false
                                             << QString("zvukový vstup nedodává data") << false;
    QTest::newRow("input stalled") << SoundFacts{true, "", 9, 1001, true, ""} << false
                                   << QString("zvukový vstup nedodává data") << false;
    QTest::newRow("no server")
        << SoundFacts{false, noServer, 0, -1, false, noServer} << false
        << QString("nelze otevřít zvukový vstup ani výstup (zvukový server neběží), zkouším znovu") << true;
    QTest::newRow("different reasons")
        << SoundFacts{false, "a", 0, -1, false, "b"} << false
        << QString("nelze otevřít zvukový vstup ani výstup (a; b), zkouším znovu") << true;
    QTest::newRow("input only")
        << SoundFacts{false, "zvukové zařízení nenalezeno", 0, -1, true, ""} << false
        << QString("nelze otevřít zvukový vstup (zvukové zařízení nenalezeno), zkouším znovu") << true;
    QTest::newRow("output only, input stalled") << SoundFacts{true, "", 3, 5000, false, noServer} << false
                                                << QString(
                                                       "zvukový vstup nedodává data; nelze otevřít zvukový "
                                                       "výstup (zvukový server neběží), zkouším znovu")
                                                << true;
  }
  void problem() {
    QFETCH(SoundFacts, facts);
    QFETCH(bool, live);
    QFETCH(QString, problem);
    QFETCH(bool, logged);
    QCOMPARE(instrument::InputLive(facts), live);
    QCOMPARE(instrument::SoundProblem(facts), problem);
    QCOMPARE(instrument::WorthLogging(facts), logged);
  }
};

QTEST_GUILESS_MAIN(SoundStatusTest)
#include "test_sound_status.moc"
