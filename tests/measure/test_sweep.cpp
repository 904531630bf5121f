// The sweep without sound: its points, its refusals, the meters' smoothing taken back
// out of a real measuring pass, the steps of a run, and its CSV line.
#include <QTest>
#include <clocale>
#include <cmath>
#include <numbers>

#include "measure/Channel.h"
#include "measure/SampleStore.h"
#include "measure/Sweep.h"
#include "measure/SweepRun.h"

using measure::SweepFault;
using measure::SweepInput;
using measure::SweepRun;
using measure::SweepSettings;

namespace {

// The value the row's measuring pass gives for a capture buffer holding a sine of this
// frequency and peak on both channels.
double PassOfSine(const measure::ChannelRow& row, double gain, double frequencyHz, double peak) {
  static measure::Store store;
  static measure::ChannelSamples samples;
  for (int k = 0; k < measure::kStorePositions / 2; ++k) {
    const auto s = static_cast<std::int32_t>(
        std::lround(peak * std::sin(2 * std::numbers::pi * frequencyHz * (k / 2) / 44100)));
    store.values[static_cast<std::size_t>(k)] = s;
  }
  ++store.generation;
  double sum;
  return measure::MeasureChannelFull(row, store, 44100, gain, samples, sum);
}

SweepInput Input(double yellow, double blue, bool live = true) {
  SweepInput in;
  in.yellow.passMv = yellow;
  in.blue.passMv = blue;
  in.live = live;
  return in;
}

}  // namespace

class SweepTest : public QObject {
  Q_OBJECT
 private slots:
  void frequencies_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("points");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("two points") << 20 << 10000 << 2 << QList<int>{20, 10000};
    QTest::newRow("a decade in 3") << 100 << 10000 << 3 << QList<int>{100, 1000, 10000};
    QTest::newRow("two decades in 5") << 100 << 10000 << 5 << QList<int>{100, 316, 1000, 3162, 10000};
  }
  void frequencies() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, points);
    QFETCH(QList<int>, expected);
    const std::vector<int> f = measure::SweepFrequencies({from, to, points, 3000});
    QCOMPARE(QList<int>(f.begin(), f.end()), expected);
  }
  // The default sweep: 20 points, even steps on the logarithmic axis, both ends exact.
  void defaultSweepIsLogSpaced() {
    const std::vector<int> f = measure::SweepFrequencies(SweepSettings{});
    QCOMPARE(f.size(), std::size_t(20));
    QCOMPARE(f.front(), 20);
    QCOMPARE(f.back(), 10000);
    const double step = std::pow(500.0, 1.0 / 19);
    for (std::size_t i = 1; i < f.size(); ++i) QVERIFY(std::fabs(double(f[i]) / f[i - 1] / step - 1) < 0.03);
  }

  void refusals_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("averaging");
    QTest::addColumn<int>("fault");
    QTest::newRow("good") << 20 << 10000 << 20 << 3000 << 1 << int(SweepFault::None);
    QTest::newRow("from too low") << 19 << 10000 << 20 << 3000 << 1 << int(SweepFault::FromOutside);
    QTest::newRow("to too high") << 20 << 10001 << 20 << 3000 << 1 << int(SweepFault::ToOutside);
    QTest::newRow("from = to") << 500 << 500 << 20 << 3000 << 1 << int(SweepFault::FromNotBelowTo);
    QTest::newRow("one point") << 20 << 10000 << 1 << 3000 << 1 << int(SweepFault::PointsOutside);
    QTest::newRow("201 points") << 20 << 10000 << 201 << 3000 << 1 << int(SweepFault::PointsOutside);
    QTest::newRow("a hertz twice") << 9999 << 10000 << 3 << 3000 << 1 << int(SweepFault::PointsCoincide);
    QTest::newRow("the band's most") << 20 << 10000 << 154 << 3000 << 1 << int(SweepFault::None);
    QTest::newRow("one past the band's most") << 20 << 10000 << 155 << 3000 << 1 << int(SweepFault::PointsCoincide);
    QTest::newRow("silence") << 20 << 10000 << 20 << 0 << 1 << int(SweepFault::AmplitudeOutside);
    QTest::newRow("past full scale") << 20 << 10000 << 20 << 32768 << 1 << int(SweepFault::AmplitudeOutside);
    QTest::newRow("no buffer a point") << 20 << 10000 << 20 << 3000 << 0 << int(SweepFault::AveragingOutside);
    QTest::newRow("9 buffers a point") << 20 << 10000 << 20 << 3000 << 9 << int(SweepFault::AveragingOutside);
  }
  void refusals() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, points);
    QFETCH(int, amplitude);
    QFETCH(int, averaging);
    QFETCH(int, fault);
    const SweepSettings s{from, to, points, amplitude, averaging};
    QCOMPARE(int(measure::CheckSweep(s)), fault);
    QCOMPARE(measure::SweepFrequencies(s).empty(), fault != int(SweepFault::None));
    if (fault == int(SweepFault::PointsCoincide) || fault == int(SweepFault::None)) {
      // The count a refusal offers is itself accepted, and one more is not.
      const int most = measure::MostDistinctPoints(from, to);
      QCOMPARE(int(measure::CheckSweep({from, to, most, amplitude})), int(SweepFault::None));
      if (most < measure::kSweepMaxPoints)
        QCOMPARE(int(measure::CheckSweep({from, to, most + 1, amplitude})), int(SweepFault::PointsCoincide));
    }
  }

  // A sine measured by the real pass at any frequency of the band reads, with the
  // smoothing taken back out, what the same sine reads at 50 Hz.
  void smoothingTakenOut_data() {
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<double>("frequency");
    for (double f : {50.0, 1000.0, 5000.0, 10000.0}) {
      QTest::addRow("yellow %g Hz", f) << true << f;
      QTest::addRow("blue %g Hz", f) << false << f;
    }
  }
  void smoothingTakenOut() {
    QFETCH(bool, yellow);
    QFETCH(double, frequency);
    const measure::ChannelRow& row = yellow ? measure::kYellowChannel : measure::kBlueChannel;
    const double gain = 1.5;  // any gain that lifts the blue row's pass well above its offset
    const double at50 = PassOfSine(row, gain, 50, 10000);
    const double pass = PassOfSine(row, gain, frequency, 10000);
    const double circuit = measure::AtCircuit(row, pass, frequency);
    QVERIFY2(std::fabs(circuit / at50 - 1) < 0.005,
             qPrintable(QString("pass %1, at the circuit %2, at 50 Hz %3").arg(pass).arg(circuit).arg(at50)));
  }

  void point() {
    SweepInput in = Input(10, 20);
    in.yellow.factor = 2.0;  // the shown value is the pass's times the factor
    in.blue.overRange = true;
    in.calibrated = true;
    const measure::SweepPoint p = measure::MakeSweepPoint(50, in);
    QVERIFY(std::fabs(p.yellowV / 0.020 - 1) < 1e-3);
    QVERIFY(std::fabs(p.blueV / 0.020 - 1) < 1e-3);
    QVERIFY(std::fabs(*p.ratioDb) < 0.01);
    QVERIFY(p.blueOver && !p.yellowOver && p.calibrated);
    QVERIFY(!measure::MakeSweepPoint(50, Input(0, 20)).ratioDb);
  }

  void csvLine_data() {
    QTest::addColumn<double>("yellow");
    QTest::addColumn<double>("blue");
    QTest::addColumn<QString>("line");
    QTest::newRow("a tenth") << 47.2 << 472.0 << "1000,47.20,0.472,-20.00,0,0,0\n";
    QTest::newRow("no ratio of a zero") << 0.0 << 472.0 << "1000,0.00,0.472,,0,0,0\n";
  }
  // The decimal point is "." under a locale whose separator is a comma.
  void csvLine() {
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(QString, line);
    std::setlocale(LC_ALL, "cs_CZ.UTF-8");
    measure::SweepPoint p;
    p.frequencyHz = 1000;
    p.yellowV = yellow / 1000;
    p.blueV = blue / 1000;
    if (yellow > 0) p.ratioDb = 20 * std::log10(yellow / blue);
    QCOMPARE(QString::fromStdString(measure::SweepCsvLine(p)), line);
    std::setlocale(LC_ALL, "C");
    QCOMPARE(QString::fromStdString(measure::SweepCsvHeader()),
             "frequency_Hz,yellow_mV,blue_V,ratio_dB,yellow_over_range,blue_over_range,calibrated\n");
  }

  // The steps: buffers inside the settling time are discarded, a buffer that differs from
  // the one before it (straddling the change) is not taken, no-data buffers are never
  // taken, and the next point's setting follows each point.
  void steps() {
    SweepRun run({100, 1000, 2, 5000}, 1000);
    const SweepRun::Setting first = run.Start(0);
    QCOMPARE(first.frequencyHz, 100);
    QCOMPARE(first.amplitude, 5000);
    QVERIFY(!run.OnBuffer(Input(1, 1), 250).point);           // first buffer: the settling time starts now
    QVERIFY(!run.OnBuffer(Input(5, 9), 1000).point);          // within it
    QVERIFY(!run.OnBuffer(Input(7, 9), 1250).point);          // after it, first buffer: nothing to compare
    QVERIFY(!run.OnBuffer(Input(10, 9), 1500).point);         // straddles: differs from the one before
    QVERIFY(!run.OnBuffer(Input(10, 9, false), 1750).point);  // no data
    QVERIFY(!run.OnBuffer(Input(10, 9), 2000).point);         // compared with nothing after the gap
    SweepRun::Step step = run.OnBuffer(Input(10.05, 9), 2250);
    QVERIFY(step.point && step.next && !step.finished);
    QCOMPARE(step.point->frequencyHz, 100);
    QVERIFY(std::fabs(step.point->yellowV * 1000 - 10.05) < 0.01);
    QCOMPARE(step.next->frequencyHz, 1000);
    QVERIFY(!run.OnBuffer(Input(10, 9), 3000).point);  // the new setting settles from 2250
    QVERIFY(!run.OnBuffer(Input(3, 9), 3500).point);
    step = run.OnBuffer(Input(3, 9), 3750);
    QVERIFY(step.point && step.finished && !step.next);
    QCOMPARE(step.point->frequencyHz, 1000);
    QVERIFY(!run.Running());
    QCOMPARE(run.Points().size(), std::size_t(2));
  }
  // A restless input cannot hold the sweep: the kMaxWaitBuffers-th buffer is taken.
  void restlessInputTaken() {
    SweepRun run({100, 1000, 2, 5000}, 0);
    run.Start(0);
    int taken = 0;
    for (int i = 1; i <= SweepRun::kMaxWaitBuffers; ++i)
      if (run.OnBuffer(Input(i * 10.0, 9), i * 250).point) taken = i;
    QCOMPARE(taken, SweepRun::kMaxWaitBuffers);
  }
  void stopEndsAtOnce() {
    SweepRun run({100, 1000, 2, 5000}, 0);
    run.Start(0);
    run.Stop();
    QVERIFY(!run.Running());
    QVERIFY(!run.OnBuffer(Input(1, 1), 250).point);
    QVERIFY(!run.OnBuffer(Input(1, 1), 500).point);
  }
};

QTEST_APPLESS_MAIN(SweepTest)
#include "test_sweep.moc"
