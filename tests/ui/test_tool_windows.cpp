// The sweep and trend windows over a feed whose buffers the test hands in: the sweep's
// settings refused by name, a sweep's points in the plot, the cursor and the CSV, the
// slider's setting given back; the trend's gap on a no-data span, its statistics over a
// known sequence, Hold and Reset. With KAVOLT_SHOTS set to a folder both plots are saved.
#include <QAbstractButton>
#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <complex>

#include "audioio/InProcessDevice.h"
#include "generator/HeldSignal.h"
#include "generator/Sine.h"
#include "instrument/LogLine.h"
#include "instrument/Reading.h"
#include "instrument/Rows.h"
#include "tests/TestMain.h"
#include "tools/Sweeper.h"
#include "ui/ChartsModule.h"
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
  r.captureDevice = "test_capture";
  r.playbackDevice = "test_playback";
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
  void HoldSignal(int amplitude, int frequencyHz, std::unique_ptr<const generator::HeldSignal>) override {
    SetGenerator(amplitude, frequencyHz);
  }
  void RestoreGenerator() override { held = false; }
  void WantLive(bool) override {}
  tools::Capture LastCapture() const override { return {samples, 44100, {}}; }
  void Send(double yellowMv, double blueMv, bool live = true, bool yellowOver = false) {
    // Uncalibrated, the sweep reads both channels on the yellow row's scale.
    const double mvPerPeak = measure::MillivoltsPerPeak(measure::kYellowChannel, instrument::kYellowGain);
    samples.assign(2 * 11025, 0);
    for (int n = 0; n < 11025; ++n) {
      const double c = std::cos(2 * M_PI * std::max(frequency, 20) * n / 44100);
      // Over range: the card clips a sine beyond its full scale.
      const double yellow = yellowOver ? std::clamp(40000 * c, -32768.0, 32767.0) : yellowMv / mvPerPeak * c;
      samples[2 * n + measure::kYellowChannel.firstPosition] = std::lround(yellow);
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

// A point as the sweep gives it: 1 V in, the ratio and phase given; not valid with a fault.
measure::SweepPoint Point(int hz, double db, double deg,
                          measure::PointFault fault = measure::PointFault::None) {
  measure::SweepPoint p;
  p.frequencyHz = hz;
  p.blueV = 1;
  p.yellowV = std::pow(10, db / 20);
  p.valid = fault == measure::PointFault::None;
  p.fault = fault;
  p.ratioDb = db;
  p.phaseDeg = deg;
  return p;
}

measure::SweepSettings Span(int fromHz, int toHz, int points) {
  measure::SweepSettings s;
  s.fromHz = fromHz;
  s.toHz = toHz;
  s.points = points;
  return s;
}

// A third-order Butterworth low-pass at 800 Hz seen through a card whose own response
// falls by 1.5 dB at 10 kHz and whose right channel is sampled a quarter frame late (-20°
// at 10 kHz), at 30 points 20 Hz .. 10 kHz; the 211 Hz point (index 11) came without
// data. With `circuit` false: the card alone, as a straight wire measures it.
std::vector<measure::SweepPoint> LowPassThroughCard(bool circuit) {
  std::vector<measure::SweepPoint> points;
  for (int frequency : measure::SweepFrequencies(Span(20, 10000, 30))) {
    const std::complex<double> s(0, frequency / 800.0);
    std::complex<double> h = std::polar(std::pow(10, -1.5 / 20 * std::pow(frequency / 1e4, 2)),
                                        -2 * M_PI * frequency * 0.25 / 44100);
    if (circuit) h /= (s + 1.0) * (s * s + s + 1.0);
    const bool lost = circuit && points.size() == 11;
    points.push_back(Point(frequency, 20 * std::log10(std::abs(h)), std::arg(h) * 180 / M_PI,
                           lost ? measure::PointFault::NoData : measure::PointFault::None));
  }
  return points;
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

  // "návod" gains the windows and the talking meter after "kalibrace…"; a sweep from the window's menu
  // plays its setting in the source row and gives the sliders' back when stopped.
  void openedFromTheMenu() {
    TForm1 form;
    QStringList captions;
    for (const auto& item : form.nvod1->Items()) captions << item->Caption();
    QCOMPARE(captions.mid(captions.size() - 7),
             QStringList({"kalibrace…", "frekvenční charakteristika…", "průběh měření…", "hlasový výstup",
                          "osciloskop…", "generátor…", "spektrum…"}));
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
    QCOMPARE(form.Panel10->Caption(),
             QString::fromStdString(instrument::SourceReading(6000, std::nullopt).text));
    QCOMPARE(form.Panel5->Caption(), QString("1000 Hz"));
    sweep->stop->click();
    QVERIFY(!form.Engine->Held());
    QCOMPARE(form.Engine->Frequency(), form.TrackBar2->Position());
    QCOMPARE(form.Engine->Amplitude(), form.TrackBar1->Position());
    QCOMPARE(form.Panel5->Caption(), QString("%1 Hz").arg(form.TrackBar2->Position()));
    QCOMPARE(
        form.Panel10->Caption(),
        QString::fromStdString(instrument::SourceReading(form.TrackBar1->Position(), std::nullopt).text));
  }

  // Each tool window's Alt letters lead to one control each: a letter given twice reaches
  // the first only, and the second control is out of the keyboard's reach by it.
  void accessKeysAreDistinct() {
    QString why;
    const ui::ChartsModule* module = ui::Charts(why);
    QVERIFY2(module, qPrintable(why));
    for (const ui::ModuleWindow& made : module->windows) {
      ScriptedFeed feed;
      std::unique_ptr<QWidget> window(made.make(feed, nullptr));
      QMap<QChar, QString> owners;
      const auto claim = [&](const QString& text) {
        const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
        if (at < 0) return;
        const QChar letter = text.at(at + 1).toLower();
        QVERIFY2(!owners.contains(letter),
                 qPrintable(QString("%1: \"%2\" and \"%3\" share Alt+%4")
                                .arg(QString::fromUtf8(made.name.data(), made.name.size()),
                                     owners.value(letter), text, letter)));
        owners.insert(letter, text);
      };
      for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy()) claim(label->text());
      for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) claim(button->text());
      for (const QGroupBox* box : window->findChildren<QGroupBox*>()) claim(box->title());
    }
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

  // Three points from the feed, the second read over range: table (and what a screen reader
  // reads of it), cursor, CSV, progress, and the slider's setting given back at the end.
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
    QVERIFY(!window.saveReference->isEnabled());
    QCOMPARE(window.focusWidget(), window.table);  // where the points come, never a filler
    const double yellow[] = {100, 70, 10};
    // Each buffer carries its point; a clipped one is taken when the next clips too.
    for (double y : yellow)
      for (int i = 0; i < (y == 70 ? 2 : 1); ++i) feed.Send(y, 100, true, y == 70);
    QVERIFY(!feed.held);
    QCOMPARE(window.Points().size(), std::size_t(3));
    QCOMPARE(window.status->text(), QString("hotovo: 3 body"));
    QVERIFY(window.start->isEnabled() && window.saveReference->isEnabled());
    QCOMPARE(window.table->rowCount(), 3);
    // The cursor near 900 Hz shows the 1000 Hz point.
    QVERIFY(window.CursorText(900).startsWith("1000 Hz: žlutý "));
    // The CSV holds the measurement's own lines.
    QTemporaryDir dir;
    const QStringList lines = SavedCsv(window, dir.filePath("s.csv"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(
        lines[0],
        QString("frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,blue_over_range,"
                "calibrated"));
    for (int i = 0; i < 3; ++i)
      QCOMPARE(lines[i + 1] + "\n", QString::fromStdString(measure::SweepCsvLine(window.Points()[i])));
    // The over-range point is not valid: a gap with its mark, and the table and cursor say why.
    QVERIFY(window.Points()[0].valid && !window.Points()[1].valid && window.Points()[2].valid);
    QCOMPARE(window.plot->GapMarks(ui::BodePlot::kMagnitude)->count(), 1);
    QCOMPARE(window.plot->GapMarks(ui::BodePlot::kMagnitude)->at(0).x(), 1000.0);
    QCOMPARE(window.table->item(1, 5)->text(), QString("neplatný: žlutý přebuzen"));
    QVERIFY(window.CursorText(1000).endsWith(", neplatný: žlutý přebuzen"));
    // A screen reader reads a row cell by cell: each cell says what it is.
    const auto spoken = [&](int row, int column) {
      return window.table->item(row, column)->data(Qt::AccessibleTextRole).toString();
    };
    QCOMPARE(spoken(0, 0), QString("100 Hz"));
    QCOMPARE(spoken(0, 3), QString("poměr ") + window.table->item(0, 3)->text() + " dB");
    QCOMPARE(spoken(1, 3), QString("poměr chybí"));
    QCOMPARE(spoken(1, 5), QString("neplatný: žlutý přebuzen"));
    QVERIFY(window.SavePng(dir.filePath("s.png")));
  }

  // While the input delivers nothing the sweep waits, says so, and goes on when sound is back.
  void sweeperSaysWhileItWaits() {
    ScriptedFeed feed;
    tools::Sweeper sweeper(feed);
    QSignalSpy waiting(&sweeper, &tools::Sweeper::Waiting);
    QSignalSpy points(&sweeper, &tools::Sweeper::Point);
    QVERIFY(sweeper.Start({100, 1000, 2, 5000}));
    feed.Send(10, 10, false);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting[0][0].toBool(), true);
    feed.Send(10, 10, false);  // said once
    QCOMPARE(waiting.size(), 1);
    feed.Send(10, 10);
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(waiting[1][0].toBool(), false);
    QCOMPARE(points.size(), 1);
    QVERIFY(points[0][0].value<measure::SweepPoint>().valid);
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

  // While the input delivers nothing the sweep says so under its progress bar, and goes
  // on when the sound is back.
  void sweepSaysItWaitsForSound() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.points->setText("2");
    window.start->click();
    feed.Send(50, 100);
    QCOMPARE(window.waiting->text(), QString());
    feed.Send(0, 0, false);
    QCOMPARE(window.waiting->text(), QString("čekám na zvuk…"));
    QVERIFY(window.stop->isEnabled());
    feed.Send(50, 100);
    QCOMPARE(window.waiting->text(), QString());
    for (int i = 0; i < 40 && window.stop->isEnabled(); ++i) feed.Send(50, 100);
    QCOMPARE(window.Points().size(), std::size_t(2));
    // Stopped while waiting: the notice goes with the sweep.
    window.start->click();
    feed.Send(0, 0, false);
    QVERIFY(!window.waiting->text().isEmpty());
    window.stop->click();
    QCOMPARE(window.waiting->text(), QString());
  }

  // By keyboard: each field has a label that leads to it, every Alt+letter is one control's,
  // and Tab walks the controls in the window's order.
  void sweepKeyboard() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.Show(Span(100, 200, 2), {Point(100, 0, 0), Point(200, -1, -10)});
    window.saveReference->click();  // all the reference's controls can be reached
    QMap<QChar, QString> letters;
    const auto letter = [&](const QString& text) {
      const qsizetype at = text.indexOf('&');
      if (at < 0 || at + 1 >= text.size()) return;
      const QChar key = text[at + 1].toLower();
      QVERIFY2(!letters.contains(key),
               qPrintable(QString("Alt+%1: %2 and %3").arg(key).arg(letters[key], text)));
      letters[key] = text;
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
      if (label->buddy()) letter(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) letter(button->text());
    for (QWidget* field : std::initializer_list<QWidget*>{window.from, window.to, window.points,
                                                          window.amplitude, window.averaging, window.table}) {
      bool labelled = false;
      for (const QLabel* label : window.findChildren<QLabel*>()) labelled |= label->buddy() == field;
      QVERIFY2(labelled, qPrintable(field->objectName()));
    }
    const QList<QWidget*> order = {
        window.from,           window.to,        window.points,  window.amplitude,
        window.averaging,      window.start,     window.table,   window.saveReference,
        window.clearReference, window.normalise, window.saveCsv, window.savePng};
    QWidget* w = window.from;
    for (QWidget* expected : order) {
      QCOMPARE(w, expected);
      do w = w->nextInFocusChain();
      while (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus || !window.isAncestorOf(w) ||
             w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus));
    }
  }

  // Before any sweep the caption says so; the averaging reaches the sweep, and out of 1..8
  // it cannot be typed.
  void sweepAveraging() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    QCOMPARE(window.Caption(), QString("Frekvenční charakteristika: zatím nic nezměřeno"));
    SaveShot(window, "sweep-empty-window.png");
    QCOMPARE(window.averaging->minimum(), 1);
    QCOMPARE(window.averaging->maximum(), 8);
    window.averaging->setValue(4);
    measure::SweepSettings settings;
    QString why;
    QVERIFY(window.ReadSettings(settings, why));
    QCOMPARE(settings.averaging, 4);
  }

  // A point without a number is a gap in both plots, never bridged, with its mark on the
  // plot's bottom edge: a ring where it is not valid, a diamond where it is valid but its
  // output is below what the card resolves (no ratio, or no phase only: a phase gap alone).
  void bodeGapsAtInvalidPoints() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    using F = measure::PointFault;
    measure::SweepPoint silent = Point(1600, 0, 0), noPhase = Point(12800, -40, 0);
    silent.yellowV = 0;
    silent.ratioDb.reset();
    silent.phaseDeg.reset();
    noPhase.phaseDeg.reset();
    window.Show(Span(100, 25600, 9), {Point(100, 0, 0), Point(200, -1, -10), Point(400, -3, -30, F::NoData),
                                      Point(800, -6, -60), silent, Point(3200, -20, -85, F::YellowOverRange),
                                      Point(6400, -30, -89), noPhase, Point(25600, -50, -90)});
    using P = ui::BodePlot;
    const auto xs = [](const QList<QPointF>& points) {
      QList<double> x;
      for (const QPointF& p : points) x.append(p.x());
      return x;
    };
    const QList<QList<double>> stretches[2] = {{{100, 200}, {800}, {6400, 12800, 25600}},
                                               {{100, 200}, {800}, {6400}, {25600}}};
    const QList<double> unresolved[2] = {{1600}, {1600, 12800}};
    for (P::Which plot : {P::kMagnitude, P::kPhase}) {
      QList<QList<double>> drawn;
      double lowest = 1e9;
      for (QLineSeries* line : window.plot->Lines(plot)) {
        drawn.append(xs(line->points()));
        for (const QPointF& p : line->points()) lowest = std::min(lowest, p.y());
      }
      QCOMPARE(drawn, stretches[plot]);
      QCOMPARE(xs(window.plot->GapMarks(plot)->points()), QList<double>({400, 3200}));
      QCOMPARE(xs(window.plot->UnresolvedMarks(plot)->points()), unresolved[plot]);
      for (const QPointF& mark :
           window.plot->GapMarks(plot)->points() + window.plot->UnresolvedMarks(plot)->points())
        QVERIFY(mark.y() < lowest);  // on the edge, not at a value
    }
    QCOMPARE(window.table->item(4, 5)->text(), QString("platný, výstup pod rozlišením"));
    QCOMPARE(window.table->item(4, 3)->text(), QString("--"));
    window.resize(1240, 760);
    SaveShot(window, "bode-gaps-window.png");
  }

  // The -3 dB point of a known set: interpolated on the logarithmic axis, marked at 3 dB
  // below the passband and named in the window and the legend.
  void bodeMarksMinusThreeDb() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.Show(Span(100, 1600, 5), {Point(100, -20, 0), Point(200, -20, -10), Point(400, -22, -30),
                                     Point(800, -24, -50), Point(1600, -30, -70)});
    QCOMPARE(window.Corners().frequenciesHz.size(), std::size_t(1));
    QVERIFY(std::fabs(window.Corners().frequenciesHz[0] - 400 * std::sqrt(2.0)) < 1e-9);
    QCOMPARE(window.plot->corners->text(),
             QString("body −3 dB (3 dB pod maximem -20.00 dB): 566 Hz (fáze -40.0°)"));
    QCOMPARE(window.plot->CornerMarks(ui::BodePlot::kPhase)->points(),
             QList<QPointF>({{400 * std::sqrt(2.0), -40}}));
    const QScatterSeries* marks = window.plot->CornerMarks(ui::BodePlot::kMagnitude);
    QCOMPARE(marks->name(), QString("−3 dB: 566 Hz"));
    QCOMPARE(marks->count(), 1);
    QCOMPARE(marks->at(0).y(), -23.0);
  }

  // The table holds each point's numbers (invalid: no ratio or phase, and why), walked by
  // the arrow keys, which move the cursor in the plot and its readout.
  void bodeTableIsThePoints() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    measure::SweepPoint corner = Point(1000, -3.0103, -45.04);
    corner.yellowV = 0.33411;
    corner.blueV = 0.472;
    measure::SweepPoint weak = Point(2000, 0, 0, measure::PointFault::BlueBelowFloor);
    weak.yellowV = 0.0001234;
    weak.blueV = 0.00009876;
    window.Show(Span(500, 2000, 3), {Point(500, -1, -26.6), corner, weak});
    QCOMPARE(window.table->rowCount(), 3);
    const auto row = [&](int r) {
      QStringList cells;
      for (int c = 0; c < window.table->columnCount(); ++c) cells << window.table->item(r, c)->text();
      return cells;
    };
    QCOMPARE(row(1), QStringList({"1000", "0.3341", "0.4720", "-3.01", "-45.0", "platný"}));
    QCOMPARE(row(2),
             QStringList({"2000", "0.0001234", "0.00009876", "--", "--", "neplatný: modrý pod prahem"}));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.table->setFocus();  // the first point
    QCOMPARE(window.CursorIndex(), 0);
    QTest::keyClick(window.table, Qt::Key_Down);
    QCOMPARE(window.CursorIndex(), 1);
    QCOMPARE(window.cursor->text(),
             QString("1000 Hz: žlutý 0.3341 V, modrý 0.4720 V, poměr -3.01 dB, fáze -45.0°"));
    QCOMPARE(window.plot->CursorMark(ui::BodePlot::kMagnitude)->points(), QList<QPointF>({{1000, -3.0103}}));
    QCOMPARE(window.plot->CursorMark(ui::BodePlot::kPhase)->points(), QList<QPointF>({{1000, -45.04}}));
    QTest::keyClick(window.table, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(window.CursorIndex(), 2);
    QVERIFY(window.cursor->text().endsWith("neplatný: modrý pod prahem"));
    // The mouse over the phase plot near 500 Hz moves the cursor there, and the table's row.
    QChartView* phase = window.plot->View(ui::BodePlot::kPhase);
    const QPointF at =
        phase->chart()->mapToPosition(QPointF(520, -20), window.plot->Lines(ui::BodePlot::kPhase)[0]);
    QTest::mouseMove(phase->viewport(), phase->mapFromScene(at));
    QCOMPARE(window.CursorIndex(), 0);
    QCOMPARE(window.table->currentRow(), 0);
    window.table->setFocus();
    // Tab leaves the table for the next control rather than walking its cells.
    QTest::keyClick(window.table, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.saveReference);
  }

  // The PNG: at least 1600 pixels wide whatever the window's size, the caption (amplitude,
  // date, devices, calibration) drawn at its top.
  void bodePictureAndCaption() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.points->setText("2");
    window.amplitude->setText("5000");
    window.start->click();
    for (int i = 0; i < 40 && window.stop->isEnabled(); ++i) feed.Send(50, 100);
    QCOMPARE(window.Points().size(), std::size_t(2));
    const QString caption = window.Caption();
    const QDate today = QDate::currentDate();
    for (const QString& part :
         {QString("amplituda 5000 (%1)")
              .arg(QString::fromStdString(instrument::SourceReading(5000, std::nullopt).text)),
          QString("%1. %2. %3 ").arg(today.day()).arg(today.month()).arg(today.year()),
          QString("vstup: test_capture, výstup: test_playback"), QString("; nekalibrováno")})
      QVERIFY2(caption.contains(part), qPrintable(caption + " lacks " + part));
    QCOMPARE(window.plot->caption->text(), caption);
    window.resize(900, 640);
    window.show();
    QCoreApplication::processEvents();
    QTemporaryDir dir;
    QVERIFY(window.SavePng(dir.filePath("b.png")));
    const QImage png(dir.filePath("b.png"));
    QVERIFY(png.width() >= ui::SweepWindow::kPictureMinWidth);
    // The caption's strip holds dark pixels (its text).
    const double scale = double(png.width()) / window.plot->caption->parentWidget()->width();
    const QRect strip(QPoint(0, 0), (window.plot->caption->geometry().bottomRight() + QPoint(1, 1)) * scale);
    int dark = 0;
    for (int y = strip.top(); y < std::min(strip.bottom(), png.height()); ++y)
      for (int x = strip.left(); x < std::min(strip.right(), png.width()); ++x)
        dark += qGray(png.pixel(x, y)) < 100;
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
  }

  // A reference: drawn behind the next sweep, or the sweep shown against it.
  void bodeReferenceTrace() {
    ScriptedFeed feed;
    ui::SweepWindow window(feed);
    window.resize(1100, 720);
    const measure::SweepSettings span = Span(20, 10000, 30);
    const std::vector<measure::SweepPoint> wire = LowPassThroughCard(false),
                                           circuit = LowPassThroughCard(true);
    QVERIFY(!window.normalise->isEnabled());
    window.Show(span, wire);
    window.saveReference->click();
    QVERIFY(window.normalise->isEnabled());
    window.Show(span, circuit);
    QCOMPARE(window.Reference().size(), wire.size());
    int behind = 0;
    for (QLineSeries* line : window.plot->ReferenceLines(ui::BodePlot::kMagnitude)) behind += line->count();
    QCOMPARE(behind, 30);
    window.SetCursor(14);
    SaveShot(window, "bode-reference-window.png");
    if (const QString shots = qEnvironmentVariable("KAVOLT_SHOTS"); !shots.isEmpty())
      QVERIFY(window.SavePng(shots + "/bode-reference.png"));
    window.normalise->setChecked(true);
    for (std::size_t i = 0; i < circuit.size(); ++i) {
      const measure::BodeSample& s = window.Trace()[i];
      QCOMPARE(s.db.has_value(), circuit[i].valid);
      if (s.db) QVERIFY(std::fabs(*s.db - (*circuit[i].ratioDb - *wire[i].ratioDb)) < 1e-9);
    }
    behind = 0;
    for (QLineSeries* line : window.plot->ReferenceLines(ui::BodePlot::kMagnitude)) behind += line->count();
    QCOMPARE(behind, 0);
    QVERIFY(window.Caption().contains("normováno k referenci"));
    // The circuit alone: a third-order Butterworth's -3 dB at 800 Hz.
    QCOMPARE(window.Corners().frequenciesHz.size(), std::size_t(1));
    QVERIFY(std::fabs(window.Corners().frequenciesHz[0] / 800 - 1) < 0.02);
    SaveShot(window, "bode-normalised-window.png");
    window.resize(1400, 1000);
    SaveShot(window, "bode-normalised-tall.png");
    if (const QString shots = qEnvironmentVariable("KAVOLT_SHOTS"); !shots.isEmpty())
      QVERIFY(window.SavePng(shots + "/bode-normalised.png"));
    window.clearReference->click();
    QVERIFY(window.Reference().empty() && !window.normalise->isChecked() && !window.normalise->isEnabled());
  }

  // A no-data span splits the line in two; nothing is drawn at zero.
  void trendGapOnNoData() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    long long t = 0;
    for (int i = 0; i < 8; ++i) window.Add(Reading(50 + i, 400 + i), t += 250);
    for (int i = 0; i < 4; ++i) window.Add(Reading(0, 0, false), t += 250);
    for (int i = 0; i < 8; ++i) window.Add(Reading(60 - i, 420 - i), t += 250);
    t += 5000;  // and nothing at all for 5 s
    for (int i = 0; i < 8; ++i) window.Add(Reading(55 + i, 410 + i), t += 250);
    window.Redraw(t);
    const auto yellow = window.Lines(instrument::Row::Yellow);
    QCOMPARE(yellow.size(), std::size_t(3));
    for (const QPolygonF& line : yellow) {
      QCOMPARE(line.size(), 8);
      for (const QPointF& p : line) QVERIFY(p.y() > 0);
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
    QCOMPARE(window.stats[instrument::Row::Yellow]->text(),
             QString("žlutý: min 10.00 mV, max 40.00 mV, průměr 25.00 mV (4 bloky)"));
    QCOMPARE(window.stats[instrument::Row::Blue]->text(),
             QString("modrý: min 1.000 V, max 4.000 V, průměr 2.500 V (4 bloky)"));
    // reached by Tab and named by what they show, for screen readers
    for (QLabel* stats : {window.stats[instrument::Row::Yellow], window.stats[instrument::Row::Blue]}) {
      QVERIFY(stats->focusPolicy() & Qt::TabFocus);
      QCOMPARE(QAccessible::queryAccessibleInterface(stats)->text(QAccessible::Name), stats->text());
    }
    // The 1-minute span leaves out what came earlier.
    window.Add(Reading(100, 100), t += 70000);
    window.span->setCurrentIndex(0);
    window.Redraw(t);
    QCOMPARE(window.stats[instrument::Row::Yellow]->text(),
             QString("žlutý: min 100.00 mV, max 100.00 mV, průměr 100.00 mV (1 blok)"));
    // As the span moves on, its highest reading leaves it and the next highest is shown.
    window.Add(Reading(50, 100), t += 250);
    window.Add(Reading(70, 100), t += 59900);
    QCOMPARE(window.stats[instrument::Row::Yellow]->text(),
             QString("žlutý: min 50.00 mV, max 70.00 mV, průměr 60.00 mV (2 bloky)"));
    // A longer span takes in again what the shorter one had let go (held: at the same end).
    window.hold->setChecked(true);
    window.span->setCurrentIndex(1);
    QCOMPARE(window.stats[instrument::Row::Yellow]->text(),
             QString("žlutý: min 10.00 mV, max 100.00 mV, průměr 45.71 mV (7 bloků)"));
    window.reset->click();
    QVERIFY(window.Store().Empty());
    QCOMPARE(window.stats[instrument::Row::Yellow]->text(), QString("žlutý: bez údajů"));
  }

  // The statistics write a value as the log's column does: 2.5 mV is 0.002 V in both (the
  // half goes to even on the value itself, not on a quotient that lies above it).
  void trendStatisticsWriteNumbersAsTheLog() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    const instrument::Reading reading = Reading(0.125, 2.5);
    window.Add(reading, 250);
    window.Redraw(250);
    const QString line = QString::fromStdString(instrument::CsvLine(reading.time, reading));
    QCOMPARE(line.section(',', 1, 2), QString("0.12,0.002"));
    QCOMPARE(window.stats[instrument::Row::Yellow]->text(),
             QString("žlutý: min 0.12 mV, max 0.12 mV, průměr 0.12 mV (1 blok)"));
    QCOMPARE(window.stats[instrument::Row::Blue]->text(),
             QString("modrý: min 0.002 V, max 0.002 V, průměr 0.002 V (1 blok)"));
  }

  // An hour of buffers is drawn in at most two points per pixel column, its one peak kept.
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
    QVERIFY(lines[0].size() <= 2 * window.Plot().Columns());
    double peak = 0;
    for (const QPointF& p : lines[0]) peak = std::max(peak, p.y());
    QCOMPARE(peak, 900.0);
    // Laid out small, shown only now at another size and taken at once: the chart is drawn
    // at that size.
    window.Plot().resize(160, 100);
    QCoreApplication::processEvents();
    window.resize(900, 560);
    window.show();
    const QImage shot = window.Plot().grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), window.palette().window().color());
  }

  // The picture kept by drawing only the newest columns, reading by reading, is the one
  // drawn whole from the same readings (gaps, a peak, the span moving on), at each span;
  // it is drawn whole only when an axis changes.
  void trendPictureKeptAsDrawnWhole_data() {
    QTest::addColumn<int>("span");
    QTest::newRow("1 min") << 0;
    QTest::newRow("5 min") << 1;
    QTest::newRow("60 min") << 3;
  }
  void trendPictureKeptAsDrawnWhole() {
    QFETCH(int, span);
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    window.span->setCurrentIndex(span);
    window.resize(900, 560);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const long long drawnWhole = window.Plot().WholeDrawings();
    long long t = 0;
    for (int i = 0; i < 1200; ++i) {
      t += i == 400 ? 9000 : 250;
      window.Add(i % 230 >= 220 ? Reading(0, 0, false)
                 : i == 700     ? Reading(95, 300)
                                : Reading(50 + 10 * std::sin(i / 7.0), 400 + 40 * std::cos(i / 11.0)),
                 t);
    }
    QVERIFY(window.Plot().WholeDrawings() - drawnWhole < 10);
    const QImage kept = window.Plot().Picture().copy();
    window.Plot().Replace();
    const QImage& whole = window.Plot().Picture();
    QCOMPARE(kept.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < kept.height(); ++y)
      for (int x = 0; x < kept.width(); ++x)
        if (std::abs(qAlpha(kept.pixel(x, y)) - qAlpha(whole.pixel(x, y))) > 64) ++differing;
    QVERIFY2(differing == 0, qPrintable(QString("%1 pixels differ").arg(differing)));
  }

  // Hold freezes the picture; the store goes on filling and shows it after release.
  void trendHold() {
    ScriptedFeed feed;
    ui::TrendWindow window(feed);
    window.Add(Reading(10, 100), 250);
    window.hold->click();
    window.Add(Reading(90, 100), 500);
    QVERIFY(window.stats[instrument::Row::Yellow]->text().contains("max 10.00 mV"));
    window.Redraw(500);  // what releasing does, at the window's clock
    QVERIFY(window.stats[instrument::Row::Yellow]->text().contains("max 90.00 mV"));
    QTemporaryDir dir;
    const QStringList lines = SavedCsv(window, dir.filePath("t.csv"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("time,yellow_mV,blue_V"));
  }
};

KAVOLT_TEST_MAIN(ToolWindowsTest)
#include "test_tool_windows.moc"
