#include "ui/SweepWindow.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "generator/Sine.h"

namespace ui {

namespace {

enum { kMagnitude = 0, kPhase = 1 };

// Why a point is not valid, as the table and the cursor say it.
QString FaultText(measure::PointFault fault) {
  switch (fault) {
    case measure::PointFault::None:
      return QStringLiteral("platný");
    case measure::PointFault::NoData:
      return QStringLiteral("neplatný: bez dat");
    case measure::PointFault::BlueBelowFloor:
      return QStringLiteral("neplatný: modrý pod prahem");
    case measure::PointFault::YellowOverRange:
      return QStringLiteral("neplatný: žlutý přebuzen");
    case measure::PointFault::BlueOverRange:
      return QStringLiteral("neplatný: modrý přebuzen");
    case measure::PointFault::WrongFrequency:
      return QStringLiteral("neplatný: jiný kmitočet");
  }
  return {};
}

QString Optional(const std::optional<double>& value, int decimals) {
  return value ? Number(*value, decimals) : QStringLiteral("--");
}

// "2. 1. 2027 13:52", whatever the locale.
QString DateText(const QDateTime& at) {
  return QStringLiteral("%1. %2. %3 %4")
      .arg(at.date().day())
      .arg(at.date().month())
      .arg(at.date().year())
      .arg(at.time().toString(QStringLiteral("HH:mm")));
}

// A value axis's range and grid step around the values drawn (and `pad` beyond them): whole
// steps, the coarse one above `coarseAbove` so that the grid keeps about ten lines at most,
// and at least `minSpan`.
struct Range {
  double low, high, step;
};
Range Fit(const std::vector<double>& values, double pad, double fineStep, double coarseStep,
          double coarseAbove, double minSpan) {
  if (values.empty()) return {-minSpan / 2, minSpan / 2, fineStep};
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  const double step = *hi - *lo > coarseAbove ? coarseStep : fineStep;
  double low = std::floor((*lo - pad) / step) * step, high = std::ceil((*hi + pad) / step) * step;
  while (high - low < minSpan) {
    high += step;
    if (high - low < minSpan) low -= step;
  }
  return {low, high, step};
}

// The stretches of consecutive samples that have a value.
std::vector<QList<QPointF>> Stretches(const std::vector<double>& frequencies,
                                      const std::vector<std::optional<double>>& values) {
  std::vector<QList<QPointF>> stretches;
  bool open = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i]) {
      open = false;
      continue;
    }
    if (!open) stretches.emplace_back();
    stretches.back().append(QPointF(frequencies[i], *values[i]));
    open = true;
  }
  return stretches;
}

// Sets `lines` to one series per stretch. The first series stays (its legend entry is the
// trace's); the others are added and removed as the gaps need, without legend entries.
void SetStretches(QChart& chart, QAbstractAxis* x, QAbstractAxis* y, std::vector<QLineSeries*>& lines,
                  const std::vector<QList<QPointF>>& stretches) {
  const std::size_t wanted = std::max<std::size_t>(1, stretches.size());
  while (lines.size() > wanted) {
    chart.removeSeries(lines.back());
    delete lines.back();
    lines.pop_back();
  }
  while (lines.size() < wanted) {
    auto* line = new QLineSeries;
    line->setName(lines.front()->name());
    line->setPen(lines.front()->pen());
    line->setPointsVisible(lines.front()->pointsVisible());
    line->setMarkerSize(lines.front()->markerSize());
    chart.addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
    for (QLegendMarker* marker : chart.legend()->markers(line)) marker->setVisible(false);
    lines.push_back(line);
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i]->replace(i < stretches.size() ? stretches[i] : QList<QPointF>());
}

QScatterSeries* AddMarks(QChart& chart, const QString& name, QScatterSeries::MarkerShape shape, double size,
                         const QColor& colour, bool filled, QAbstractAxis* x, QAbstractAxis* y) {
  auto* marks = new QScatterSeries;
  marks->setName(name);
  marks->setMarkerShape(shape);
  marks->setMarkerSize(size);
  marks->setColor(filled ? colour : QColor(Qt::transparent));
  marks->setBorderColor(colour);
  marks->setPen(QPen(colour, 2));
  chart.addSeries(marks);
  marks->attachAxis(x);
  marks->attachAxis(y);
  return marks;
}

void ShowInLegend(QChart& chart, QAbstractSeries* series, bool shown) {
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(shown);
}

}  // namespace

SweepWindow::SweepWindow(tools::Feed& feed, QWidget* parent) : QWidget(parent, Qt::Window), sweeper_(feed) {
  setObjectName(QStringLiteral("SweepWindow"));
  setWindowTitle(QStringLiteral("frekvenční charakteristika"));
  auto* layout = new QVBoxLayout(this);

  auto* settings = new QHBoxLayout;
  const auto caption = [&](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    settings->addWidget(label);
    settings->addWidget(buddy);
  };
  const auto field = [&](const QString& label, const QString& name, int value) {
    auto* edit = new QLineEdit(QString::number(value));
    edit->setObjectName(name);
    edit->setMaximumWidth(80);
    caption(label, edit);
    return edit;
  };
  const int sliderAmplitude = feed.SliderAmplitude();
  from = field(QStringLiteral("&od [Hz]"), QStringLiteral("from"), measure::kSweepMinHz);
  to = field(QStringLiteral("&do [Hz]"), QStringLiteral("to"), measure::kSweepMaxHz);
  points = field(QStringLiteral("&bodů"), QStringLiteral("points"), measure::kSweepDefaultPoints);
  amplitude = field(QStringLiteral("&amplituda"), QStringLiteral("amplitude"),
                    sliderAmplitude > 0 ? sliderAmplitude : measure::SweepSettings{}.amplitude);
  averaging = new QSpinBox;
  averaging->setObjectName(QStringLiteral("averaging"));
  averaging->setRange(measure::kSweepMinAveraging, measure::kSweepMaxAveraging);
  averaging->setValue(measure::SweepSettings{}.averaging);
  averaging->setToolTip(QStringLiteral("Z kolika bloků záznamu se průměruje každý bod (1 až 8)."));
  caption(QStringLiteral("b&loků na bod"), averaging);
  start = new QPushButton(QStringLiteral("&Start"));
  stop = new QPushButton(QStringLiteral("S&top"));
  stop->setEnabled(false);
  settings->addWidget(start);
  settings->addWidget(stop);
  settings->addStretch();
  layout->addLayout(settings);

  auto* note = new QLabel(QStringLiteral(
      "Vstup měřeného obvodu připojte na modrý (pravý) kanál, jeho výstup na žlutý (levý) kanál. "
      "Poměr [dB] = 20·log10(žlutý / modrý), fáze žlutého vůči modrému."));
  note->setWordWrap(true);
  layout->addWidget(note);

  auto* progressRow = new QHBoxLayout;
  auto* progressColumn = new QVBoxLayout;
  progress = new QProgressBar;
  progress->setRange(0, 1);
  progress->setValue(0);
  waiting = new QLabel;
  waiting->setObjectName(QStringLiteral("waiting"));
  progressColumn->addWidget(progress);
  progressColumn->addWidget(waiting);
  status = new QLabel;
  status->setObjectName(QStringLiteral("status"));
  progressRow->addLayout(progressColumn, 1);
  progressRow->addWidget(status, 2, Qt::AlignTop);
  layout->addLayout(progressRow);

  // The picture: caption, magnitude over phase, the -3 dB line; on white, as exported.
  picture_ = new QWidget;
  picture_->setObjectName(QStringLiteral("picture"));
  picture_->setAutoFillBackground(true);
  QPalette white = picture_->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  picture_->setPalette(white);
  auto* pictureLayout = new QVBoxLayout(picture_);
  pictureLayout->setContentsMargins(6, 6, 6, 6);
  pictureLayout->setSpacing(0);
  this->caption = new QLabel;
  this->caption->setObjectName(QStringLiteral("caption"));
  this->caption->setWordWrap(true);
  pictureLayout->addWidget(this->caption);
  const QString titles[2] = {QStringLiteral("poměr [dB]"), QStringLiteral("fáze [°]")};
  QChartView* views[2];
  for (int i : {kMagnitude, kPhase}) {
    Plot& plot = plots_[i];
    plot.chart = new QChart;
    plot.chart->setBackgroundRoundness(0);
    plot.chart->setMargins(QMargins(4, 2, 4, 2));
    // The axis title once, under both plots. (Qt 6.4 leaves out a category axis's labels
    // when its title is empty or hidden, hence a blank one above.)
    plot.frequency =
        AddFrequencyAxis(*plot.chart, i == kPhase ? QStringLiteral("kmitočet [Hz]") : QStringLiteral(" "));
    plot.value = new QValueAxis;
    plot.value->setTitleText(titles[i]);
    plot.value->setLabelFormat(QStringLiteral("%g"));
    plot.value->setTickType(QValueAxis::TicksDynamic);
    plot.value->setTickAnchor(0);
    plot.value->setGridLineColor(QColor(150, 150, 150));
    plot.value->setMinorGridLineColor(QColor(225, 225, 225));
    plot.chart->addAxis(plot.value, Qt::AlignLeft);
    // Series in the order of the legend and of drawing: the reference under the sweep.
    plot.referenceLines.push_back(
        AddLine(*plot.chart, QStringLiteral("reference"), kReferenceLine, plot.frequency.grid, plot.value));
    plot.referenceLines[0]->setPen(QPen(kReferenceLine, 2, Qt::DashLine));
    plot.lines.push_back(AddLine(*plot.chart,
                                 i == kMagnitude ? QStringLiteral("poměr") : QStringLiteral("fáze"),
                                 kRatioLine, plot.frequency.grid, plot.value));
    plot.lines[0]->setPointsVisible(true);
    plot.lines[0]->setMarkerSize(3);
    if (i == kMagnitude)
      cornerMarks_ = AddMarks(*plot.chart, QStringLiteral("−3 dB"), QScatterSeries::MarkerShapeTriangle, 14,
                              kCornerMark, true, plot.frequency.grid, plot.value);
    plot.gaps = AddMarks(*plot.chart, QStringLiteral("neplatný bod"), QScatterSeries::MarkerShapeCircle, 12,
                         Qt::red, false, plot.frequency.grid, plot.value);
    plot.cursor = AddMarks(*plot.chart, QStringLiteral("kurzor"), QScatterSeries::MarkerShapeRectangle, 16,
                           Qt::black, false, plot.frequency.grid, plot.value);
    plot.chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    plot.chart->legend()->setVisible(i == kMagnitude);
    plot.chart->legend()->setAlignment(Qt::AlignTop);
    auto* view = plot.view = new QChartView(plot.chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(560, i == kMagnitude ? 300 : 240);
    view->setMouseTracking(true);
    view->setFocusPolicy(Qt::NoFocus);  // the keyboard's cursor is the table's row
    view->viewport()->installEventFilter(this);
    pictureLayout->addWidget(view, i == kMagnitude ? 5 : 4);
    views[i] = view;
    connect(plot.chart, &QChart::plotAreaChanged, this, &SweepWindow::AlignPlots);
  }
  magnitudeView = views[kMagnitude];
  phaseView = views[kPhase];
  corners = new QLabel;
  corners->setObjectName(QStringLiteral("corners"));
  pictureLayout->addWidget(corners);

  auto* body = new QHBoxLayout;
  body->addWidget(picture_, 3);
  auto* side = new QVBoxLayout;
  table = new QTableWidget(0, 6);
  table->setObjectName(QStringLiteral("table"));
  table->setHorizontalHeaderLabels({QStringLiteral("f [Hz]"), QStringLiteral("žlutý [V]"),
                                    QStringLiteral("modrý [V]"), QStringLiteral("poměr [dB]"),
                                    QStringLiteral("fáze [°]"), QStringLiteral("stav")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setTabKeyNavigation(false);  // Tab leaves the table; the arrows walk it
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setWordWrap(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setAccessibleName(QStringLiteral("body charakteristiky"));
  auto* tableLabel = new QLabel(QStringLiteral("bod&y (šipkami posunete kurzor):"));
  tableLabel->setBuddy(table);
  side->addWidget(tableLabel);
  side->addWidget(table, 1);
  referenceInfo = new QLabel;
  referenceInfo->setObjectName(QStringLiteral("referenceInfo"));
  referenceInfo->setWordWrap(true);
  saveReference = new QPushButton(QStringLiteral("&uložit jako referenci"));
  saveReference->setToolTip(
      QStringLiteral("Tento průběh se ponechá a další se kreslí proti němu (např. změřte přímý spoj)."));
  normalise = new QCheckBox(QStringLiteral("&normovat k referenci"));
  normalise->setToolTip(
      QStringLiteral("Ukazuje rozdíl proti referenci: odečte vlastní průběh zvukové karty."));
  clearReference = new QPushButton(QStringLiteral("&zrušit referenci"));
  auto* referenceRow = new QHBoxLayout;
  referenceRow->addWidget(saveReference);
  referenceRow->addWidget(clearReference);
  side->addWidget(referenceInfo);
  side->addLayout(referenceRow);
  side->addWidget(normalise);
  body->addLayout(side, 2);
  layout->addLayout(body, 1);

  auto* bottom = new QHBoxLayout;
  cursor = new QLabel;
  cursor->setObjectName(QStringLiteral("cursor"));
  cursor->setTextInteractionFlags(Qt::TextSelectableByMouse);
  saveCsv = new QPushButton(QStringLiteral("uložit &CSV…"));
  savePng = new QPushButton(QStringLiteral("uložit &obrázek…"));
  bottom->addWidget(cursor, 1);
  bottom->addWidget(saveCsv);
  bottom->addWidget(savePng);
  layout->addLayout(bottom);

  QWidget* order[] = {from,      to,      points, amplitude,     averaging,
                      start,     stop,    table,  saveReference, clearReference,
                      normalise, saveCsv, savePng};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(start, &QPushButton::clicked, this, &SweepWindow::Start);
  connect(stop, &QPushButton::clicked, &sweeper_, &tools::Sweeper::Stop);
  connect(&sweeper_, &tools::Sweeper::Measuring, this, [this](int index, int count, int frequencyHz) {
    progress->setRange(0, count);
    progress->setValue(index);
    status->setText(QStringLiteral("bod %1 z %2: %3 Hz").arg(index + 1).arg(count).arg(frequencyHz));
  });
  connect(&sweeper_, &tools::Sweeper::Waiting, this,
          [this](bool waits) { waiting->setText(waits ? QStringLiteral("čekám na zvuk…") : QString()); });
  connect(&sweeper_, &tools::Sweeper::Point, this, &SweepWindow::AddPoint);
  connect(&sweeper_, &tools::Sweeper::Finished, this, &SweepWindow::Finished);
  // The devices the sweep measures on, as the readings name them.
  connect(&feed, &tools::Feed::Buffer, this, [this](const instrument::Reading& reading) {
    if (!sweeper_.Running() || !reading.live) return;
    sweep_.captureDevice = QString::fromStdString(reading.captureDevice);
    sweep_.playbackDevice = QString::fromStdString(reading.playbackDevice);
  });
  connect(table, &QTableWidget::currentCellChanged, this, [this](int row) { SetCursor(row); });
  connect(saveReference, &QPushButton::clicked, this, [this] {
    reference_ = points_;
    referenceSweep_ = sweep_;
    Redraw();
    EnableControls();
  });
  connect(clearReference, &QPushButton::clicked, this, [this] {
    reference_.clear();
    normalise->setChecked(false);
    Redraw();
    EnableControls();
  });
  connect(normalise, &QCheckBox::toggled, this, &SweepWindow::Redraw);
  connect(saveCsv, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("uložit CSV"),
                                     QStringLiteral("charakteristika.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty() && !SaveCsv(path)) status->setText(QStringLiteral("Soubor nelze zapsat: ") + path);
  });
  connect(savePng, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("uložit obrázek"),
                                     QStringLiteral("charakteristika.png"), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty() && !SavePng(path)) status->setText(QStringLiteral("Soubor nelze zapsat: ") + path);
  });
  resize(1240, 760);
  Redraw();
  EnableControls();
}

bool SweepWindow::ReadSettings(measure::SweepSettings& s, QString& why) const {
  const struct {
    QLineEdit* edit;
    int* value;
    const char* name;
  } fields[] = {{from, &s.fromHz, "Počáteční kmitočet"},
                {to, &s.toHz, "Koncový kmitočet"},
                {points, &s.points, "Počet bodů"},
                {amplitude, &s.amplitude, "Amplituda"}};
  for (const auto& f : fields) {
    bool ok = false;
    *f.value = f.edit->text().trimmed().toInt(&ok);
    if (!ok) {
      why = QStringLiteral("%1 „%2“ není celé číslo.").arg(QString::fromUtf8(f.name), f.edit->text());
      return false;
    }
  }
  s.averaging = averaging->value();
  const QString band = QStringLiteral("%1 až %2 Hz").arg(measure::kSweepMinHz).arg(measure::kSweepMaxHz);
  switch (measure::CheckSweep(s)) {
    case measure::SweepFault::None:
      return true;
    case measure::SweepFault::FromOutside:
      why = QStringLiteral("Počáteční kmitočet %1 Hz je mimo %2.").arg(s.fromHz).arg(band);
      break;
    case measure::SweepFault::ToOutside:
      why = QStringLiteral("Koncový kmitočet %1 Hz je mimo %2.").arg(s.toHz).arg(band);
      break;
    case measure::SweepFault::FromNotBelowTo:
      why =
          QStringLiteral("Počáteční kmitočet %1 Hz není nižší než koncový %2 Hz.").arg(s.fromHz).arg(s.toHz);
      break;
    case measure::SweepFault::PointsOutside:
      why = QStringLiteral("Počet bodů %1 je mimo %2 až %3.")
                .arg(s.points)
                .arg(measure::kSweepMinPoints)
                .arg(measure::kSweepMaxPoints);
      break;
    case measure::SweepFault::PointsCoincide:
      why = QStringLiteral("Při %1 bodech by se kmitočty opakovaly; od %2 do %3 Hz se vejde nejvýše %4 bodů.")
                .arg(s.points)
                .arg(s.fromHz)
                .arg(s.toHz)
                .arg(measure::MostDistinctPoints(s.fromHz, s.toHz));
      break;
    case measure::SweepFault::AmplitudeOutside:
      why = QStringLiteral("Amplituda %1 je mimo %2 až %3.")
                .arg(s.amplitude)
                .arg(measure::kSweepMinAmplitude)
                .arg(measure::kSweepMaxAmplitude);
      break;
    case measure::SweepFault::AveragingOutside:
      why = QStringLiteral("Průměrování %1 je mimo %2 až %3.")
                .arg(s.averaging)
                .arg(measure::kSweepMinAveraging)
                .arg(measure::kSweepMaxAveraging);
      break;
  }
  return false;
}

void SweepWindow::Start() {
  QString why;
  measure::SweepSettings settings;
  if (!ReadSettings(settings, why)) {
    status->setText(why);
    return;
  }
  if (!sweeper_.Start(settings)) return;
  sweep_ = Sweep{settings, QDateTime::currentDateTime(), {}, {}};
  points_.clear();
  table->setRowCount(0);
  cursor_ = -1;
  cursor->clear();
  waiting->clear();
  Redraw();
  EnableControls();
}

void SweepWindow::Show(const measure::SweepSettings& settings,
                       const std::vector<measure::SweepPoint>& shown) {
  sweep_ = Sweep{settings, QDateTime::currentDateTime(), {}, {}};
  points_.clear();
  table->setRowCount(0);
  cursor_ = -1;
  for (const measure::SweepPoint& p : shown) {
    points_.push_back(p);
    AddTableRow(p);
  }
  Redraw();
  EnableControls();
}

void SweepWindow::AddPoint(const measure::SweepPoint& p) {
  points_.push_back(p);
  AddTableRow(p);
  progress->setValue(static_cast<int>(points_.size()));
  Redraw();
}

void SweepWindow::AddTableRow(const measure::SweepPoint& p) {
  const int row = table->rowCount();
  table->insertRow(row);
  const QString cells[] = {QString::number(p.frequencyHz),
                           SignificantNumber(p.yellowV, 4),
                           SignificantNumber(p.blueV, 4),
                           p.valid ? Optional(p.ratioDb, 2) : QStringLiteral("--"),
                           p.valid ? Optional(p.phaseDeg, 1) : QStringLiteral("--"),
                           FaultText(p.valid ? measure::PointFault::None : p.fault)};
  for (int column = 0; column < 6; ++column) {
    auto* item = new QTableWidgetItem(cells[column]);
    item->setTextAlignment(column < 5 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (!p.valid) item->setForeground(Qt::red);
    table->setItem(row, column, item);
  }
}

void SweepWindow::Finished(bool complete) {
  waiting->clear();
  EnableControls();
  status->setText(complete ? QStringLiteral("hotovo: %1 bodů").arg(points_.size())
                           : QStringLiteral("zastaveno po %1 bodech").arg(points_.size()));
}

void SweepWindow::EnableControls() {
  const bool running = sweeper_.Running();
  start->setEnabled(!running);
  stop->setEnabled(running);
  for (QWidget* w : std::initializer_list<QWidget*>{from, to, points, amplitude, averaging})
    w->setEnabled(!running);
  saveReference->setEnabled(!running && !points_.empty());
  clearReference->setEnabled(!reference_.empty());
  normalise->setEnabled(!reference_.empty());
}

void SweepWindow::Redraw() {
  const bool against = normalise->isChecked() && !reference_.empty();
  trace_ = against ? measure::BodeTrace(points_, reference_) : measure::BodeTrace(points_);
  corners_ = measure::MinusThreeDbPoints(trace_);
  // The reference drawn behind the sweep (not when the sweep is shown against it).
  const std::vector<measure::BodeSample> behind =
      !against && !reference_.empty() ? measure::BodeTrace(reference_) : std::vector<measure::BodeSample>();

  const auto frequencies = [](const std::vector<measure::BodeSample>& samples) {
    std::vector<double> f;
    for (const auto& s : samples) f.push_back(s.frequencyHz);
    return f;
  };
  const auto magnitudes = [](const std::vector<measure::BodeSample>& samples) {
    std::vector<std::optional<double>> db;
    for (const auto& s : samples) db.push_back(s.db);
    return db;
  };
  const std::vector<std::optional<double>> values[2] = {magnitudes(trace_), measure::UnwrappedPhase(trace_)};
  const std::vector<std::optional<double>> behindValues[2] = {magnitudes(behind),
                                                              measure::UnwrappedPhase(behind)};
  const std::vector<double> f = frequencies(trace_), behindF = frequencies(behind);

  double fromHz = sweep_.settings.fromHz, toHz = sweep_.settings.toHz;
  if (!behind.empty()) {
    fromHz = std::min(fromHz, behind.front().frequencyHz);
    toHz = std::max(toHz, behind.back().frequencyHz);
  }
  for (int i : {kMagnitude, kPhase}) {
    Plot& plot = plots_[i];
    plot.frequency.SetRange(fromHz, toHz);
    std::vector<double> drawn;
    for (const auto* list : {&values[i], &behindValues[i]})
      for (const auto& v : *list)
        if (v) drawn.push_back(*v);
    if (i == kMagnitude && corners_.passbandDb) drawn.push_back(*corners_.passbandDb - 3);
    const Range range = i == kMagnitude ? Fit(drawn, 1, 10, 20, 100, 20) : Fit(drawn, 5, 45, 90, 360, 180);
    plot.value->setRange(range.low, range.high);
    plot.value->setTickInterval(range.step);
    plot.value->setMinorTickCount(i == kMagnitude ? 1 : 0);
    // Gaps are marked just above the bottom edge, so that the whole ring shows: a row of
    // marks along the frequency axis, never at a value.
    plot.bottom = range.low + (range.high - range.low) * 0.03;
    plot.value->setTitleText(
        against ? (i == kMagnitude ? QStringLiteral("poměr k referenci [dB]")
                                   : QStringLiteral("fáze k referenci [°]"))
                : (i == kMagnitude ? QStringLiteral("poměr [dB]") : QStringLiteral("fáze [°]")));
    SetStretches(*plot.chart, plot.frequency.grid, plot.value, plot.lines, Stretches(f, values[i]));
    SetStretches(*plot.chart, plot.frequency.grid, plot.value, plot.referenceLines,
                 Stretches(behindF, behindValues[i]));
    ShowInLegend(*plot.chart, plot.referenceLines[0], !behind.empty());
    QList<QPointF> gaps;
    for (std::size_t k = 0; k < values[i].size(); ++k)
      if (!values[i][k]) gaps.append(QPointF(f[k], plot.bottom));
    plot.gaps->replace(gaps);
  }
  QList<QPointF> cornerPoints;
  QStringList cornerTexts;
  for (double hz : corners_.frequenciesHz) {
    cornerPoints.append(QPointF(hz, *corners_.passbandDb - 3));
    cornerTexts << QStringLiteral("%1 Hz").arg(std::lround(hz));
  }
  cornerMarks_->replace(cornerPoints);
  cornerMarks_->setName(cornerTexts.isEmpty() ? QStringLiteral("−3 dB")
                                              : QStringLiteral("−3 dB: ") + cornerTexts.join(", "));
  ShowInLegend(*plots_[kMagnitude].chart, cornerMarks_, !cornerTexts.isEmpty());
  if (!corners_.passbandDb)
    corners->setText(QStringLiteral("body −3 dB: žádné platné body"));
  else if (cornerTexts.isEmpty())
    corners->setText(QStringLiteral("body −3 dB (3 dB pod maximem %1 dB): nenalezeny")
                         .arg(Number(*corners_.passbandDb, 2)));
  else
    corners->setText(QStringLiteral("body −3 dB (3 dB pod maximem %1 dB): %2")
                         .arg(Number(*corners_.passbandDb, 2), cornerTexts.join(QStringLiteral(", "))));
  referenceInfo->setText(reference_.empty() ? QStringLiteral("reference: žádná")
                                            : QStringLiteral("reference: ") + SweepText(referenceSweep_));
  this->caption->setText(Caption());
  DrawCursor();
}

QString SweepWindow::SweepText(const Sweep& s) const {
  QString text =
      QStringLiteral("%7, %1–%2 Hz, bodů %3, bloků na bod %4, amplituda %5 (%6)")
          .arg(s.settings.fromHz)
          .arg(s.settings.toHz)
          .arg(s.settings.points)
          .arg(s.settings.averaging)
          .arg(s.settings.amplitude)
          .arg(QString::fromStdString(generator::AmplitudeText(s.settings.amplitude)), DateText(s.startedAt));
  return text;
}

QString SweepWindow::Caption() const {
  const auto calibration = [](const std::vector<measure::SweepPoint>& list) {
    const auto calibrated =
        std::count_if(list.begin(), list.end(), [](const auto& p) { return p.calibrated; });
    if (list.empty()) return QStringLiteral("kalibrace: bez bodů");
    if (calibrated == static_cast<long>(list.size())) return QStringLiteral("kalibrováno");
    return calibrated == 0 ? QStringLiteral("nekalibrováno") : QStringLiteral("kalibrováno jen zčásti");
  };
  const auto device = [](const QString& name) { return name.isEmpty() ? QStringLiteral("neznámé") : name; };
  QString text = QStringLiteral("Frekvenční charakteristika: %1\nvstup: %2, výstup: %3; %4")
                     .arg(SweepText(sweep_), device(sweep_.captureDevice), device(sweep_.playbackDevice),
                          calibration(points_));
  if (!reference_.empty())
    text += (normalise->isChecked() ? QStringLiteral("\nnormováno k referenci: ")
                                    : QStringLiteral("\nreference (čárkovaně): ")) +
            SweepText(referenceSweep_) + QStringLiteral("; ") + calibration(reference_);
  return text;
}

void SweepWindow::SetCursor(int index) {
  if (index < -1 || index >= static_cast<int>(points_.size())) index = -1;
  if (index == cursor_) return;
  cursor_ = index;
  if (table->currentRow() != index) table->selectRow(index);
  DrawCursor();
}

void SweepWindow::DrawCursor() {
  for (int i : {kMagnitude, kPhase}) {
    QList<QPointF> at;
    if (cursor_ >= 0 && cursor_ < static_cast<int>(trace_.size())) {
      const std::vector<std::optional<double>> phase =
          i == kPhase ? measure::UnwrappedPhase(trace_) : std::vector<std::optional<double>>();
      const std::optional<double> value = i == kMagnitude ? trace_[cursor_].db : phase[cursor_];
      at.append(QPointF(trace_[cursor_].frequencyHz, value ? *value : plots_[i].bottom));
    }
    plots_[i].cursor->replace(at);
  }
  cursor->setText(cursor_ >= 0 ? CursorText(points_[cursor_].frequencyHz) : QString());
}

QString SweepWindow::CursorText(double frequencyHz) const {
  const int i = measure::NearestPoint(points_, frequencyHz);
  if (i < 0) return {};
  const measure::SweepPoint& p = points_[i];
  QString text = QStringLiteral("%1 Hz: žlutý %2 V, modrý %3 V")
                     .arg(p.frequencyHz)
                     .arg(SignificantNumber(p.yellowV, 4), SignificantNumber(p.blueV, 4));
  if (!p.valid) return text + QStringLiteral(", ") + FaultText(p.fault);
  text += QStringLiteral(", poměr %1 dB, fáze %2°").arg(Optional(p.ratioDb, 2), Optional(p.phaseDeg, 1));
  if (normalise->isChecked() && !reference_.empty() && i < static_cast<int>(trace_.size())) {
    const measure::BodeSample& s = trace_[i];
    text += s.db ? QStringLiteral("; k referenci %1 dB, %2°").arg(Number(*s.db, 2), Optional(s.deg, 1))
                 : QStringLiteral("; reference zde nemá platný bod");
  }
  return text;
}

std::vector<QLineSeries*> SweepWindow::Lines(int plot) const { return plots_[plot].lines; }
std::vector<QLineSeries*> SweepWindow::ReferenceLines(int plot) const { return plots_[plot].referenceLines; }
QScatterSeries* SweepWindow::GapMarks(int plot) const { return plots_[plot].gaps; }

// Both plots' areas start and end at the same x, so that one frequency lies above the
// other: each chart's left and right margins grow by what its labels are narrower than the
// other's. Done once both charts have laid themselves out (a chart's plot area follows its
// margins only at its next layout).
void SweepWindow::AlignPlots() {
  if (alignQueued_) return;
  alignQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        alignQueued_ = false;
        constexpr int kMargin = 4;
        double left[2], right[2];
        for (int i : {kMagnitude, kPhase}) {
          const QRectF area = plots_[i].chart->plotArea();
          if (area.isEmpty()) return;
          const QMargins m = plots_[i].chart->margins();
          left[i] = area.left() - m.left();
          right[i] = plots_[i].chart->size().width() - area.right() - m.right();
        }
        const double wantLeft = std::max(left[0], left[1]), wantRight = std::max(right[0], right[1]);
        for (int i : {kMagnitude, kPhase}) {
          const QMargins m = plots_[i].chart->margins();
          const QMargins wanted(kMargin + static_cast<int>(std::lround(wantLeft - left[i])), m.top(),
                                kMargin + static_cast<int>(std::lround(wantRight - right[i])), m.bottom());
          if (wanted != m) plots_[i].chart->setMargins(wanted);
        }
      },
      Qt::QueuedConnection);
}

bool SweepWindow::eventFilter(QObject* watched, QEvent* event) {
  for (int i : {kMagnitude, kPhase}) {
    if (plots_[i].view && watched == plots_[i].view->viewport() && event->type() == QEvent::MouseMove) {
      const QPointF at =
          plots_[i].chart->mapToValue(static_cast<QMouseEvent*>(event)->position(), plots_[i].lines[0]);
      SetCursor(measure::NearestPoint(points_, at.x()));
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SweepWindow::closeEvent(QCloseEvent* event) {
  sweeper_.Stop();  // the slider's setting plays again
  QWidget::closeEvent(event);
}

bool SweepWindow::SaveCsv(const QString& path) const {
  std::string text = measure::SweepCsvHeader();
  for (const measure::SweepPoint& p : points_) text += measure::SweepCsvLine(p);
  return WriteFile(path, text);
}

QImage SweepWindow::Picture() const {
  const QSize size = picture_->size();
  const double scale = std::max(1.0, static_cast<double>(kPictureMinWidth) / size.width());
  QImage image(static_cast<int>(std::ceil(size.width() * scale)),
               static_cast<int>(std::ceil(size.height() * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  picture_->render(&painter);
  return image;
}

bool SweepWindow::SavePng(const QString& path) const { return Picture().save(path, "PNG"); }

}  // namespace ui
