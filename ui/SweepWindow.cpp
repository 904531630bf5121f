/*
 * Runs a frequency sweep from a settings form and shows its points as a Bode plot, a table and a
 * cursor line, optionally against a stored reference. Start checks the form and starts sweeper_,
 * whose signals then bring progress, the points one by one, and the end. Each point goes into
 * points_ and into the table at the same index; Redraw derives the trace, the -3 dB points and the
 * caption from points_ and reference_. The table and the plot share one cursor, an index into
 * points_ with -1 for none. EnableControls has to follow changes of the running state and of the
 * reference.
 */
#include "ui/SweepWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/CzechPlural.h"
#include "generator/Sine.h"
#include "instrument/Reading.h"

namespace ui {

namespace {

// A point's validity in words, as the table and the cursor say it: the measurement's words
// for a fault, and where a valid point lacks a number, why.
QString StateText(const measure::SweepPoint& p) {
  // The tests go from the gravest lack to the least: a fault hides the rest, and a missing ratio
  // is named before a missing phase, so a point lacking both is described by its output alone.
  if (!p.valid) return QStringLiteral("neplatný: ") + QString::fromStdString(measure::FaultText(p.fault));
  if (!p.ratioDb) return QStringLiteral("platný, výstup pod rozlišením");
  return p.phaseDeg ? QStringLiteral("platný") : QStringLiteral("platný, fáze pod rozlišením");
}

// The table's columns: the title, and how a screen reader says a cell ("poměr -3.01 dB"):
// it reads a row cell by cell, and a bare number would not say what it is.
struct Column {
  const char* title;
  const char* spokenBefore;
  const char* spokenUnit;
};
// clang-format off
constexpr Column kColumns[] = {
    {"f [Hz]",     "",       " Hz"},
    {"žlutý [V]",  "žlutý ", " V"},
    {"modrý [V]",  "modrý ", " V"},
    {"poměr [dB]", "poměr ", " dB"},
    {"fáze [°]",   "fáze ",  "°"},
    {"stav",       "",       ""},
};
// clang-format on
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
// The state comes last in kColumns; AddTableRow relies on that when it aligns the columns before
// it to the right.
constexpr int kStateColumn = kColumnCount - 1;
// Also serves as a mark: AddTableRow compares cells with it to say "chybí" in place of two dashes.
const QString kMissing = QStringLiteral("--");

QString Optional(const std::optional<double>& value, int decimals) {
  return value ? Number(*value, decimals) : kMissing;
}

// "2. 1. 2027 13:52", whatever the locale.
QString DateText(const QDateTime& at) {
  return QStringLiteral("%1. %2. %3 %4")
      .arg(at.date().day())
      .arg(at.date().month())
      .arg(at.date().year())
      .arg(at.time().toString(QStringLiteral("HH:mm")));
}

}  // namespace

SweepWindow::SweepWindow(tools::Feed& feed, QWidget* parent) : QWidget(parent, Qt::Window), sweeper_(feed) {
  setObjectName(QStringLiteral("SweepWindow"));
  setWindowTitle(QStringLiteral("frekvenční charakteristika"));
  auto* layout = new QVBoxLayout(this);

  auto* settings = new QHBoxLayout;
  // Puts a label and its control side by side and makes the control the label's buddy, so the
  // shortcut letter in the label moves the focus there.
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
  // The sweep starts from the loudness already set on the slider; where that is zero or less, the
  // default of SweepSettings is used.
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
  // A range of 0 to 1 with the value 0 shows an empty bar; 0 to 0 would make Qt show a busy
  // indicator before anything runs.
  progress->setRange(0, 1);
  progress->setValue(0);
  waiting = new QLabel;
  waiting->setObjectName(QStringLiteral("waiting"));
  progressColumn->addWidget(progress);
  progressColumn->addWidget(waiting);
  status = new vcl::TNotice(QStringLiteral("stav"));
  status->setObjectName(QStringLiteral("status"));
  progressRow->addLayout(progressColumn, 1);
  progressRow->addWidget(status, 2, Qt::AlignTop);
  layout->addLayout(progressRow);

  plot = new BodePlot;
  plot->setAccessibleName(QStringLiteral("graf charakteristiky"));  // described by its caption
  auto* body = new QHBoxLayout;
  body->addWidget(plot, 4);
  auto* side = new QVBoxLayout;
  table = new QTableWidget(0, kColumnCount);
  table->setObjectName(QStringLiteral("table"));
  QStringList titles;
  for (const Column& c : kColumns) titles << QString::fromUtf8(c.title);
  table->setHorizontalHeaderLabels(titles);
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
  body->addLayout(side, 3);
  layout->addLayout(body, 1);

  auto* bottom = new QHBoxLayout;
  cursor = new QLabel;
  cursor->setObjectName(QStringLiteral("cursor"));
  cursor->setTextInteractionFlags(Qt::TextSelectableByMouse);
  saveCsv = new QPushButton(QStringLiteral("uložit &CSV…"));
  savePng = new QPushButton(QStringLiteral("uložit obráze&k…"));
  bottom->addWidget(cursor, 1);
  bottom->addWidget(saveCsv);
  bottom->addWidget(savePng);
  layout->addLayout(bottom);

  // The order of Tab is set by hand, from the settings through the table to the exports. The chain
  // is linked pair by pair from its start, after the layouts have made the controls children of
  // this window.
  QWidget* order[] = {from,      to,      points, amplitude,     averaging,
                      start,     stop,    table,  saveReference, clearReference,
                      normalise, saveCsv, savePng};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(start, &QPushButton::clicked, this, &SweepWindow::Start);
  connect(stop, &QPushButton::clicked, &sweeper_, &tools::Sweeper::Stop);
  // The index counts from zero and equals the number of points already done: for index 0 of 30 the
  // bar stands at 0 and the text says "bod 1 z 30".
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
    // Readings keep coming when no sweep runs; without this test they would overwrite the devices
    // of a finished sweep, which its caption still names.
    if (!sweeper_.Running() || !reading.live) return;
    sweep_.captureDevice = QString::fromStdString(reading.captureDevice);
    sweep_.playbackDevice = QString::fromStdString(reading.playbackDevice);
  });
  // Selecting a row moves the shared cursor, and SetCursor in turn selects the row for a cursor
  // moved on the plot. The equality test in SetCursor ends this circle.
  connect(table, &QTableWidget::currentCellChanged, this, [this](int row) { SetCursor(row); });
  connect(plot, &BodePlot::Hovered, this,
          [this](double frequencyHz) { SetCursor(measure::NearestPoint(points_, frequencyHz)); });
  connect(saveReference, &QPushButton::clicked, this, [this] {
    // Copies of the points and of their settings, so a later sweep leaves the reference as it was.
    reference_ = points_;
    referenceSweep_ = sweep_;
    Redraw();
    EnableControls();
  });
  connect(clearReference, &QPushButton::clicked, this, [this] {
    // Emptied before the box is unchecked: unchecking runs Redraw through toggled, which then
    // already finds no reference. The explicit Redraw below is needed when the box was not checked
    // and no signal comes.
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
    if (!path.isEmpty() && !SaveCsv(path)) status->Say(QStringLiteral("Soubor nelze zapsat: ") + path);
  });
  connect(savePng, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("uložit obrázek"),
                                     QStringLiteral("charakteristika.png"), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty() && !SavePng(path)) status->Say(QStringLiteral("Soubor nelze zapsat: ") + path);
  });
  resize(1240, 760);
  // No sweep exists yet, so this pass gives the empty plot, the caption saying that nothing was
  // measured and the text for a missing reference.
  Redraw();
  EnableControls();
}

// Fills s from the form and returns true if a sweep can run with it; otherwise why holds a
// sentence for the user. On false s may be partly filled, so the caller must not use it.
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
    // toInt refuses the whole text if any of it is not a whole number, so "1e3", "20,5" and an
    // empty field end here with the field named, while blanks around the digits are tolerated.
    bool ok = false;
    *f.value = f.edit->text().trimmed().toInt(&ok);
    if (!ok) {
      why = QStringLiteral("%1 „%2“ není celé číslo.").arg(QString::fromUtf8(f.name), f.edit->text());
      return false;
    }
  }
  s.averaging = averaging->value();
  const QString band = QStringLiteral("%1 až %2 Hz").arg(measure::kSweepMinHz).arg(measure::kSweepMaxHz);
  // The numbers are readable; whether they make a sweep is decided by CheckSweep. Each fault sets
  // its own sentence and leaves the switch for the common return false.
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
    // Frequencies are passed as whole hertz, so a narrow band holds few different ones: from 100
    // to 102 Hz there are three at most. The message tells the user how many would fit.
    case measure::SweepFault::PointsCoincide:
      why = QStringLiteral("Při %1 bodech by se kmitočty opakovaly; od %2 do %3 Hz je místo nejvýše pro %4.")
                .arg(s.points)
                .arg(s.fromHz)
                .arg(s.toHz)
                .arg(QString::fromStdString(
                    kavolt::CzechCount(measure::MostDistinctPoints(s.fromHz, s.toHz), kavolt::kPoints)));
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

// Nothing shown is touched until the settings have passed and the sweeper has accepted them, so a
// refused start leaves the last sweep on screen.
void SweepWindow::Start() {
  QString why;
  measure::SweepSettings settings;
  if (!ReadSettings(settings, why)) {
    status->Say(why);
    return;
  }
  if (!sweeper_.Start(settings)) return;
  // The devices start out empty and are filled by the first live reading that arrives during the
  // sweep.
  sweep_ = Sweep{settings, QDateTime::currentDateTime(), {}, {}};
  // Cleared before the table: if emptying the table reports a change of the current cell,
  // SetCursor finds no points and takes any index for -1.
  points_.clear();
  table->setRowCount(0);
  // Must precede Redraw, which ends in DrawCursor: an index left from the last sweep would read
  // past the end of the emptied points_.
  cursor_ = -1;
  cursor->clear();
  waiting->clear();
  Redraw();
  EnableControls();
  // Start and the settings are disabled now: the focus goes where the points come, not
  // to whatever control Qt would pick next.
  table->setFocus(Qt::OtherFocusReason);
}

// Shows finished points without running the sweeper, dated with the current time. The device names
// stay empty, so the caption calls them "neznámé". All the points are added first and drawn once,
// where AddPoint draws after each.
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

// The point enters points_ and the table together, since a table row is used directly as an index
// into points_. EnableControls is not needed here: while the sweep runs, saving a reference stays
// disabled however many points there are.
void SweepWindow::AddPoint(const measure::SweepPoint& p) {
  points_.push_back(p);
  AddTableRow(p);
  progress->setValue(static_cast<int>(points_.size()));
  Redraw();
}

void SweepWindow::AddTableRow(const measure::SweepPoint& p) {
  const int row = table->rowCount();
  table->insertRow(row);
  // In the order of kColumns. An invalid point keeps its two voltages, which may help to explain
  // the fault, but its ratio and phase are replaced by dashes even if they hold numbers.
  const QString cells[kColumnCount] = {QString::number(p.frequencyHz),
                                       SignificantNumber(p.yellowV, 4),
                                       SignificantNumber(p.blueV, 4),
                                       p.valid ? Optional(p.ratioDb, 2) : kMissing,
                                       p.valid ? Optional(p.phaseDeg, 1) : kMissing,
                                       StateText(p)};
  for (int column = 0; column < kColumnCount; ++column) {
    auto* item = new QTableWidgetItem(cells[column]);
    const Column& c = kColumns[column];
    // A missing ratio is spoken as "poměr chybí", without the unit; a present one gets both the
    // words before it and the unit after it.
    item->setData(Qt::AccessibleTextRole,
                  QString::fromUtf8(c.spokenBefore) +
                      (cells[column] == kMissing ? QStringLiteral("chybí")
                                                 : cells[column] + QString::fromUtf8(c.spokenUnit)));
    item->setTextAlignment(column < kStateColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    if (!p.valid) item->setForeground(Qt::red);
    // The explanation belongs to valid points with a gap; an invalid point already has its fault
    // in the cell.
    if (column == kStateColumn && p.valid && (!p.ratioDb || !p.phaseDeg))
      item->setToolTip(
          QStringLiteral("Výstup obvodu je na tomto kmitočtu menší, než karta rozliší: "
                         "číslo by nebylo změřené, proto chybí."));
    // The table takes ownership of the item, so it is freed when the rows are cleared.
    table->setItem(row, column, item);
  }
}

// Called for a completed and for a stopped sweep alike; the points measured so far stay in both
// cases.
void SweepWindow::Finished(bool complete) {
  waiting->clear();
  // Asks Running() anew, so the sweeper has to be out of its running state by the time it emits
  // Finished, or Start would stay disabled.
  EnableControls();
  // Czech needs another case of the noun after "po", hence the two sets of word forms for the same
  // count.
  status->Say(complete ? QStringLiteral("hotovo: %1")
                             .arg(QString::fromStdString(
                                 kavolt::CzechCount(static_cast<long long>(points_.size()), kavolt::kPoints)))
                       : QStringLiteral("zastaveno po %1")
                             .arg(QString::fromStdString(kavolt::CzechCount(
                                 static_cast<long long>(points_.size()), kavolt::kPointsAfter))));
}

// Derives each control's state from the sweeper, points_ and reference_, so repeated calls do no
// harm. The reference may be cleared or normalised against while a sweep runs, but it can be saved
// only from a sweep at rest.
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
  // A checked box counts only with a reference present; CursorText makes the same test, so the
  // plot and the cursor line agree.
  const bool against = normalise->isChecked() && !reference_.empty();
  trace_ = against ? measure::BodeTrace(points_, reference_) : measure::BodeTrace(points_);
  // Taken from the trace as shown: when normalised, these are the -3 dB points of the difference
  // from the reference, not of the raw ratio.
  corners_ = measure::MinusThreeDbPoints(trace_);
  // The reference is drawn behind the sweep, but not when the sweep is shown against it.
  plot->Draw(
      sweep_.settings.fromHz, sweep_.settings.toHz, trace_,
      !against && !reference_.empty() ? measure::BodeTrace(reference_) : std::vector<measure::BodeSample>(),
      corners_, against);
  referenceInfo->setText(reference_.empty() ? QStringLiteral("reference: žádná")
                                            : QStringLiteral("reference: ") + SweepText(referenceSweep_));
  plot->SetCaption(Caption());
  // The plot's picture says nothing to a screen reader, so the caption serves as its description
  // too.
  plot->setAccessibleDescription(Caption());
  // Comes last because the cursor's text reads trace_, which changes with each new point and with
  // the normalisation.
  DrawCursor();
}

QString SweepWindow::SweepText(const Sweep& s) const {
  // Each arg fills the lowest marker left, so %7 can stand in front and still get the date, the
  // last value. The final call fills %6 and %7 together, and percent signs in the source's text
  // are not mistaken for markers.
  return QStringLiteral("%7, %1–%2 Hz, bodů %3, bloků na bod %4, amplituda %5 (%6)")
      .arg(s.settings.fromHz)
      .arg(s.settings.toHz)
      .arg(s.settings.points)
      .arg(s.settings.averaging)
      .arg(s.settings.amplitude)
      .arg(QString::fromStdString(instrument::SourceReading(s.settings.amplitude, std::nullopt).text),
           DateText(s.startedAt));
}

QString SweepWindow::Caption() const {
  // The devices and the calibration of a sweep's points.
  const auto where = [](const Sweep& sweep, const std::vector<measure::SweepPoint>& list) {
    const auto device = [](const QString& name) { return name.isEmpty() ? QStringLiteral("neznámé") : name; };
    // Each point carries its own calibration flag, as it may change during a sweep: 5 of 5 reads
    // "kalibrováno", 0 of 5 "nekalibrováno" and 3 of 5 "kalibrováno jen zčásti".
    const auto calibrated =
        std::count_if(list.begin(), list.end(), [](const auto& p) { return p.calibrated; });
    // The empty list is tested first; otherwise its count of 0 would equal its size and it would
    // pass for calibrated.
    const QString calibration = list.empty() ? QStringLiteral("kalibrace: bez bodů")
                                : calibrated == static_cast<long>(list.size()) ? QStringLiteral("kalibrováno")
                                : calibrated == 0 ? QStringLiteral("nekalibrováno")
                                                  : QStringLiteral("kalibrováno jen zčásti");
    return QStringLiteral("vstup: %1, výstup: %2; %3")
        .arg(device(sweep.captureDevice), device(sweep.playbackDevice), calibration);
  };
  // startedAt is set by Start and Show; until one of them has run there are no settings worth
  // describing.
  if (!sweep_.startedAt.isValid()) return QStringLiteral("Frekvenční charakteristika: zatím nic nezměřeno");
  QString text = QStringLiteral("Frekvenční charakteristika: ") + SweepText(sweep_) + QStringLiteral("\n") +
                 where(sweep_, points_);
  // The reference is named with its own settings, devices and calibration, since it may come from
  // another setup than the sweep in front of it.
  if (!reference_.empty())
    text += (normalise->isChecked() ? QStringLiteral("\nnormováno k referenci: ")
                                    : QStringLiteral("\nreference (čárkovaně): ")) +
            SweepText(referenceSweep_) + QStringLiteral("; ") + where(referenceSweep_, reference_);
  return text;
}

void SweepWindow::SetCursor(int index) {
  // An index outside points_ means no cursor, so DrawCursor can use cursor_ without a check of the
  // upper bound.
  if (index < -1 || index >= static_cast<int>(points_.size())) index = -1;
  if (index == cursor_) return;
  // Stored before the row is selected: selectRow emits currentCellChanged, which calls this method
  // again with the same index, and that inner call then returns at once. A call that came from the
  // table finds its row current and selects nothing.
  cursor_ = index;
  if (table->currentRow() != index) table->selectRow(index);
  DrawCursor();
}

void SweepWindow::DrawCursor() {
  plot->DrawCursor(cursor_);
  // The point is passed by its own frequency, and CursorText finds it again as the nearest one.
  cursor->setText(cursor_ >= 0 ? CursorText(points_[cursor_].frequencyHz) : QString());
}

// Describes the point nearest to the given frequency; the text is empty if there is none.
QString SweepWindow::CursorText(double frequencyHz) const {
  const int i = measure::NearestPoint(points_, frequencyHz);
  if (i < 0) return {};
  const measure::SweepPoint& p = points_[i];
  QString text = QStringLiteral("%1 Hz: žlutý %2 V, modrý %3 V")
                     .arg(p.frequencyHz)
                     .arg(SignificantNumber(p.yellowV, 4), SignificantNumber(p.blueV, 4));
  // An invalid point gets its voltages and the fault; a ratio computed from them would look like a
  // result.
  if (!p.valid) return text + QStringLiteral(", ") + StateText(p);
  text += QStringLiteral(", poměr %1 dB, fáze %2°").arg(Optional(p.ratioDb, 2), Optional(p.phaseDeg, 1));
  if (!p.ratioDb || !p.phaseDeg) text += QStringLiteral(", ") + StateText(p);
  // trace_ has to match points_ index by index here, and the size is checked before the read. The
  // plain ratio comes from the point, the difference from the reference out of the normalised
  // trace.
  if (normalise->isChecked() && !reference_.empty() && i < static_cast<int>(trace_.size())) {
    const measure::BodeSample& s = trace_[i];
    // No level in the trace means that there is nothing to compare with at this frequency, and the
    // text says so instead of showing a number.
    text += s.db ? QStringLiteral("; k referenci %1 dB, %2°").arg(Number(*s.db, 2), Optional(s.deg, 1))
                 : QStringLiteral("; reference zde nemá platný bod");
  }
  return text;
}

void SweepWindow::closeEvent(QCloseEvent* event) {
  sweeper_.Stop();  // the slider's setting plays again
  QWidget::closeEvent(event);
}

// Writes the points as measured, whether or not the plot is normalised. With no points the file
// holds the header alone.
bool SweepWindow::SaveCsv(const QString& path) const {
  std::string text = measure::SweepCsvHeader();
  for (const measure::SweepPoint& p : points_) text += measure::SweepCsvLine(p);
  return WriteFile(path, text);
}

// Drawn by the plot from what it was last given, so the image matches the normalisation and the
// reference currently shown.
QImage SweepWindow::Picture() const { return plot->Picture(kPictureMinWidth); }

bool SweepWindow::SavePng(const QString& path) const { return Picture().save(path, "PNG"); }

}  // namespace ui
