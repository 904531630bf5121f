// One instrument, several views: for the same delivered capture buffers under each set of
// stored factors, the window's readouts, the line the window's log writes and the line a
// measuring run without a window (the instrument alone, as `kavolt --measure --generate
// 3000,50` runs it) prints agree in every field. A source factor taken from a typed
// multimeter value reads that value back in every view.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "audioio/InProcessDevice.h"
#include "instrument/CalibrationStore.h"
#include "instrument/Instrument.h"
#include "instrument/LogLine.h"
#include "tests/TestMain.h"
#include "ui/CalibrationDialog.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using audioio::Direction;
using audioio::InProcessDevice;
using instrument::Row;

namespace {

const QString kSource = "alsa_input.usb-Card analog", kSink = "alsa_output.usb-Card analog";

// Two capture buffers with different sines on the two channels.
std::vector<std::int16_t> Buffer(int n) {
  std::vector<std::int16_t> b(22050);
  for (int i = 0; i < 22050; i += 2) {
    b[i] = static_cast<std::int16_t>(std::lround((8000 + 900 * n) * std::sin(i * 0.0071)));
    b[i + 1] = static_cast<std::int16_t>(std::lround((5000 + 700 * n) * std::sin(i * 0.0093)));
  }
  return b;
}
constexpr int kBuffers = 2;

void Deliver(int n) {
  InProcessDevice::Capturing()->Capture(Buffer(n));
  QCoreApplication::processEvents();
}

// The fields of a line without its time stamp.
QStringList Fields(const std::string& line) {
  QStringList fields = QString::fromStdString(line).trimmed().split(',');
  fields.removeFirst();
  return fields;
}

QString LastLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).trimmed().split('\n');
  return lines.last();
}

// The number in a readout ("47.2 mV", "0.04 V").
double Number(const QString& caption) { return caption.section(' ', 0, 0).toDouble(); }

struct Views {
  QString yellow, blue, source;  // the window's readouts
  bool saysCalibrated = false;   // the window's caption
  QStringList logFields;         // the window's log line
};

// The window on the delivered buffers, with its log.
Views Window(const QString& logPath) {
  Views v;
  TForm1 form;
  form.Engine->OpenLog(logPath.toStdString());
  for (int n = 0; n < kBuffers; ++n) {
    Deliver(n);
    bool done = false;
    form.MyIdleEvent(nullptr, done);
  }
  v.yellow = form.Panel3->Caption();
  v.blue = form.Panel2->Caption();
  v.source = form.Panel10->Caption();
  v.saysCalibrated = form.Caption().endsWith("kalibrováno");
  v.logFields = LastLine(logPath).split(',').mid(1);
  return v;
}

// The instrument alone, as the measuring run without a window sets it up.
instrument::Reading Measure() {
  instrument::Instrument engine;
  engine.SetGenerating(true);
  engine.SetGenerator(3000, 50);
  engine.Out().Start();
  engine.In().Start();
  engine.ReloadCalibration();
  instrument::Reading last;
  QObject::connect(&engine, &instrument::Instrument::Measured,
                   [&](const instrument::Reading& r) { last = r; });
  for (int n = 0; n < kBuffers; ++n) Deliver(n);
  return last;
}

}  // namespace

class ViewsAgreeTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
    InProcessDevice::Install();
    InProcessDevice::SetDeviceName(Direction::Capture, kSource.toStdString());
    InProcessDevice::SetDeviceName(Direction::Playback, kSink.toStdString());
  }
  void init() { instrument::CalibrationSettings().clear(); }

  void everyViewShowsTheSameReading_data() {
    QTest::addColumn<double>("yellow");  // 0: none stored
    QTest::addColumn<double>("blue");
    QTest::addColumn<double>("source");
    QTest::newRow("none") << 0.0 << 0.0 << 0.0;
    QTest::newRow("1.0 for each row") << 1.0 << 1.0 << 1.0;
    QTest::newRow("yellow") << 1.37 << 0.0 << 0.0;
    QTest::newRow("blue") << 0.0 << 0.81 << 0.0;
    QTest::newRow("source") << 0.0 << 0.0 << 1.1438;
    QTest::newRow("all three") << 1.37 << 0.81 << 1.1438;
  }
  void everyViewShowsTheSameReading() {
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(double, source);
    if (yellow) instrument::StoreFactor(Row::Yellow, kSource, yellow);
    if (blue) instrument::StoreFactor(Row::Blue, kSource, blue);
    if (source) instrument::StoreFactor(Row::Source, kSink, source);
    const QString logPath = dir_.filePath(QString("%1.csv").arg(QTest::currentDataTag()));
    const Views window = Window(logPath);
    const instrument::Reading measured = Measure();
    QVERIFY(measured.live);

    // --measure's CSV line is the window's log line, field by field.
    QCOMPARE(Fields(instrument::CsvLine(measured.time, measured)), window.logFields);
    // --measure --text shows the window's readouts.
    const QString text = QString::fromStdString(instrument::TextLine(measured.time, measured));
    QVERIFY2(text.contains("  žlutý " + window.yellow + "  modrý " + window.blue + "  zdroj " +
                           window.source + "  50 Hz"),
             qPrintable(text + " / " + window.yellow + " " + window.blue + " " + window.source));
    // The log's numbers carry one decimal more than the readouts and round to them.
    const QStringList& f = window.logFields;  // yellow_mV, blue_V, source_V, frequency_Hz, ...
    QVERIFY(std::fabs(f[0].toDouble() - Number(window.yellow)) <= 0.05 + 1e-9);
    QVERIFY(std::fabs(f[1].toDouble() - Number(window.blue)) <= 0.005 + 1e-9);
    QVERIFY(std::fabs(f[2].toDouble() - Number(window.source)) <= 0.005 + 1e-9);
    QCOMPARE(f[3], QString("50"));
    const bool anyFactor = yellow || blue || source;
    QCOMPARE(f.last(), QString(anyFactor ? "1" : "0"));
    QCOMPARE(window.saysCalibrated, anyFactor);
    QCOMPARE(text.endsWith("  kalibrováno\n"), anyFactor);
  }

  // The user types what a multimeter shows on the output (0,2 V): the source factor taken
  // from it makes every view show 0.20 V.
  void typedSourceVoltageReadsBack() {
    const QString logPath = dir_.filePath("typed.csv");
    {
      TForm1 form;
      form.Engine->OpenLog(logPath.toStdString());
      ui::CalibrationDialog* dialog = ui::OpenCalibrationDialog(&form, *form.Engine);
      dialog->rows[Row::Source].trueVolts->setText("0,2");
      dialog->rows[Row::Source].calibrate->click();
      QVERIFY2(dialog->message->text().startsWith("Zdroj kalibrován"), qPrintable(dialog->message->text()));
      Deliver(0);
      bool done = false;
      form.MyIdleEvent(nullptr, done);
      QCOMPARE(form.Panel10->Caption(), QString("0.20 V"));
      QCOMPARE(form.Panel6->Caption(), QString("0.20 V"));
      QVERIFY(std::fabs(form.SourceValue - 200) < 1e-9);
      dialog->QDialog::close();
    }
    QCOMPARE(LastLine(logPath).section(',', 3, 3), QString("0.200"));
    const instrument::Reading measured = Measure();
    QCOMPARE(measured.rows[Row::Source].text, std::string("0.20 V"));
    QVERIFY(QString::fromStdString(instrument::TextLine(measured.time, measured)).contains("zdroj 0.20 V"));
  }
};

KAVOLT_TEST_MAIN(ViewsAgreeTest)
#include "test_views_agree.moc"
