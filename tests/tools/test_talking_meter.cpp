// The talking meter's words and pace (the voice itself: tests/e2e/test_orca.py).
#include <QTest>

#include "instrument/Reading.h"
#include "tools/TalkingMeter.h"

using tools::TalkingMeter;

// Checks two functions of the talking meter: one turns a row's readout into the sentence to speak,
// the other decides whether a sentence is due. Both get everything they need as arguments,
// including the elapsed time and whether speech is still running, so the cases need no clock,
// voice or event loop.
class TalkingMeterTest : public QObject {
  Q_OBJECT
 private slots:
  // A row's readout as Czech words; a clipped input says so.
  void text() {
    instrument::Reading reading;
    reading.rows[instrument::Row::Yellow] = {.text = "321.6 mV"};
    reading.rows[instrument::Row::Blue] = {.text = "0.32 V", .overRange = true};
    reading.rows[instrument::Row::Source] = {.text = instrument::kNoReading};
    // The whole part 321 is expected as "320 jedna", its last digit a feminine word to agree with
    // "celá", while the decimal 6 stays a digit.
    QCOMPARE(tools::TalkingMeterText(reading, instrument::Row::Yellow),
             std::string("320 jedna celá 6 milivoltu"));
    QCOMPARE(tools::TalkingMeterText(reading, instrument::Row::Blue),
             std::string("0 celá 32 voltu, přebuzeno"));
    QCOMPARE(tools::TalkingMeterText(reading, instrument::Row::Source), std::string("žádná data"));
  }

  void pace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::addColumn<qlonglong>("sinceMs");  // -1: nothing said yet
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<bool>("speaking");
    QTest::addColumn<bool>("due");
    // Passed in the everyMs column in place of an interval: speech then depends on the text having
    // changed, at least 1000 ms after the last.
    const int change = TalkingMeter::kOnChange;
    // clang-format off
    QTest::newRow("first reading")             << "1 volt"  << ""       << -1LL    << change << false << true;
    QTest::newRow("same reading")              << "1 volt"  << "1 volt" << 5000LL  << change << false << false;
    QTest::newRow("changed, within a second")  << "2 volty" << "1 volt" << 999LL   << change << false << false;
    QTest::newRow("changed, after a second")   << "2 volty" << "1 volt" << 1000LL  << change << false << true;
    QTest::newRow("changed while speaking")    << "2 volty" << "1 volt" << 3000LL  << change << true  << false;
    // With a numeric interval unchanged text is repeated, and the limit is inclusive: 1999 ms is
    // too soon, 2000 ms is due.
    QTest::newRow("every 2 s, too soon")       << "1 volt"  << "1 volt" << 1999LL  << 2000   << false << false;
    QTest::newRow("every 2 s, unchanged")      << "1 volt"  << "1 volt" << 2000LL  << 2000   << false << true;
    // A change doesn't shorten a fixed interval: 5000 of 10000 ms have passed, so nothing is due.
    QTest::newRow("every 10 s, changed early") << "2 volty" << "1 volt" << 5000LL  << 10000  << false << false;
    QTest::newRow("every 5 s, still speaking") << "1 volt"  << "1 volt" << 6000LL  << 5000   << true  << false;
    // clang-format on
  }
  void pace() {
    QFETCH(QString, text);
    QFETCH(QString, said);
    QFETCH(qlonglong, sinceMs);
    QFETCH(int, everyMs);
    QFETCH(bool, speaking);
    QFETCH(bool, due);
    QCOMPARE(tools::TalkingMeterDue(text.toStdString(), said.toStdString(), sinceMs, everyMs, speaking), due);
  }
};

QTEST_APPLESS_MAIN(TalkingMeterTest)
#include "test_talking_meter.moc"
