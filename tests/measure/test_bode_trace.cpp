// What the Bode plot draws of a sweep's points: the -3 dB points against known point sets
// (and never across a gap), the phase unwrapped for drawing, and a sweep against a reference.
#include <QTest>
#include <cmath>

#include "measure/BodeTrace.h"

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<std::optional<double>>)

namespace {

constexpr double kNone = NAN;  // a sample without a number in the tables below

std::optional<double> Value(double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); }

// Samples at 100, 200, 400, ... Hz with these magnitudes and phases.
std::vector<measure::BodeSample> Samples(const std::vector<double>& db, const std::vector<double>& deg = {}) {
  std::vector<measure::BodeSample> samples;
  for (std::size_t i = 0; i < db.size(); ++i)
    samples.push_back(
        {100.0 * (1 << i), Value(db[i]), i < deg.size() ? Value(deg[i]) : std::optional<double>(0)});
  return samples;
}

measure::SweepPoint Point(int hz, double db, double deg, bool valid = true) {
  measure::SweepPoint p;
  p.frequencyHz = hz;
  p.blueV = 1;
  p.yellowV = std::pow(10, db / 20);
  p.ratioDb = db;
  p.phaseDeg = deg;
  p.valid = valid;
  p.fault = valid ? measure::PointFault::None : measure::PointFault::NoData;
  return p;
}

}  // namespace

class BodeTraceTest : public QObject {
  Q_OBJECT
 private slots:
  void minusThreeDbPoints_data() {
    QTest::addColumn<std::vector<double>>("db");
    QTest::addColumn<std::vector<double>>("expected");
    QTest::newRow("low-pass") << std::vector<double>{0, 0, -2, -4, -10}
                              << std::vector<double>{400 * std::sqrt(2.0)};
    // Relative to the passband, not to 0 dB.
    QTest::newRow("attenuated low-pass")
        << std::vector<double>{-20, -20, -22, -24, -30} << std::vector<double>{400 * std::sqrt(2.0)};
    QTest::newRow("high-pass") << std::vector<double>{-12, -6, -1, 0}
                               << std::vector<double>{200 * std::pow(2.0, 3.0 / 5)};
    QTest::newRow("notch, both sides")
        << std::vector<double>{0, -1, -10, -1, 0}
        << std::vector<double>{200 * std::pow(2.0, 2.0 / 9), 400 * std::pow(2.0, 7.0 / 9)};
    QTest::newRow("a sample on the level") << std::vector<double>{0, -3, -6} << std::vector<double>{200};
    QTest::newRow("flat") << std::vector<double>{-20, -20.05, -19.95} << std::vector<double>{};
    // The crossing lies across a sample without a number: not interpolated over it.
    QTest::newRow("not across a gap") << std::vector<double>{0, -2, kNone, -10, -12} << std::vector<double>{};
    QTest::newRow("after a gap") << std::vector<double>{0, kNone, -2, -4}
                                 << std::vector<double>{400 * std::sqrt(2.0)};
    QTest::newRow("nothing valid") << std::vector<double>{kNone, kNone} << std::vector<double>{};
  }
  void minusThreeDbPoints() {
    QFETCH(std::vector<double>, db);
    QFETCH(std::vector<double>, expected);
    const measure::Corners corners = measure::MinusThreeDbPoints(Samples(db));
    QCOMPARE(corners.frequenciesHz.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      QVERIFY2(std::fabs(corners.frequenciesHz[i] - expected[i]) < 1e-9,
               qPrintable(QString("%1 Hz, expected %2 Hz").arg(corners.frequenciesHz[i]).arg(expected[i])));
  }

  // The phase at a -3 dB point, between the same two samples: a first-order low-pass's -45°.
  void phaseAtMinusThreeDb() {
    const double fc = 565;
    std::vector<double> db, deg;
    for (int i = 0; i < 5; ++i) {
      const double f = 100.0 * (1 << i);
      db.push_back(-10 * std::log10(1 + f * f / (fc * fc)));
      deg.push_back(-std::atan(f / fc) * 180 / M_PI);
    }
    const measure::Corners corners = measure::MinusThreeDbPoints(Samples(db, deg));
    QCOMPARE(corners.frequenciesHz.size(), std::size_t(1));
    QCOMPARE(corners.phaseDeg.size(), std::size_t(1));
    // Between 400 and 800 Hz, at the same share of the way in dB and in degrees; an octave
    // apart the straight lines put it within 3 % and 1° of the filter's own.
    const double t = (db[0] - 3 - db[2]) / (db[3] - db[2]);  // 3 dB below the passband, 100 Hz
    QCOMPARE(corners.frequenciesHz[0], 400 * std::pow(2.0, t));
    QCOMPARE(*corners.phaseDeg[0], deg[2] + (deg[3] - deg[2]) * t);
    QVERIFY(std::fabs(corners.frequenciesHz[0] / fc - 1) < 0.03);
    QVERIFY(std::fabs(*corners.phaseDeg[0] + 45) < 1);
    // Past -180°: interpolated on the unwrapped phase, where the plot draws it.
    const measure::Corners past = measure::MinusThreeDbPoints(Samples({0, -6}, {-170, 170}));
    QCOMPARE(*past.phaseDeg[0], -180.0);
  }

  void unwrappedPhase_data() {
    QTest::addColumn<std::vector<double>>("deg");
    QTest::addColumn<std::vector<double>>("expected");
    QTest::newRow("past -180") << std::vector<double>{-90, -170, 170, 100}
                               << std::vector<double>{-90, -170, -190, -260};
    QTest::newRow("past +180") << std::vector<double>{90, 175, -175} << std::vector<double>{90, 175, 185};
    QTest::newRow("within a turn") << std::vector<double>{10, -10, 30} << std::vector<double>{10, -10, 30};
    // A gap stays one; the next phase follows the last one drawn.
    QTest::newRow("over a gap") << std::vector<double>{-150, kNone, 160}
                                << std::vector<double>{-150, kNone, -200};
  }
  void unwrappedPhase() {
    QFETCH(std::vector<double>, deg);
    QFETCH(std::vector<double>, expected);
    const std::vector<std::optional<double>> phase =
        measure::UnwrappedPhase(Samples(std::vector<double>(deg.size(), 0), deg));
    QCOMPARE(phase.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(phase[i].has_value(), !std::isnan(expected[i]));
      if (phase[i]) QCOMPARE(*phase[i], expected[i]);
    }
  }

  // Against a reference: at its own frequencies, between its points, not outside it and not
  // next to its gaps; an invalid point of the sweep stays a gap.
  void againstReference() {
    const std::vector<measure::SweepPoint> reference = {Point(100, -1, 170), Point(400, -3, -170),
                                                        Point(800, -4, -160, false), Point(1600, -5, -150)};
    const std::vector<measure::SweepPoint> sweep = {Point(50, -1, 0),      Point(100, -2, -170),
                                                    Point(200, -10, 175),  Point(400, -6, 0, false),
                                                    Point(1000, -20, -60), Point(1600, -25, -140)};
    const std::vector<measure::BodeSample> trace = measure::BodeTrace(sweep, reference);
    QCOMPARE(trace.size(), sweep.size());
    QVERIFY(!trace[0].db && !trace[0].deg && !trace[0].valid);  // below the reference
    QCOMPARE(*trace[1].db, -1.0);
    QCOMPARE(*trace[1].deg, 20.0);  // -170 - 170, wrapped
    // 200 Hz lies halfway between 100 and 400 Hz: -2 dB, and 180° (170 .. 190 unwrapped).
    QCOMPARE(*trace[2].db, -8.0);
    QCOMPARE(*trace[2].deg, -5.0);
    QVERIFY(!trace[3].db && !trace[3].deg && !trace[3].valid);  // the sweep's own invalid point
    QVERIFY(!trace[4].db && !trace[4].valid);                   // next to the reference's invalid point
    QVERIFY(trace[1].valid && trace[2].valid && trace[5].valid);
    QCOMPARE(*trace[5].db, -20.0);
    QCOMPARE(*trace[5].deg, 10.0);
    // The points as they are: an invalid point has no number, whatever it holds.
    const std::vector<measure::BodeSample> own = measure::BodeTrace(sweep);
    QCOMPARE(*own[2].db, -10.0);
    QVERIFY(!own[3].db && !own[3].deg && !own[3].valid);
    // A valid point without a ratio (no output the card resolves) stays valid, without a number.
    measure::SweepPoint silent = Point(800, 0, 0);
    silent.ratioDb.reset();
    silent.phaseDeg.reset();
    const measure::BodeSample unresolved = measure::BodeTrace({silent})[0];
    QVERIFY(unresolved.valid && !unresolved.db && !unresolved.deg);
  }

  void nearestPoint() {
    const std::vector<measure::SweepPoint> points = {Point(100, 0, 0), Point(1000, 0, 0), Point(10000, 0, 0)};
    QCOMPARE(measure::NearestPoint(points, 310), 0);  // below 316 Hz, the middle on the log axis
    QCOMPARE(measure::NearestPoint(points, 320), 1);
    QCOMPARE(measure::NearestPoint(points, 1e6), 2);
    QCOMPARE(measure::NearestPoint(points, 0), -1);
    QCOMPARE(measure::NearestPoint({}, 100), -1);
  }
};

QTEST_APPLESS_MAIN(BodeTraceTest)
#include "test_bode_trace.moc"
