// Range tables, needle targets and the face state of an update.
#include <QTest>
#include <string>
#include <vector>

#include "generator/Sine.h"
#include "meters/Ranging.h"

using namespace meters;

// Registers Range with Qt's metatype system, which the data tables below rely on for their Range
// columns and for QFETCH.
Q_DECLARE_METATYPE(meters::Range)

namespace {

// Records what an update asks for, in order.
struct Recorder : MeterPainter {
  std::vector<std::string> calls;
  // The enumerator goes in as its number, so "face 2" in the expectations is Range::mV30 and "face
  // 3" is Range::mV300.
  void PaintFace(Range r) override { calls.push_back("face " + std::to_string(int(r))); }
  // Only records: it leaves the meter's drawn position alone, so a change of drawn seen in these
  // tests comes from UpdateMeter itself.
  void DrawNeedle() override { calls.push_back("needle"); }
  // Appending needs a non-null text. That holds because an update makes no such call for a range
  // whose unit is null, as on the volt meters.
  void ShowUnit(const char* text) override { calls.push_back(std::string("unit ") + text); }
};

struct Meter {
  // None matches no real range, so the first unsuppressed update paints a face.
  Range face = Range::None;
  std::int32_t x = 0, drawn = 0;
  // The state refers to this object's fields: the tests pass it as a temporary and then read the
  // results from the Meter, which must outlive the call.
  MeterState State() { return {face, x, drawn}; }
};

}  // namespace

class RangingTest : public QObject {
  Q_OBJECT
 private slots:
  // A bound belongs to the range above it: 9.999 is still on the 10 mV range, 10 is already on the
  // 30 mV one. The names give two targets before rounding, and both ties go to the even pixel:
  // 67.5 to 68, 400.5 to 400. The same range may lie differently in the two tables: 300 on the 1 V
  // range is x 260 for yellow and 233 for blue.
  void ranges_data() {
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<double>("value");
    QTest::addColumn<Range>("range");
    QTest::addColumn<int>("x");
    QTest::newRow("yellow 0") << true << 0.0 << Range::mV10 << 50;
    QTest::newRow("yellow 0.25 (67.5)") << true << 0.25 << Range::mV10 << 68;
    QTest::newRow("yellow 9.999") << true << 9.999 << Range::mV10 << 750;
    QTest::newRow("yellow 10") << true << 10.0 << Range::mV30 << 283;
    QTest::newRow("yellow 30") << true << 30.0 << Range::mV300 << 120;
    QTest::newRow("yellow 300") << true << 300.0 << Range::V1 << 260;
    QTest::newRow("yellow 500 (400.5)") << true << 500.0 << Range::V1 << 400;
    QTest::newRow("yellow 1000") << true << 1000.0 << Range::V3 << 283;
    QTest::newRow("yellow 3000") << true << 3000.0 << Range::V10 << 260;
    QTest::newRow("yellow 10000") << true << 10000.0 << Range::V30 << 283;
    // The target is not held to the scale: 50 + 50000 * 700 / 30000 = 1216.7, so 1217, far right
    // of the 750 where the scale ends.
    QTest::newRow("yellow 50000") << true << 50000.0 << Range::V30 << 1217;
    QTest::newRow("blue 0") << false << 0.0 << Range::mV300 << 50;
    QTest::newRow("blue 300") << false << 300.0 << Range::V1 << 233;
    QTest::newRow("blue 999.99") << false << 999.99 << Range::V1 << 752;
    QTest::newRow("blue 1000") << false << 1000.0 << Range::V3 << 283;
    QTest::newRow("blue 3000") << false << 3000.0 << Range::V10 << 260;
    QTest::newRow("blue 10000") << false << 10000.0 << Range::V30 << 283;
    QTest::newRow("blue 50000") << false << 50000.0 << Range::V30 << 1217;
  }
  void ranges() {
    QFETCH(bool, yellow);
    QFETCH(double, value);
    QFETCH(Range, range);
    QFETCH(int, x);
    const RangeRow& row = FindRange(yellow ? kYellowRanges : kVoltRanges, value);
    QCOMPARE(row.range, range);
    QCOMPARE(NeedleTarget(row, value), x);
  }

  void yellowUnits() {
    QCOMPARE(QString(FindRange(kYellowRanges, 29.9).unit), QString("mV"));
    QCOMPARE(QString(FindRange(kYellowRanges, 30).unit), QString("V"));
    // Compared as a pointer, since a QString made from null would look like an empty text.
    QVERIFY(FindRange(kVoltRanges, 30).unit == nullptr);
  }

  // The amplitudes come in neighbouring pairs around the bounds. One step is about 0.058 mV, so
  // 5147 stays just below 300 mV and 5148 passes it; 17156 and 17157 do the same at 1000 mV.
  void sourceMeter_data() {
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<double>("millivolts");
    QTest::addColumn<Range>("range");
    QTest::addColumn<int>("x");
    QTest::newRow("0") << 0 << 0.0 << Range::mV300 << 50;
    QTest::newRow("3000") << 3000 << 174.857142857142857 << Range::mV300 << 458;
    QTest::newRow("5147") << 5147 << 299.99657142857143 << Range::mV300 << 750;
    QTest::newRow("5148") << 5148 << 300.05485714285714 << Range::V1 << 233;
    QTest::newRow("17156") << 17156 << 999.9497142857143 << Range::V1 << 752;
    QTest::newRow("17157") << 17157 << 1000.008 << Range::V3 << 283;
    QTest::newRow("32767") << 32767 << 1909.848 << Range::V3 << 496;
  }
  void sourceMeter() {
    QFETCH(int, amplitude);
    QFETCH(double, millivolts);
    QFETCH(Range, range);
    QFETCH(int, x);
    const double v = generator::SetVoltage(amplitude);
    // The expected voltages are rounded decimals, hence a tolerance instead of equality.
    QVERIFY2(std::fabs(v - millivolts) < 1e-9, qPrintable(QString::number(v, 'g', 17)));
    const RangeRow& row = FindRange(kVoltRanges, v);
    QCOMPARE(row.range, range);
    QCOMPARE(NeedleTarget(row, v), x);
  }

  void updateOrderAndFaceState() {
    Meter m;
    Recorder r;
    UpdateMeter(kYellowRanges, 20.0, false, m.State(), r);  // none -> 30 mV: face painted
    // The order matters as well as the calls: face, unit, needle. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    QCOMPARE(r.calls, (std::vector<std::string>{"face 2", "unit mV", "needle"}));
    QCOMPARE(m.face, Range::mV30);
    // 50 + 20 * 700 / 30 = 516.7, rounded to 517.
    QCOMPARE(m.x, 517);
    QCOMPARE(m.drawn, 517);
    r.calls.clear();
    UpdateMeter(kYellowRanges, 25.0, false, m.State(), r);  // same range: needle only
    QCOMPARE(r.calls, (std::vector<std::string>{"unit mV", "needle"}));
    r.calls.clear();
    UpdateMeter(kYellowRanges, 35.0, false, m.State(), r);  // another range: its face
    QCOMPARE(r.calls, (std::vector<std::string>{"face 3", "unit V", "needle"}));
    r.calls.clear();
    m.face = Range::None;  // a reset paints the same range again
    UpdateMeter(kYellowRanges, 35.0, false, m.State(), r);
    QCOMPARE(r.calls, (std::vector<std::string>{"face 3", "unit V", "needle"}));
  }

  // A suppressed row still takes over range, target and drawn position, as if it had been painted.
  // Whoever lifts the suppression has to paint the face, because the next update finds the range
  // unchanged.
  void suppressedRowFollowsWithoutPainting() {
    Meter m;
    Recorder r;
    UpdateMeter(kYellowRanges, 5.0, true, m.State(), r);
    QCOMPARE(r.calls, (std::vector<std::string>{"unit mV"}));  // the label still switches
    QCOMPARE(m.face, Range::mV10);
    QCOMPARE(m.x, 400);
    QCOMPARE(m.drawn, 400);
    r.calls.clear();
    UpdateMeter(kYellowRanges, 500.0, true, m.State(), r);
    QCOMPARE(r.calls, (std::vector<std::string>{"unit V"}));
    QCOMPARE(m.face, Range::V1);
    // Proves little about movement: 5 on the 10 mV range and 500 on the 1 V range both aim at x
    // 400.
    QCOMPARE(m.drawn, 400);
    r.calls.clear();
    // The table changes but the range is 1 V in both, and the face state compares ranges only, so
    // no face is painted.
    UpdateMeter(kVoltRanges, 500.0, false, m.State(), r);  // back on: no unit on volt meters
    QCOMPARE(r.calls, (std::vector<std::string>{"needle"}));
  }

  // There is no hysteresis at a bound. The first 299 paints because the face is None, and each of
  // the three crossings of 300 paints again, which makes four.
  void crossingABoundRepaintsEveryTime() {
    Meter m;
    Recorder r;
    for (double v : {299.0, 300.0, 299.0, 300.0}) UpdateMeter(kVoltRanges, v, false, m.State(), r);
    int faces = 0;
    // rfind from position 0 tests whether the call starts with "face"; the bool counts as 0 or 1.
    for (const auto& c : r.calls) faces += c.rfind("face", 0) == 0;
    QCOMPARE(faces, 4);
  }
};

// No application object is needed, as the Recorder stands in for all painting.
QTEST_APPLESS_MAIN(RangingTest)
#include "test_ranging.moc"
