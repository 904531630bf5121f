// Czech counts and readouts as a Czech speaker says them.
#include <QTest>

#include "common/CzechPlural.h"
#include "common/SpokenCzech.h"

// Checks the Czech wording of counts and of measured values with a unit, each as a table of rows
// run through one comparison. Qt Test calls each slot once per row of the `_data` slot of the same
// name, and the columns are fetched by name and type. The functions under test take and return
// `std::string`, so the expected `QString` values are compared after a UTF-8 conversion.
class CzechTest : public QObject {
  Q_OBJECT
 private slots:
  void counts_data() {
    // The column type has to match what the rows stream in, hence the LL suffixes: a plain int
    // would not fit a long long column.
    QTest::addColumn<long long>("count");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("afterPoints");  // "zastaveno po ..."
    // clang-format off
    QTest::newRow("0")   << 0LL   << "0 bloků"   << "0 bodů"   << "0 bodech";
    QTest::newRow("1")   << 1LL   << "1 blok"    << "1 bod"    << "1 bodu";
    QTest::newRow("2")   << 2LL   << "2 bloky"   << "2 body"   << "2 bodech";
    QTest::newRow("4")   << 4LL   << "4 bloky"   << "4 body"   << "4 bodech";
    QTest::newRow("5")   << 5LL   << "5 bloků"   << "5 bodů"   << "5 bodech";
    // Only the exact numbers 1 and 2 to 4 have forms of their own. The last digit does not decide,
    // so 21 and 22 take the same form as 5.
    QTest::newRow("21")  << 21LL  << "21 bloků"  << "21 bodů"  << "21 bodech";
    QTest::newRow("22")  << 22LL  << "22 bloků"  << "22 bodů"  << "22 bodech";
    QTest::newRow("25")  << 25LL  << "25 bloků"  << "25 bodů"  << "25 bodech";
    QTest::newRow("101") << 101LL << "101 bloků" << "101 bodů" << "101 bodech";
    // clang-format on
  }
  void counts() {
    QFETCH(long long, count);
    QFETCH(QString, blocks);
    QFETCH(QString, points);
    QFETCH(QString, afterPoints);
    QCOMPARE(QString::fromStdString(kavolt::CzechCount(count, kavolt::kBlocks)), blocks);
    QCOMPARE(QString::fromStdString(kavolt::CzechCount(count, kavolt::kPoints)), points);
    // After "po" there are just two forms: 1 gives "bodu", and the other counts tested, 2 and 4
    // included, give "bodech".
    QCOMPARE(QString::fromStdString(kavolt::CzechCount(count, kavolt::kPointsAfter)), afterPoints);
  }

  void readouts_data() {
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("spoken");
    // clang-format off
    QTest::newRow("millivolts, ends in 1")  << "321.6 mV"  << "320 jedna celá 6 milivoltu";
    QTest::newRow("right-aligned")          << "  53.6 mV" << "53 celé 6 milivoltu";
    QTest::newRow("zero whole, two digits") << "0.10 V"    << "0 celá 10 voltu";
    // The decimals stay as text, since reading them as a number would turn 0.05 into 0.5.
    QTest::newRow("leading zero kept")      << "0.05 V"    << "0 celá 05 voltu";
    QTest::newRow("exactly one")            << "1.00 V"    << "jedna celá 00 voltu";
    QTest::newRow("exactly two")            << "2.50 V"    << "dvě celé 50 voltu";
    QTest::newRow("ends in 2")              << "102.4 mV"  << "100 dvě celé 4 milivoltu";
    QTest::newRow("few")                    << "4.32 V"    << "4 celé 32 voltu";
    QTest::newRow("many")                   << "5.1 mV"    << "5 celých 1 milivoltu";
    QTest::newRow("teens")                  << "11.5 mV"   << "11 celých 5 milivoltu";
    QTest::newRow("ends in 0")              << "320.0 mV"  << "320 celých 0 milivoltu";
    // Without decimals the unit follows the count (volt, volty, voltů); with decimals it is
    // "voltu" whatever the number.
    QTest::newRow("one volt")             << "1 V"       << "1 volt";
    QTest::newRow("three volts")          << "3 V"       << "3 volty";
    QTest::newRow("zero volts")           << "0 V"       << "0 voltů";
    QTest::newRow("hertz, many")          << "1000 Hz"   << "1000 hertzů";
    QTest::newRow("hertz, few")           << "2 Hz"      << "2 hertzy";
    QTest::newRow("hertz, decimal")       << "50.5 Hz"   << "50 celých 5 hertzu";
    QTest::newRow("no data")              << "- - -"     << "žádná data";
    // Text that does not parse as a number with a known unit comes back unchanged.
    QTest::newRow("unknown unit")         << "12 dB"     << "12 dB";
    QTest::newRow("no number")            << "abc V"     << "abc V";
    QTest::newRow("point without digits") << "12. V"     << "12. V";
    // clang-format on
  }
  void readouts() {
    QFETCH(QString, readout);
    QFETCH(QString, spoken);
    QCOMPARE(QString::fromStdString(kavolt::SpokenCzech(readout.toStdString())), spoken);
  }
};

QTEST_APPLESS_MAIN(CzechTest)
#include "test_czech.moc"
