// The sweep and trend windows over a feed whose buffers the test hands in: the sweep's
// settings refused by name, a sweep's points in the plot, the cursor and the CSV, the
// slider's setting given back; the trend's gap on a no-data span, its statistics over a
// known sequence, Hold and Reset. With KAVOLT_SHOTS set to a folder both plots are saved.
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "audioio/InProcessDevice.h"
#include "generator/Sine.h"
#include "instrument/Rows.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/SweepWindow.h"
#include "ui/ToolWindows.h"
#include "ui/TrendWindow.h"

namespace {

// A reading of the input rows as the instrument makes it (no data: zero, not live).
instrument::Reading Reading(double yellowMv, double blueMv, bool live = true, bool yellowOver = false) {
  instrument::Reading r;
  r.live = live;
  r.rows[instrument::Row::Yellow] =
      instrument::InputReading(instrument::Row::Yellow, live ? yellowMv : 0, {}, yellowOver);
  r.rows[instrument::Row::Blue] =
      instrument::InputReading(instrument::Row::Blue, live ? blueMv : 0, {}, false);
  return r;
}

// Hands in what the test says, as readings and as the samples of sines of those levels at
// the frequency held; records what the tools do with the generator.
class ScriptedFeed : public tools::Feed {
 public:
  int SliderAmplitude() const override { return 4000; }
  void SetGenerator(int amplitude, int frequencyHz) override {
    held = true;
    this->amplitude = amplitude;
    frequency = frequencyHz;
    ++settings;
  }
  void RestoreGenerator() override { held = false; }
  tools::Capture LastCapture() const override { return {samples, 44100, {}}; }
  void Send(double yellowMv, double blueMv, bool live = true, bool yellowOver = false) {
    // Uncalibrated, the sweep reads both channels on the yellow row's scale.
    const double mvPerPeak = measure::MillivoltsPerPeak(measure::kYellowChannel, instrument::kYellowGain);
    samples.assign(2 * 11025, 0);
    for (int n = 0; n < 11025; ++n) {
      const double c = std::cos(2 * M_PI * std::max(frequency, 20) * n / 44100);
      samples[2 * n + measure::kYellowChannel.firstPosition] = std::lround(yellowMv / mvPerPeak * c);
      samples[2 * n + measure::kBlueChannel.firstPosition] = std::lround(blueMv / mvPerPeak * c);
    }
    emit Buffer(Reading(yellowMv, blueMv, live, yellowOver));
  }
  std::vector<std::int32_t> samples;
  bool held = false;
  int amplitude = 0, frequency = 0, settings = 0;
};

// The lines of the window's CSV export; none when it could not be saved.
template <typename Window>
QStringList SavedCsv(const Window& window, const QString& path) {
  QFile csv(path);
  if (!window.SaveCsv(path) || !csv.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
}

void SaveShot(QWidget& window, const QString& name) {
  const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
  if (shots.isEmpty()) return;
  window.show();
  QCoreApplication::processEvents();
  QVERIFY(window.grab().save(shots + "/" + name));
}

}  // namespace

class ToolWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { audioio::InProcessDevice::Install(); }

  // "návod" gains the two windows after "kalibrace…"; a sweep from the window's menu
  // plays its setting in the source row and gives the sliders' back when stopped.
  void openedFromTheMenu() {
    TForm1 form;
    QStringList captions;
    for (const auto& item : form.nvod1->Items()) captions << item->Caption();
    QCOMPARE(captions.mid(captions.size() - 3),
             QStringList({"kalibrace…", "frekvenční charakteristika…", "průběh měření…"}));
    form.prbhmen1->Click();
    QVERIFY(form.findChild<ui::TrendWindow*>());
    form.frekvenncharakteristika1->Click();
    auto* sweep = form.findChild<ui::SweepWindow*>();
    QVERIFY(sweep);
    QCOMPARE(sweep->amplitude->text(), QString::number(form.TrackBar1->Position()));
    sweep->from->setText("1000");
    sweep->to->setText("2000");
    sweep->amplitude->setText("6000");
    sweep->start->click();
    QCOMPARE(form.Engine->Frequency(), 1000);
    QCOMPARE(form.Engine->Amplitude(), 6000);
    QCOMPARE(form.Panel10->Caption(), QString::fromStdString(generator::AmplitudeText(6000)));
    QCOMPARE(form.Panel5->Caption(), QString("1000 Hz"));
    sweep->stop->click();
    QVERIFY(!form.Engine->Held());
    QCOMPARE(form.Engine->Frequency(), form.TrackBar2->Position());
    QCOMPARE(form.Engine->Amplitude(), form.TrackBar1->Position());
    QCOMPARE(form.Panel5->Caption(), QString("%1 Hz").arg(form.TrackBar2->Position()));
    QCOMPARE(form.Panel10->Caption(),
             QString::fromStdString(generator::AmplitudeText(form.TrackBar1->Position())));
  }

  void sweepRefusesBadSettings_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("amplitude");
    QTest::addColumn<QString>("message");
    QTest::newRow("from below the band") << "19"
                                         << "10000"
                                         << "20"
                                         << "3000"
                                         << "Počáteční kmitočet 19 Hz je mimo 20 až 10000 Hz.";
    QTest::newRow("to above the band") << "20"
                                       << "12000"
                                       << "20"
                                       << "3000"
                                       << "Koncový kmitočet 12000 Hz je mimo 20 až 10000 Hz.";
    QTest::newRow("downwards") << "1000"
                               << "100"
                               << "20"
                               << "3000"
                               << "Počáteční kmitočet 1000 Hz není nižší než koncový 100 Hz.";
    QTest::newRow("one point") << "20"
                               << "10000"
                               << "1"
                               << "3000"
                               << "Počet bodů 1 je mimo 2 až 200.";
    QTest::newRow("too many points") << "20"
                                     << "10000"
                                     << "500"
                                     << "3000"
                                     << "Počet bodů 500 je mimo 2 až 200.";
    QTest::newRow("no amplitude") << "20"
                                  << "10000"
                                  << "20"
                                  << "0"
                                  << "Amplituda 0 je mimo 1 až 32767.";
    QTest::newRow("a decimal comma") << "20"
                                     << "10000"
                                     << "20"
                                     << "3000,5"
                                     << "Amplituda „3000,5“ není celé číslo.";
    QTest::newRow("empty") << ""
                           << "10000"
                           << "20"
                           << "3000"
                           << "Počáteční kmitočet „“ není celé číslo.";
  }
  void sweepRefusesBadSettings() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    QCOMPARE(window.amplitude->text(), QString("4000"));  // the slider's amplitude
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, points);
    QFETCH(QString, amplitude);
    window.from->setText(from);
    window.to->setText(to);
    window.points->setText(points);
    window.amplitude->setText(amplitude);
    window.start->click();
    QTEST(window.status->text(), "message");
    QCOMPARE(feed.settings, 0);  // nothing was played
    QVERIFY(window.start->isEnabled());
  }

  // Three points, the second read over range: plot, cursor, CSV, progress, and the
  // slider's setting given back at the end.
  void sweepPlotsItsPoints() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.from->setText("100");
    window.to->setText("10000");
    window.points->setText("3");
    window.amplitude->setText("5000");
    window.start->click();
    QVERIFY(feed.held);
    QCOMPARE(feed.frequency, 100);
    QCOMPARE(feed.amplitude, 5000);
    QCOMPARE(window.status->text(), QString("bod 1 z 3: 100 Hz"));
    QVERIFY(!window.start->isEnabled() && window.stop->isEnabled());
    const double yellow[] = {100, 70, 10};
    for (double y : yellow) feed.Send(y, 100, true, y == 70);  // each buffer carries its point
    QVERIFY(!feed.held);
    QCOMPARE(window.Points().size(), std::size_t(3));
    QCOMPARE(window.status->text(), QString("hotovo: 3 bodů"));
    QVERIFY(window.start->isEnabled());
    // The cursor near 900 Hz shows the 1000 Hz point.
    QVERIFY(window.CursorText(900).startsWith("1000 Hz: žlutý "));
    QVERIFY(window.CursorText(900).contains(" dB"));
    QTemporaryDir dir;
    const QStringList lines = SavedCsv(window, dir.filePath("s.csv"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0],
             QString("frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,blue_over_range,"
                     "calibrated"));
    QVERIFY2(lines[1].startsWith("100,") && lines[1].endsWith(",1,0,0,0"), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("1000,") && lines[2].endsWith(",0,1,0,0"), qPrintable(lines[2]));
    QVERIFY(lines[3].startsWith("10000,"));
    QVERIFY(window.CursorText(1000).endsWith(", žlutý přebuzen"));
    // The over-range point is marked in the plot, at the point itself.
    int marks = 0;
    for (QAbstractSeries* series : window.view->chart()->series())
      if (series->name() == "žlutý přebuzen") {
        const auto* scatter = static_cast<QScatterSeries*>(series);
        marks += scatter->count();
        QCOMPARE(scatter->at(0), QPointF(1000, window.Points()[1].yellowV * 1000));
      }
    QCOMPARE(marks, 1);
    QVERIFY(window.SavePng(dir.filePath("s.png")));
    SaveShot(window, "sweep-window.png");
  }

  void sweepStopGivesTheSliderBack() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.points->setText("5");
    window.start->click();
    QVERIFY(feed.held);
    feed.Send(10, 10, false);  // no data: nothing measured yet
    window.stop->click();
    QVERIFY(!feed.held);
    QCOMPARE(window.status->text(), QString("zastaveno po 0 bodech"));
    feed.Send(10, 10);
    feed.Send(10, 10);
    QVERIFY(window.Points().empty());
  }

  // A no-data span splits the line in two; nothing is drawn at zero.
  void trendGapOnNoData() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    long long t = 0;
    for (int i = 0; i < 8; ++i) window.Add(Reading(50, 400), t += 250);
    for (int i = 0; i < 4; ++i) window.Add(Reading(0, 0, false), t += 250);
    for (int i = 0; i < 8; ++i) window.Add(Reading(60, 420), t += 250);
    t += 5000;  // and nothing at all for 5 s
    for (int i = 0; i < 8; ++i) window.Add(Reading(55, 410), t += 250);
    window.Redraw(t);
    const auto yellow = window.Lines(instrument::Row::Yellow);
    QCOMPARE(yellow.size(), std::size_t(3));
    for (QLineSeries* line : yellow) {
      QCOMPARE(line->count(), 8);
      for (const QPointF& p : line->points()) QVERIFY(p.y() > 0);
    }
    QCOMPARE(window.Lines(instrument::Row::Blue).size(), std::size_t(3));
    SaveShot(window, "trend-window.png");
  }

  // Min, max and mean of the shown span over a known sequence; no-data buffers count in none.
  void trendStatistics() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    const double yellow[] = {10, 20, 30, 40};
    long long t = 0;
    for (double y : yellow) window.Add(Reading(y, y * 100), t += 250);
    window.Add(Reading(0, 0, false), t += 250);
    window.Redraw(t);
    QCOMPARE(window.yellowStats->text(),
             QString("žlutý: min 10.00 mV, max 40.00 mV, průměr 25.00 mV (4 bloků)"));
    QCOMPARE(window.blueStats->text(), QString("modrý: min 1.000 V, max 4.000 V, průměr 2.500 V (4 bloků)"));
    // The 1-minute span leaves out what came earlier.
    window.Add(Reading(100, 100), t += 70000);
    window.span->setCurrentIndex(0);
    window.Redraw(t);
    QCOMPARE(window.yellowStats->text(),
             QString("žlutý: min 100.00 mV, max 100.00 mV, průměr 100.00 mV (1 bloků)"));
    window.reset->click();
    QVERIFY(window.Store().Empty());
    QCOMPARE(window.yellowStats->text(), QString("žlutý: bez údajů"));
  }

  // An hour of buffers is drawn in at most kMaxDrawn points per row, its one peak kept.
  void trendHourKeepsPeaks() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    window.span->setCurrentIndex(3);
    window.hold->setChecked(true);  // the store fills; the plot is drawn once below
    long long t = 0;
    for (int i = 0; i < 14400; ++i) window.Add(Reading(i == 7000 ? 900 : 50, 400), t += 250);
    window.Redraw(t);
    const auto lines = window.Lines(instrument::Row::Yellow);
    QCOMPARE(lines.size(), std::size_t(1));
    QVERIFY(lines[0]->count() <= int(ui::TrendWindow::kMaxDrawn));
    double peak = 0;
    for (const QPointF& p : lines[0]->points()) peak = std::max(peak, p.y());
    QCOMPARE(peak, 900.0);
  }

  // Hold freezes the picture; the store goes on filling and shows it after release.
  void trendHold() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    window.Add(Reading(10, 100), 250);
    window.hold->click();
    window.Add(Reading(90, 100), 500);
    QVERIFY(window.yellowStats->text().contains("max 10.00 mV"));
    window.Redraw(500);  // what releasing does, at the window's clock
    QVERIFY(window.yellowStats->text().contains("max 90.00 mV"));
    QTemporaryDir dir;
    const QStringList lines = SavedCsv(window, dir.filePath("t.csv"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("time,yellow_mV,blue_V"));
  }
};

KAVOLT_TEST_MAIN(ToolWindowsTest)
#include "test_tool_windows.moc"
