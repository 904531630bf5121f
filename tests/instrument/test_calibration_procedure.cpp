// The calibration procedure with the in-process device and a settings file of the test's
// own: a factor inside the plausible span is stored at once; one outside it is found,
// said with the reading and the voltage given, and stored only once confirmed.
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "instrument/Calibration.h"
#include "instrument/CalibrationStore.h"
#include "instrument/Instrument.h"

using audioio::Direction;
using audioio::InProcessDevice;
using instrument::Calibration;
using instrument::Row;

namespace {

const QString kSource = "card_in", kSink = "card_out";

// One capture buffer with the same sine on both channels.
void Capture(int amplitude) {
  std::vector<std::int16_t> buffer(22050);
  for (std::size_t i = 0; i < buffer.size(); ++i)
    buffer[i] =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(static_cast<double>(i / 2) * 0.0142)));
  InProcessDevice::Capturing()->Capture(buffer);
  QCoreApplication::processEvents();
}

std::optional<double> Stored(Row row) {
  if (!instrument::WaitForCalibrationSaves(instrument::kLongestSaveMs)) return -1.0;
  return instrument::LoadCalibration(kSource, kSink)[row];
}

// The instrument playing and measuring, with the procedure's outcomes collected.
struct Bench {
  instrument::Instrument engine;
  Calibration calibration{engine};
  std::vector<Calibration::Outcome> outcomes;
  Bench() {
    QObject::connect(&calibration, &Calibration::Finished,
                     [this](const Calibration::Outcome& o) { outcomes.push_back(o); });
    engine.SetGenerating(true);
    engine.SetGenerator(3000, 50);
    engine.Out().Start();
    engine.In().Start();
    engine.ReloadCalibration();
    Capture(10000);
  }
  // The reading before any factor that a calibration of `row` is taken against (mV).
  double Reading(Row row) const {
    return instrument::Entry(row).channel
               ? engine.Current().rows[row].rawMv
               : instrument::SourceReading(engine.Amplitude(), std::nullopt).meterMv;
  }
  void Calibrate(Row row, double volts) {
    calibration.Start(row, volts);
    for (int i = 0; i < Calibration::kBuffersTaken && calibration.Measuring(); ++i) Capture(10000);
  }
};

}  // namespace

class CalibrationProcedureTest : public QObject {
  Q_OBJECT
  QTemporaryDir config_;

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    InProcessDevice::Install();
    InProcessDevice::SetDeviceName(Direction::Capture, kSource.toStdString());
    InProcessDevice::SetDeviceName(Direction::Playback, kSink.toStdString());
  }
  void init() {
    QVERIFY(instrument::WaitForCalibrationSaves(instrument::kLongestSaveMs));
    instrument::CalibrationSettings().clear();
  }

  // The factor is the voltage given over the reading: `ratio`.
  void plausibleOrAsked_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("plausible");
    const int y = int(Row::Yellow), b = int(Row::Blue), s = int(Row::Source);
    QTest::newRow("yellow 1") << y << 1.0 << true;
    QTest::newRow("yellow just inside the top") << y << 4.99 << true;
    QTest::newRow("yellow just above") << y << 5.05 << false;
    QTest::newRow("blue just inside the bottom") << b << 0.201 << true;
    QTest::newRow("blue just below") << b << 0.199 << false;
    QTest::newRow("blue 5 V for 0.29 V") << b << 5 / 0.29 << false;
    QTest::newRow("source 2") << s << 2.0 << true;
    QTest::newRow("source 0.1") << s << 0.1 << false;
  }
  void plausibleOrAsked() {
    QFETCH(int, row);
    QFETCH(double, ratio);
    QFETCH(bool, plausible);
    const auto id = static_cast<Row>(row);
    Bench bench;
    const double readingVolts = bench.Reading(id) / 1000, typed = ratio * readingVolts;
    bench.Calibrate(id, typed);
    QCOMPARE(bench.outcomes.size(), std::size_t{1});
    const Calibration::Outcome first = bench.outcomes[0];
    QCOMPARE(first.refusal, measure::Refusal::None);
    QCOMPARE(first.unconfirmed, !plausible);
    QCOMPARE(first.Calibrated(), plausible);
    QCOMPARE(first.trueVolts, typed);
    QVERIFY(std::fabs(first.readingVolts - readingVolts) < 1e-9 * readingVolts);
    QVERIFY(std::fabs(first.factor - ratio) < 1e-9 * ratio);
    QCOMPARE(first.device, id == Row::Source ? kSink : kSource);
    QCOMPARE(bench.calibration.Unconfirmed(), !plausible);
    if (plausible) {
      QCOMPARE(Stored(id), first.factor);
      QCOMPARE(bench.engine.FactorsInUse()[id], first.factor);
      return;
    }
    // Nothing stored nor used until it is confirmed.
    QCOMPARE(Stored(id), std::nullopt);
    QCOMPARE(bench.engine.FactorsInUse()[id], std::nullopt);
    bench.calibration.Confirm();
    QCOMPARE(bench.outcomes.size(), std::size_t{2});
    QVERIFY(bench.outcomes[1].Calibrated());
    QCOMPARE(bench.outcomes[1].factor, first.factor);
    QVERIFY(!bench.calibration.Unconfirmed());
    QCOMPARE(Stored(id), first.factor);
    QCOMPARE(bench.engine.FactorsInUse()[id], first.factor);
  }

  // A factor waiting for its confirmation is dropped by the next calibration or by
  // Discard: a late Confirm stores nothing and says nothing.
  void waitingFactorDropped_data() {
    QTest::addColumn<bool>("byStart");
    QTest::newRow("a new calibration") << true;
    QTest::newRow("discarded") << false;
  }
  void waitingFactorDropped() {
    QFETCH(bool, byStart);
    Bench bench;
    bench.Calibrate(Row::Yellow, 10 * bench.Reading(Row::Yellow) / 1000);
    QVERIFY(bench.calibration.Unconfirmed());
    if (byStart)
      bench.calibration.Start(Row::Yellow, bench.Reading(Row::Yellow) / 1000);
    else
      bench.calibration.Discard();
    QVERIFY(!bench.calibration.Unconfirmed());
    bench.calibration.Confirm();
    QCOMPARE(bench.outcomes.size(), std::size_t{1});
    QCOMPARE(Stored(Row::Yellow), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(CalibrationProcedureTest)
#include "test_calibration_procedure.moc"
