#include "ui/SweepWindow.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/ToolChart.h"

namespace ui {

SweepWindow::SweepWindow(tools::Feed& feed, QWidget* parent) : QWidget(parent, Qt::Window), sweeper_(feed) {
  setObjectName(QStringLiteral("SweepWindow"));
  setWindowTitle(QStringLiteral("frekvenční charakteristika"));
  auto* layout = new QVBoxLayout(this);

  auto* settings = new QHBoxLayout;
  const auto field = [&](const QString& label, const QString& name, int value) {
    auto* edit = new QLineEdit(QString::number(value));
    edit->setObjectName(name);
    edit->setMaximumWidth(80);
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    settings->addWidget(caption);
    settings->addWidget(edit);
    return edit;
  };
  const int sliderAmplitude = feed.SliderAmplitude();
  from = field(QStringLiteral("od [Hz]"), QStringLiteral("from"), measure::kSweepMinHz);
  to = field(QStringLiteral("do [Hz]"), QStringLiteral("to"), measure::kSweepMaxHz);
  points = field(QStringLiteral("bodů"), QStringLiteral("points"), measure::kSweepDefaultPoints);
  amplitude = field(QStringLiteral("amplituda"), QStringLiteral("amplitude"),
                    sliderAmplitude > 0 ? sliderAmplitude : measure::SweepSettings{}.amplitude);
  start = new QPushButton(QStringLiteral("Start"));
  stop = new QPushButton(QStringLiteral("Stop"));
  stop->setEnabled(false);
  settings->addWidget(start);
  settings->addWidget(stop);
  settings->addStretch();
  layout->addLayout(settings);

  auto* note = new QLabel(QStringLiteral(
      "Vstup měřeného obvodu připojte na modrý (pravý) kanál, jeho výstup na žlutý (levý) kanál. "
      "Poměr [dB] = 20·log10(žlutý / modrý)."));
  note->setWordWrap(true);
  layout->addWidget(note);

  auto* progressRow = new QHBoxLayout;
  progress = new QProgressBar;
  progress->setRange(0, 1);
  progress->setValue(0);
  status = new QLabel;
  status->setObjectName(QStringLiteral("status"));
  progressRow->addWidget(progress, 1);
  progressRow->addWidget(status, 2);
  layout->addLayout(progressRow);

  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("frekvenční charakteristika"));
  frequencyAxis_ = new QLogValueAxis;
  frequencyAxis_->setTitleText(QStringLiteral("kmitočet [Hz]"));
  frequencyAxis_->setLabelFormat(QStringLiteral("%g"));
  frequencyAxis_->setBase(10);
  frequencyAxis_->setMinorTickCount(8);
  chart_->addAxis(frequencyAxis_, Qt::AlignBottom);
  mvAxis_ = AddValueAxis(*chart_, QStringLiteral("žlutý [mV]"), Qt::AlignLeft, kYellowLine);
  vAxis_ = AddValueAxis(*chart_, QStringLiteral("modrý [V]"), Qt::AlignRight, kBlueLine);
  dbAxis_ = AddValueAxis(*chart_, QStringLiteral("poměr [dB]"), Qt::AlignRight, kRatioLine);
  yellow_ = AddLine(*chart_, QStringLiteral("žlutý (výstup)"), kYellowLine, frequencyAxis_, mvAxis_);
  blue_ = AddLine(*chart_, QStringLiteral("modrý (vstup)"), kBlueLine, frequencyAxis_, vAxis_);
  ratio_ = AddLine(*chart_, QStringLiteral("poměr"), kRatioLine, frequencyAxis_, dbAxis_);
  yellowOver_ = AddOverRange(*chart_, QStringLiteral("žlutý přebuzen"), frequencyAxis_, mvAxis_);
  blueOver_ = AddOverRange(*chart_, QStringLiteral("modrý přebuzen"), frequencyAxis_, vAxis_);
  for (QLineSeries* line : {yellow_, blue_, ratio_}) line->setPointsVisible(true);
  view = new QChartView(chart_);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(760, 440);
  view->setMouseTracking(true);
  view->viewport()->installEventFilter(this);
  layout->addWidget(view, 1);

  auto* bottom = new QHBoxLayout;
  cursor = new QLabel;
  cursor->setObjectName(QStringLiteral("cursor"));
  saveCsv = new QPushButton(QStringLiteral("uložit CSV…"));
  savePng = new QPushButton(QStringLiteral("uložit obrázek…"));
  bottom->addWidget(cursor, 1);
  bottom->addWidget(saveCsv);
  bottom->addWidget(savePng);
  layout->addLayout(bottom);
  Fit();

  connect(start, &QPushButton::clicked, this, &SweepWindow::Start);
  connect(stop, &QPushButton::clicked, &sweeper_, &tools::Sweeper::Stop);
  connect(&sweeper_, &tools::Sweeper::Measuring, this, [this](int index, int count, int frequencyHz) {
    progress->setRange(0, count);
    progress->setValue(index);
    status->setText(QStringLiteral("bod %1 z %2: %3 Hz").arg(index + 1).arg(count).arg(frequencyHz));
  });
  connect(&sweeper_, &tools::Sweeper::Point, this, &SweepWindow::AddPoint);
  connect(&sweeper_, &tools::Sweeper::Finished, this, &SweepWindow::Finished);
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
  settings_ = settings;
  points_.clear();
  for (QXYSeries* series : std::initializer_list<QXYSeries*>{yellow_, blue_, ratio_, yellowOver_, blueOver_})
    series->clear();
  cursor->clear();
  Fit();
  if (!sweeper_.Start(settings)) return;
  start->setEnabled(false);
  stop->setEnabled(true);
  for (QLineEdit* edit : {from, to, points, amplitude}) edit->setEnabled(false);
}

void SweepWindow::AddPoint(const measure::SweepPoint& p) {
  points_.push_back(p);
  yellow_->append(p.frequencyHz, p.yellowV * 1000);
  blue_->append(p.frequencyHz, p.blueV);
  if (p.ratioDb) ratio_->append(p.frequencyHz, *p.ratioDb);
  if (p.yellowOver) yellowOver_->append(p.frequencyHz, p.yellowV * 1000);
  if (p.blueOver) blueOver_->append(p.frequencyHz, p.blueV);
  progress->setValue(static_cast<int>(points_.size()));
  Fit();
}

void SweepWindow::Fit() {
  frequencyAxis_->setRange(settings_.fromHz, settings_.toHz);
  double mv = 0, v = 0, dbLow = 0, dbHigh = 0;
  bool anyDb = false;
  for (const measure::SweepPoint& p : points_) {
    mv = std::max(mv, p.yellowV * 1000);
    v = std::max(v, p.blueV);
    if (!p.ratioDb) continue;
    dbLow = anyDb ? std::min(dbLow, *p.ratioDb) : *p.ratioDb;
    dbHigh = anyDb ? std::max(dbHigh, *p.ratioDb) : *p.ratioDb;
    anyDb = true;
  }
  FitFromZero(*mvAxis_, mv);
  FitFromZero(*vAxis_, v);
  // Whole steps of 10 dB around the ratios, at least one of them.
  const double low = std::floor(std::min(dbLow, 0.0) / 10) * 10,
               high = std::ceil(std::max(dbHigh, 0.0) / 10) * 10;
  dbAxis_->setRange(low, std::max(high, low + 10));
  dbAxis_->setTickCount(static_cast<int>((std::max(high, low + 10) - low) / 10) + 1);
}

void SweepWindow::Finished(bool complete) {
  start->setEnabled(true);
  stop->setEnabled(false);
  for (QLineEdit* edit : {from, to, points, amplitude}) edit->setEnabled(true);
  status->setText(complete ? QStringLiteral("hotovo: %1 bodů").arg(points_.size())
                           : QStringLiteral("zastaveno po %1 bodech").arg(points_.size()));
}

QString SweepWindow::CursorText(double frequencyHz) const {
  if (points_.empty() || frequencyHz <= 0) return {};
  const auto nearest = std::min_element(points_.begin(), points_.end(), [&](const auto& a, const auto& b) {
    return std::fabs(std::log(a.frequencyHz / frequencyHz)) <
           std::fabs(std::log(b.frequencyHz / frequencyHz));
  });
  const measure::SweepPoint& p = *nearest;
  QString text = QStringLiteral("%1 Hz: žlutý %2 mV, modrý %3 V, poměr %4 dB")
                     .arg(p.frequencyHz)
                     .arg(Number(p.yellowV * 1000, 2), Number(p.blueV, 3),
                          p.ratioDb ? Number(*p.ratioDb, 2) : QStringLiteral("--"));
  if (p.yellowOver) text += QStringLiteral(", žlutý přebuzen");
  if (p.blueOver) text += QStringLiteral(", modrý přebuzen");
  return text;
}

bool SweepWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view->viewport() && event->type() == QEvent::MouseMove) {
    const QPointF at = chart_->mapToValue(static_cast<QMouseEvent*>(event)->position(), yellow_);
    const QString text = CursorText(at.x());
    cursor->setText(text);
    if (!text.isEmpty())
      QToolTip::showText(static_cast<QMouseEvent*>(event)->globalPosition().toPoint(), text, view);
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

bool SweepWindow::SavePng(const QString& path) const { return view->grab().save(path, "PNG"); }

}  // namespace ui
