/*
 * Builds a live spectrum window for the input channels and turns the analysis behind it into text,
 * traces and files. Blocks from the feed reach the analysis in spectrum_, whose Updated signal
 * leads to Redraw; that sets the scale, hands the plot its traces and renews the readouts and the
 * cursor line. Changes of FFT length, window function, axis or averaging go through ApplySettings
 * into the analysis and come back by the same signal, while the unit and the peak hold box redraw
 * directly. The analysis runs while the window is shown, and its levels stay in counts squared
 * until they are displayed.
 */
#include "ui/SpectrumWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "common/Numeric.h"
#include "ui/ToolChart.h"
#include "vcl/ScreenReaderEvents.h"
#include "vcl/SpokenReading.h"

namespace ui {

namespace {

using instrument::Row;

constexpr const char* kWindowNames[] = {"Hann", "Blackman-Harris", "flat-top"};  // kSpectrumWindows' order
constexpr const char* kUnitNames[] = {"dBV", "dBu", "dBFS"};                     // LevelUnit's order
// In the order of the averaging box's items, since ApplySettings picks from here by the box's
// index.
constexpr measure::Averaging kAveragings[] = {measure::Averaging::None, measure::Averaging::Exponential,
                                              measure::Averaging::Mean};
constexpr double kDbSpan = 160;  // from the top of the scale down: a 16-bit card's noise per bin shows

QString Name(Row row) { return QString::fromUtf8(instrument::Entry(row).textName); }
QString Decimals(double value, int decimals) {
  return QString::fromStdString(kavolt::CsvNumber(value, 1, decimals));
}
QColor Hue(Row row) { return QColor::fromRgb(instrument::Entry(row).plotColour); }

// A labelled control in a grid row: the label's buddy, and the control named by it.
template <class Control>
Control* Labelled(QGridLayout& grid, int row, int column, const QString& label, Control* control) {
  auto* text = new QLabel(label);
  text->setBuddy(control);
  // The ampersand marks the shortcut letter for Qt and would be noise in a spoken name: "&délka
  // FFT" is named "délka FFT".
  control->setAccessibleName(QString(label).remove('&'));
  // A control takes two grid columns, the label's and the next one, so callers step the column by
  // two (0, 2, 4, 6).
  grid.addWidget(text, row, column);
  grid.addWidget(control, row, column + 1);
  return control;
}

// A readout of one line, a label to screen readers, drawn as one line of text: a label's
// own size hint and painting lay each new text out as a document (at ten updates a second
// a third of the window's cost under X11), and its size would follow the text.
class ReadoutLine : public QLabel {
 public:
  explicit ReadoutLine(const QColor& colour = Qt::black) {
    // Ignored across, so the layout alone decides the width and a longer text cannot widen the
    // window; fixed in height, which sizeHint derives from the font and not from the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
  }
  QSize sizeHint() const override { return {400, fontMetrics().height() + 4}; }
  QSize minimumSizeHint() const override { return {100, fontMetrics().height() + 4}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    // This paintEvent replaces the label's own, so the focus mark has to be drawn here or a
    // reading reached by Tab would not show it.
    vcl::SpokenReading::PaintFocus(*this, painter);
  }
};

}  // namespace

// The controls get their items and first values before any signal is connected, because
// ApplySettings and Redraw use nearly all of them together with the plot and the readouts. The
// last step, ApplySettings, brings the analysis in line with what the controls show.
SpectrumWindow::SpectrumWindow(tools::Feed& feed, QWidget* parent)
    : QWidget(parent, Qt::Window), spectrum_(feed) {
  setObjectName(QStringLiteral("SpectrumWindow"));
  setWindowTitle(QStringLiteral("spektrum"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  points = Labelled(*grid, 0, 0, QStringLiteral("&délka FFT"), new QComboBox);
  for (int n : kPoints) points->addItem(QStringLiteral("%1 bodů").arg(n));
  points->setCurrentIndex(kDefaultPoints);
  window = Labelled(*grid, 0, 2, QStringLiteral("&okno"), new QComboBox);
  for (const char* name : kWindowNames) window->addItem(QString::fromUtf8(name));
  window->setCurrentIndex(1);  // Blackman-Harris: side lobes below a 16-bit card's noise
  unit = Labelled(*grid, 0, 4, QStringLiteral("ú&rovně"), new QComboBox);
  for (const char* name : kUnitNames) unit->addItem(QString::fromUtf8(name));
  axis = Labelled(*grid, 0, 6, QStringLiteral("osa &kmitočtu"), new QComboBox);
  axis->addItems({QStringLiteral("logaritmická"), QStringLiteral("lineární")});
  averaging = Labelled(*grid, 1, 0, QStringLiteral("&průměrování"), new QComboBox);
  averaging->addItems({QStringLiteral("žádné"), QStringLiteral("exponenciální"), QStringLiteral("N bloků")});
  count = Labelled(*grid, 1, 2, QStringLiteral("&N"), new QSpinBox);
  count->setRange(2, 256);
  count->setValue(8);
  peakHold = new QCheckBox(QStringLiteral("drž&et špičky"));
  grid->addWidget(peakHold, 1, 4, 1, 2);
  reset = new QPushButton(QStringLiteral("&Vynulovat"));
  grid->addWidget(reset, 1, 6);
  saveCsv = new QPushButton(QStringLiteral("uložit &CSV…"));
  savePng = new QPushButton(QStringLiteral("uložit o&brázek…"));
  auto* saves = new QHBoxLayout;
  saves->addStretch();
  saves->addWidget(saveCsv);
  saves->addWidget(savePng);
  grid->addLayout(saves, 1, 8);
  grid->setColumnStretch(8, 1);
  layout->addLayout(grid);

  status = new vcl::TNotice(QStringLiteral("stav"));
  status->setObjectName(QStringLiteral("status"));
  layout->addWidget(status);
  plot = new LevelPlot;
  plot->setObjectName(QStringLiteral("plot"));
  // Named by the cursor's reading (heard while focused, at most once a second, as the
  // arrows move it) and described by the settings (heard when they change).
  plotSpoken_ = new vcl::SpokenReading(*plot, QStringLiteral("graf spektra"), {});
  layout->addWidget(plot, 1);
  // The readouts' lines in a box of their own: a label's new text asks its layout again
  // (ten times a second), and in a box of fixed height that asks the box alone, not the
  // whole window with its controls and plot.
  auto* readouts = new QWidget;
  readouts->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* lines = new QVBoxLayout(readouts);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(layout->spacing());
  layout->addWidget(readouts);
  cursor = new ReadoutLine;
  cursor->setObjectName(QStringLiteral("cursor"));
  cursorSpoken_ = new vcl::SpokenReading(*cursor, QStringLiteral("kurzor"), {});
  lines->addWidget(cursor);
  for (const auto& row : instrument::Rows()) {
    // A row without a channel gets no labels and no spoken readings here, so code that uses these
    // arrays must make the same test, as ShowReadouts does.
    if (!row.channel) continue;
    peaks[row.row] = new ReadoutLine(Hue(row.row));
    peaks[row.row]->setObjectName(QStringLiteral("%1Peak").arg(row.key));
    distortions[row.row] = new ReadoutLine(Hue(row.row));
    distortions[row.row]->setObjectName(QStringLiteral("%1Distortion").arg(row.key));
    for (QLabel* label : {peaks[row.row], distortions[row.row]}) lines->addWidget(label);
    // readings like the main window's: reached by Tab, followed by a screen reader
    peakSpoken_[row.row] = new vcl::SpokenReading(*peaks[row.row], QString(), {});
    distortionSpoken_[row.row] = new vcl::SpokenReading(*distortions[row.row], QString(), {});
  }

  // The axis is a matter of display, yet its box takes this path too: ApplySettings passes on
  // unchanged settings, and the redraw that follows reads the new axis.
  for (QComboBox* box : {points, window, axis, averaging})
    connect(box, &QComboBox::currentIndexChanged, this, &SpectrumWindow::ApplySettings);
  connect(count, &QSpinBox::valueChanged, this, &SpectrumWindow::ApplySettings);
  // The unit and the peak hold box change how the existing levels are shown, not how they are
  // computed, so a redraw is enough and the averaging goes on.
  connect(unit, &QComboBox::currentIndexChanged, this, &SpectrumWindow::Redraw);
  connect(peakHold, &QCheckBox::toggled, this, &SpectrumWindow::Redraw);
  connect(reset, &QPushButton::clicked, &spectrum_, &tools::LiveSpectrum::Reset);
  connect(&spectrum_, &tools::LiveSpectrum::Updated, this, &SpectrumWindow::Redraw);
  // The notice is emptied when data returns. The redraw is needed as well, since the text given to
  // the plot for the case without traces depends on NoData().
  connect(&spectrum_, &tools::LiveSpectrum::NoDataChanged, this, [this](bool noData) {
    status->Say(noData ? QStringLiteral("žádná data: vstup nedodává zvuk") : QString());
    Redraw();
  });
  // The device name follows each reading, but the time is kept for live ones only, so that Caption
  // dates the picture by the newest live data.
  connect(&feed, &tools::Feed::Buffer, this, [this](const instrument::Reading& reading) {
    device_ = QString::fromStdString(reading.captureDevice);
    if (reading.live) lastData_ = QDateTime::currentDateTime();
  });
  connect(plot, &LevelPlot::CursorMoved, this, &SpectrumWindow::ShowCursor);
  connect(saveCsv, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("uložit CSV"), QStringLiteral("spektrum.csv"), QStringLiteral("CSV (*.csv)"));
    // A cancelled dialog gives an empty path and passes silently. SaveCsv is also false when there
    // is no spectrum yet, so the notice covers that case as well as a failed write.
    if (!path.isEmpty() && !SaveCsv(path)) status->Say(QStringLiteral("CSV nelze uložit: ") + path);
  });
  connect(savePng, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("uložit obrázek"), QStringLiteral("spektrum.png"),
                                     QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty() && !SavePng(path)) status->Say(QStringLiteral("obrázek nelze uložit: ") + path);
  });
  resize(1000, 680);
  ApplySettings();
}

// Collects the controls into one settings value and hands it over whole. A box with nothing
// selected has index -1, which std::max turns into the first entry, so the tables are not read
// before their start.
void SpectrumWindow::ApplySettings() {
  tools::SpectrumSettings s;
  s.points = kPoints[std::max(points->currentIndex(), 0)];
  s.window = measure::kSpectrumWindows[std::max(window->currentIndex(), 0)];
  s.averaging = {kAveragings[std::max(averaging->currentIndex(), 0)], count->value()};
  // Without averaging the count has no meaning, so its box is greyed; its value is kept and
  // applies again with the next averaging chosen.
  count->setEnabled(s.averaging.kind != measure::Averaging::None);
  spectrum_.SetSettings(s);  // redraws through Updated
}

LevelUnit SpectrumWindow::Unit() const { return static_cast<LevelUnit>(std::max(unit->currentIndex(), 0)); }

// The volt units first scale the counts by the row's volts per count, so they depend on its
// calibration; dBFS takes the counts as they are and does not.
double SpectrumWindow::LevelDb(Row row, double rmsCounts) const {
  switch (Unit()) {
    case LevelUnit::DbV:
      return measure::DbV(rmsCounts * spectrum_.VoltsPerCount(row));
    case LevelUnit::DbU:
      return measure::DbU(rmsCounts * spectrum_.VoltsPerCount(row));
    case LevelUnit::DbFs:
      break;
  }
  return measure::DbFs(rmsCounts);
}

// Tells three cases apart: no analysis or spectrum yet, a spectrum in which no peak was found
// (reported as silence), and a peak with its frequency and its level in the chosen unit.
QString SpectrumWindow::PeakText(Row row) const {
  const measure::Analyser* a = spectrum_.Analysis(row);
  if (!a || !spectrum_.HasSpectrum()) return Name(row) + QStringLiteral(": bez spektra");
  const auto peak = a->Peak();
  if (!peak) return Name(row) + QStringLiteral(": ticho");
  return QStringLiteral("%1: největší špička %2 Hz, %3 %4")
      .arg(Name(row), Decimals(peak->frequencyHz, 3), Decimals(LevelDb(row, peak->rmsCounts), 2),
           unit->currentText());
}

QString SpectrumWindow::DistortionText(Row row) const {
  const measure::Analyser* a = spectrum_.Analysis(row);
  if (!a || !spectrum_.HasSpectrum()) return Name(row) + QStringLiteral(": zkreslení bez spektra");
  const measure::Distortion d = a->Distortions();
  if (!d.valid) return Name(row) + QStringLiteral(": žádný tón");
  const auto ratio = [](double r) {
    // The same ratio as a percentage and in decibels: 0.001 reads as 0.1 % with its dB value
    // behind it. The lone percent sign is followed by a space, so QString does not take it for a
    // placeholder.
    return QStringLiteral("%1 % (%2 dB)").arg(Decimals(100 * r, 4), Decimals(measure::RatioDb(r), 2));
  };
  // noisePerHz is a power density, counts squared per hertz, while LevelDb expects an rms value:
  // the root of 4 gives 2 counts per √Hz.
  const double noise = LevelDb(row, std::sqrt(d.noisePerHz));
  // All the parts go in by one arg call, which replaces the markers in a single pass; percent
  // signs inside the inserted ratios are therefore not searched again.
  return QStringLiteral("%1: základní %2 Hz; THD %3; THD+N %4; SINAD %5 dB; šum %6 %7/√Hz")
      .arg(Name(row), Decimals(d.fundamental.frequencyHz, 3),
           d.harmonics > 0 ? ratio(d.thd)
                           : QStringLiteral("- (žádná harmonická pod polovinou vzorkovacího kmitočtu)"),
           ratio(d.thdN), Decimals(d.sinadDb, 2),
           std::isfinite(noise) ? Decimals(noise, 1) : QStringLiteral("-"), unit->currentText());
}

// The levels are those of the nearest bin, and the text gives that bin's frequency instead of the
// cursor's. The yellow channel's analysis supplies the bin grid for both channels, which relies on
// their sharing length and bin width.
QString SpectrumWindow::CursorText() const {
  const measure::Analyser* first = spectrum_.Analysis(Row::Yellow);
  if (!first || !spectrum_.HasSpectrum())
    return QStringLiteral("%1 Hz: bez spektra").arg(Decimals(plot->CursorHz(), 1));
  // Rounds to the nearest bin and keeps it within 0 .. Points() / 2, the bins a trace has. With
  // bins 3 Hz wide, 1000 Hz gives 333.33 and so bin 333; a cursor beyond the last bin reads the
  // last one.
  const int k =
      std::clamp(static_cast<int>(std::lround(plot->CursorHz() / first->BinHz())), 0, first->Points() / 2);
  QStringList levels;
  for (const auto& row : instrument::Rows()) {
    const measure::Analyser* a = spectrum_.Analysis(row.row);
    if (!row.channel || !a) continue;
    // Level(k) is a squared value, so its root goes to LevelDb, here and for the held level below.
    QString text =
        QStringLiteral("%1 %2 %3")
            .arg(Name(row.row), Decimals(LevelDb(row.row, std::sqrt(a->Level(k))), 2), unit->currentText());
    if (peakHold->isChecked())
      text += QStringLiteral(" (špička %1)").arg(Decimals(LevelDb(row.row, std::sqrt(a->HeldLevel(k))), 2));
    levels << text;
  }
  return QStringLiteral("%1 Hz: %2")
      .arg(Decimals(first->BinFrequency(k), 2), levels.join(QStringLiteral(", ")));
}

// Built from the settings the analysis holds, with the window's name and the peak hold state from
// the controls. ShowReadouts compares this text with the plot's description, so it must not
// contain anything that changes with each block, such as the time that Caption appends.
QString SpectrumWindow::Settings() const {
  const tools::SpectrumSettings& s = spectrum_.Settings();
  QString averaged;
  switch (s.averaging.kind) {
    case measure::Averaging::None:
      averaged = QStringLiteral("bez průměrování");
      break;
    case measure::Averaging::Exponential:
      averaged = QStringLiteral("exponenciální průměrování (N = %1)").arg(s.averaging.count);
      break;
    case measure::Averaging::Mean:
      averaged = QStringLiteral("průměr %1 bloků").arg(s.averaging.count);
      break;
  }
  QString text =
      QStringLiteral("spektrum: okno %1, %2 bodů, %3%4; %5")
          .arg(window->currentText())
          .arg(s.points)
          .arg(averaged, peakHold->isChecked() ? QStringLiteral(", držené špičky") : QString(),
               spectrum_.Calibrated() ? QStringLiteral("kalibrováno") : QStringLiteral("nekalibrováno"));
  if (!device_.isEmpty()) text += QStringLiteral("; vstup: ") + device_;
  return text;
}

QString SpectrumWindow::Caption() const {
  QString text = Settings();
  // Before the first live block there is no data time, and the current time is used instead.
  const QDateTime when = lastData_.isValid() ? lastData_ : QDateTime::currentDateTime();
  text += QStringLiteral("; ") + when.toString(QStringLiteral("d. M. yyyy hh:mm:ss"));
  return text;
}

// Rebuilds axes and traces from the controls and the analysis as they stand, without keeping
// anything from the last pass, so it may be called at any moment once the constructor has made the
// widgets.
void SpectrumWindow::Redraw() {
  LevelAxes axes;
  axes.logarithmic = axis->currentIndex() == 0;
  axes.unit = unit->currentText();
  // The traces' levels are volts squared (counts squared for dBFS); the top of the scale
  // is a little above the card's full scale in the unit.
  const LevelUnit u = Unit();
  axes.db = [u](double level) {
    const double rms = std::sqrt(level);
    return u == LevelUnit::DbV   ? measure::DbV(rms)
           : u == LevelUnit::DbU ? measure::DbU(rms)
                                 : measure::DbFs(rms);
  };
  // Starts below any real level, so the first channel replaces it. 32768 / √2 is the rms of a
  // full-scale 16-bit sine, about 23170 counts; the channel with the higher result sets the scale
  // for both.
  double top = -1e300;
  for (const auto& row : instrument::Rows())
    if (row.channel) top = std::max(top, LevelDb(row.row, 32768 / std::sqrt(2.0)));
  // Rounded up to a whole ten: a top of 3.2 dB gives 10 and a bottom of -150, and a top of -3
  // gives 0 and -160.
  axes.topDb = std::ceil(top / 10) * 10;
  axes.bottomDb = axes.topDb - kDbSpan;
  plot->SetAxes(axes);
  std::vector<LevelTrace> traces;
  if (spectrum_.HasSpectrum()) {
    for (const auto& row : instrument::Rows()) {
      const measure::Analyser* a = spectrum_.Analysis(row.row);
      if (!row.channel || !a) continue;
      const double v = spectrum_.VoltsPerCount(row.row);
      // The levels are squares, so the volts per count are squared too: at 0.5 V per count a level
      // of 4 becomes 1 V². For dBFS the counts stay unscaled, to match axes.db.
      const double scale = u == LevelUnit::DbFs ? 1 : v * v;
      for (bool held : {false, true}) {
        if (held && !peakHold->isChecked()) continue;
        // Bins 0 to Points() / 2 inclusive, so 16384 points give 8193. The function holds a
        // pointer to the analyser and copies no levels: it reads what the analyser has at the time
        // of the call, and the analyser must outlive the trace.
        traces.push_back(
            {Name(row.row), Hue(row.row), held, a->Points() / 2 + 1, a->BinHz(),
             held ? std::function<double(int)>([a, scale](int k) { return a->HeldLevel(k) * scale; })
                  : std::function<double(int)>([a, scale](int k) { return a->Level(k) * scale; })});
      }
    }
  }
  // The text tells an input that delivers nothing from one whose first spectrum is still to come.
  plot->SetTraces(std::move(traces), spectrum_.NoData() ? QStringLiteral("žádná data\nvstup nedodává zvuk")
                                                        : QStringLiteral("čekám na data…"));
  ShowReadouts();
}

void SpectrumWindow::ShowReadouts() {
  for (const auto& row : instrument::Rows()) {
    if (!row.channel) continue;
    peaks[row.row]->setText(PeakText(row.row));
    peakSpoken_[row.row]->Set(peaks[row.row]->text());
    distortions[row.row]->setText(DistortionText(row.row));
    distortionSpoken_[row.row]->Set(distortions[row.row]->text());
  }
  ShowCursor();
  // Written only when it differs, because this runs at every update and a screen reader should
  // hear of the settings only when they change.
  if (const QString settings = Settings(); plot->accessibleDescription() != settings)
    plot->setAccessibleDescription(settings);
}

// Runs for each cursor move and after each redraw, since the levels under a cursor at rest change
// too. The line and the plot speak the same text.
void SpectrumWindow::ShowCursor() {
  cursor->setText(CursorText());
  cursorSpoken_->Set(cursor->text());
  plotSpoken_->Set(cursor->text());
  plot->setFocusPolicy(Qt::StrongFocus);  // the mouse gives it the focus too
}

bool SpectrumWindow::SaveCsv(const QString& path) const {
  const std::string csv = spectrum_.Csv();
  return !csv.empty() && WriteFile(path, csv);  // no spectrum, no file
}

// Drawn anew at kPictureSize, so the image does not depend on the window's size. The format is
// given as PNG whatever the extension of the path.
bool SpectrumWindow::SavePng(const QString& path) const {
  return plot->Picture(kPictureSize, Caption()).save(path, "PNG");
}

void SpectrumWindow::showEvent(QShowEvent* event) {
  spectrum_.SetRunning(true);
  QWidget::showEvent(event);
}

// Stops the analysis while nobody sees it; showEvent starts it again.
void SpectrumWindow::hideEvent(QHideEvent* event) {
  spectrum_.SetRunning(false);
  QWidget::hideEvent(event);
}

}  // namespace ui
