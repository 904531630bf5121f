// The sweep without sound: its points, its refusals, a point's numbers from the samples,
// its faults, the steps of a run (never a stale point), and its CSV and text lines.
#include <QTest>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <numbers>

#include "measure/Channel.h"
#include "measure/Sweep.h"
#include "measure/SweepRun.h"

using measure::PointFault;
using measure::SweepBuffer;
using measure::SweepFault;
using measure::SweepRun;
using measure::SweepSettings;

namespace {

constexpr int kFrames = 11025;  // one capture buffer: 0.25 s at 44100 frames/s
constexpr double kRate = 44100;

// A sine in each channel: blue peak `peak` at `frequency`, yellow `gain` times it and
// `phaseDeg` ahead; before frame `changeAt` both carry `before` Hz instead.
struct Tone {
  double frequency = 1000, peak = 10000, gain = 1, phaseDeg = 0;
  int changeAt = 0;
  double before = 0;
};

struct Samples {
  std::vector<std::int32_t> values;
  SweepBuffer buffer;
};

Samples Buffer(const Tone& t) {
  Samples s;
  s.values.resize(2 * kFrames);
  for (int n = 0; n < kFrames; ++n) {
    const double f = n < t.changeAt ? t.before : t.frequency;
    const double w = 2 * std::numbers::pi * f * n / kRate;
    const double yellow = t.gain * t.peak * std::cos(w + t.phaseDeg * std::numbers::pi / 180);
    const double blue = t.peak * std::cos(w);
    // The card's 16 bits: what lies beyond them is clipped.
    const auto sample = [](double v) { return static_cast<std::int32_t>(std::clamp(std::lround(v), -32768L, 32767L)); };
    s.values[2 * n + measure::kYellowChannel.firstPosition] = sample(yellow);
    s.values[2 * n + measure::kBlueChannel.firstPosition] = sample(blue);
  }
  s.buffer.samples = s.values;
  s.buffer.frameRate = kRate;
  s.buffer.yellow.mvPerPeak = s.buffer.blue.mvPerPeak = 0.05;
  return s;
}

SweepBuffer NoData() {
  SweepBuffer b;
  b.live = false;
  return b;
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

  // A point's numbers: the components' volts under each row's scale and factor, their
  // ratio and yellow's phase against blue's.
  void point() {
    Samples s = Buffer({.frequency = 1000, .peak = 20000, .gain = 0.5, .phaseDeg = -45});
    s.buffer.yellow.factor = 2.0;
    s.buffer.calibrated = true;
    const measure::SweepLook look = measure::LookAt(s.buffer, 1000, 0);
    QVERIFY(look.carries);
    QCOMPARE(look.firstFrame, 0);
    const measure::SweepPoint p = measure::MakeSweepPoint(1000, {look}, PointFault::None, s.buffer);
    QVERIFY(p.valid);
    QCOMPARE(int(p.fault), int(PointFault::None));
    QVERIFY2(std::fabs(p.yellowV - 10000 * 0.05 * 2 / 1000) < 1e-5, qPrintable(QString::number(p.yellowV)));
    QVERIFY(std::fabs(p.blueV - 20000 * 0.05 / 1000) < 1e-5);
    QVERIFY(std::fabs(*p.ratioDb) < 1e-3);
    QVERIFY2(std::fabs(*p.phaseDeg + 45) < 0.01, qPrintable(QString::number(*p.phaseDeg)));
    QVERIFY(p.calibrated && !p.yellowOver && !p.blueOver);
  }

  // The faults a point can carry, and the wait before each (a buffer per row of the table).
  void faults_data() {
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("before");  // a buffer wholly at this frequency (0: the set one)
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("buffers");  // buffers until the point is made
    QTest::addColumn<int>("fault");
    QTest::newRow("good: at once") << 10000.0 << 0.0 << true << 1 << int(PointFault::None);
    QTest::newRow("clipped: at once") << 33000.0 << 0.0 << true << 1 << int(PointFault::YellowOverRange);
    QTest::newRow("blue below its floor") << 30.0 << 0.0 << true << SweepRun::kMaxWaitBuffers
                                          << int(PointFault::BlueBelowFloor);
    QTest::newRow("the previous frequency, 1 Hz off") << 10000.0 << 999.0 << true << SweepRun::kMaxWaitBuffers
                                          << int(PointFault::WrongFrequency);
    QTest::newRow("no data") << 10000.0 << 0.0 << false << SweepRun::kMaxWaitBuffers << int(PointFault::NoData);
  }
  void faults() {
    QFETCH(double, peak);
    QFETCH(double, before);
    QFETCH(bool, live);
    QFETCH(int, buffers);
    QFETCH(int, fault);
    SweepRun run({999, 1000, 2, 5000});
    run.Start();
    const SweepRun::Step first = run.OnBuffer(Buffer({.frequency = 999}).buffer);
    QVERIFY(first.point && first.next);
    QCOMPARE(first.next->frequencyHz, 1000);
    Samples s = Buffer({.frequency = before > 0 ? before : 1000, .peak = peak});
    s.buffer.live = live;
    for (int i = 1; i < buffers; ++i) QVERIFY2(!run.OnBuffer(s.buffer).point, qPrintable(QString::number(i)));
    const SweepRun::Step step = run.OnBuffer(s.buffer);
    QVERIFY(step.point && step.finished);
    QCOMPARE(int(step.point->fault), fault);
    QCOMPARE(step.point->valid, fault == int(PointFault::None));
    QCOMPARE(step.point->blueOver, peak > 32767);
  }

  // Never a stale point: a buffer of the previous frequency is not taken, however many come;
  // one that changes within it is measured on its tail, exactly; no data is never taken.
  void neverStale() {
    SweepRun run({500, 1000, 2, 5000});
    QCOMPARE(run.Start().frequencyHz, 500);
    QVERIFY(!run.OnBuffer(NoData()).point);
    QVERIFY(!run.OnBuffer(Buffer({.frequency = 500, .peak = 0}).buffer).point);  // silence first
    SweepRun::Step step = run.OnBuffer(Buffer({.frequency = 500}).buffer);
    QVERIFY(step.point && step.next);
    for (int i = 0; i < SweepRun::kMaxWaitBuffers - 2; ++i)
      QVERIFY(!run.OnBuffer(Buffer({.frequency = 500}).buffer).point);  // the loop still plays 500 Hz
    // The change comes 40 % into the buffer: the tail after it carries 1000 Hz.
    step = run.OnBuffer(Buffer({.frequency = 1000, .gain = 0.25, .phaseDeg = 30, .changeAt = 4400, .before = 500}).buffer);
    QVERIFY(step.point && step.finished);
    QVERIFY(step.point->valid);
    QVERIFY2(std::fabs(*step.point->ratioDb - 20 * std::log10(0.25)) < 0.01, qPrintable(QString::number(*step.point->ratioDb)));
    QVERIFY(std::fabs(*step.point->phaseDeg - 30) < 0.1);
  }
  // With averaging, a point is the mean of so many buffers.
  void averaging() {
    SweepRun run({500, 1000, 2, 5000, 3});
    run.Start();
    QVERIFY(!run.OnBuffer(Buffer({.frequency = 500, .peak = 10000}).buffer).point);
    QVERIFY(!run.OnBuffer(Buffer({.frequency = 500, .peak = 20000}).buffer).point);
    const SweepRun::Step step = run.OnBuffer(Buffer({.frequency = 500, .peak = 30000}).buffer);
    QVERIFY(step.point);
    QVERIFY(std::fabs(step.point->blueV - 20000 * 0.05 / 1000) < 1e-5);
  }
  void stopEndsAtOnce() {
    SweepRun run({100, 1000, 2, 5000});
    run.Start();
    run.Stop();
    QVERIFY(!run.Running());
    QVERIFY(!run.OnBuffer(Buffer({.frequency = 100}).buffer).point);
  }

  // The CSV line, under a locale whose decimal separator is a comma; the ratio recomputed
  // from its voltages agrees with its ratio_dB to 0.01 dB down to tiny voltages.
  void csvLine_data() {
    QTest::addColumn<double>("yellow");
    QTest::addColumn<double>("blue");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("line");
    QTest::newRow("-3 dB") << 0.0236004 << 0.033376 << true << "1000,0.0236004,0.0333760,-3.010,-45.00,1,0,0,0\n";
    QTest::newRow("-100 dB") << 0.33376e-5 << 0.33376 << true << "1000,0.00000333760,0.333760,-100.000,-45.00,1,0,0,0\n";
    QTest::newRow("no ratio of a zero") << 0.0 << 0.5 << false << "1000,0.000000,0.500000,,,0,0,0,0\n";
  }
  void csvLine() {
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(bool, valid);
    QFETCH(QString, line);
    std::setlocale(LC_ALL, "cs_CZ.UTF-8");
    measure::SweepPoint p;
    p.frequencyHz = 1000;
    p.yellowV = yellow;
    p.blueV = blue;
    p.valid = valid;
    if (yellow > 0) {
      p.ratioDb = 20 * std::log10(yellow / blue);
      p.phaseDeg = -45;
    }
    const QString written = QString::fromStdString(measure::SweepCsvLine(p));
    std::setlocale(LC_ALL, "C");
    QCOMPARE(written, line);
    const QStringList f = written.trimmed().split(',');
    if (yellow > 0)
      QVERIFY(std::fabs(20 * std::log10(f[1].toDouble() / f[2].toDouble()) - f[3].toDouble()) < 0.01);
    QCOMPARE(QString::fromStdString(measure::SweepCsvHeader()),
             "frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,blue_over_range,calibrated\n");
  }
  // The text line says the same numbers, and why a point is not valid.
  void textLine() {
    measure::SweepPoint p;
    p.frequencyHz = 50;
    p.yellowV = 0.0236004;
    p.blueV = 0.033376;
    p.ratioDb = -3.0103;
    p.phaseDeg = -45;
    p.valid = true;
    QCOMPARE(QString::fromStdString(measure::SweepTextLine(p)),
             "   50 Hz  žlutý 0.0236004 V  modrý 0.0333760 V  -3.010 dB  -45.00°  platný  nekalibrováno\n");
    p.valid = false;
    p.fault = PointFault::WrongFrequency;
    p.phaseDeg.reset();
    QVERIFY(QString::fromStdString(measure::SweepTextLine(p)).contains("dB  --°  neplatný: jiný kmitočet  "));
  }
};

QTEST_APPLESS_MAIN(SweepTest)
#include "test_sweep.moc"
