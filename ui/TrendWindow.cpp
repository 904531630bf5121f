#include "ui/TrendWindow.h"

#include <QChart>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "common/CzechPlural.h"
#include "ui/ToolChart.h"
#include "vcl/SpokenReading.h"

namespace ui {

namespace {

using instrument::Row;

// The rows drawn: the input rows, with the log's units and decimals (instrument/Rows.h).
std::vector<Row> TrendRows() {
  std::vector<Row> rows;
  for (const instrument::RowSpec& entry : instrument::Rows())
    if (entry.channel) rows.push_back(entry.row);
  return rows;
}
QString Name(Row row) { return QString::fromUtf8(instrument::Entry(row).textName); }
QString Unit(Row row) { return QString::fromUtf8(instrument::Entry(row).unit); }
double PerUnit(Row row) { return static_cast<double>(instrument::Entry(row).millivoltsPerUnit); }

// A statistics line: a label that takes the focus (a reading screen readers reach by Tab)
// and paints its plain text as a label that takes none does, with the focus frame of the
// program's readings. A QLabel that takes the focus lays its text out through a text
// document at every paint: with a new text four times a second, that cost more than all
// the rest of the window.
class StatsLabel : public QLabel {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, r, QStyle::visualAlignment(layoutDirection(), alignment()),
                          option.palette, isEnabled(), text(), foregroundRole());
    vcl::SpokenReading::PaintFocus(*this, painter);
  }
};

// The statistics' labels, one line each, laid out by hand: a label that takes the focus
// measures its text through a text document, and in the window's layout each new text
// (four a second) would have the whole window laid out again; here it repaints its line.
class StatsLines : public QWidget {
 public:
  explicit StatsLines(int spacing) : spacing_(spacing) {}
  void Add(QLabel* label) {
    label->setParent(this);
    labels_.push_back(label);
    const int line = label->fontMetrics().height() + label->contentsMargins().top() +
                     label->contentsMargins().bottom() + 2 * label->margin();
    setFixedHeight(static_cast<int>(labels_.size()) * (line + spacing_) - spacing_);
    line_ = line;
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    for (std::size_t i = 0; i < labels_.size(); ++i)
      labels_[i]->setGeometry(0, static_cast<int>(i) * (line_ + spacing_), width(), line_);
  }

 private:
  int spacing_, line_ = 0;
  std::vector<QLabel*> labels_;
};

// Fits the axis as FitFromZero does, tried on a copy first: the chart lays itself out
// and paints itself whole on every change of an axis, so the axis changes only when its
// range does. Returns its top.
double Fit(QValueAxis& axis, double largest) {
  QValueAxis fitted;
  fitted.setTickCount(axis.tickCount());
  FitFromZero(fitted, largest);
  if (fitted.min() != axis.min() || fitted.max() != axis.max()) axis.setRange(fitted.min(), fitted.max());
  if (fitted.tickCount() != axis.tickCount()) axis.setTickCount(fitted.tickCount());
  return axis.max();
}

}  // namespace

TrendWindow::TrendWindow(tools::Feed& feed, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TrendWindow"));
  setWindowTitle(QStringLiteral("průběh měření"));
  auto* layout = new QVBoxLayout(this);
  auto* controls = new QHBoxLayout;
  auto* spanLabel = new QLabel(QStringLiteral("úsek"));
  span = new QComboBox;
  for (int minutes : kSpansMinutes) span->addItem(QStringLiteral("%1 min").arg(minutes));
  span->setCurrentIndex(kDefaultSpan);
  spanLabel->setBuddy(span);
  hold = new QPushButton(QStringLiteral("Podržet"));
  hold->setCheckable(true);
  reset = new QPushButton(QStringLiteral("Vynulovat"));
  saveCsv = new QPushButton(QStringLiteral("uložit CSV…"));
  savePng = new QPushButton(QStringLiteral("uložit obrázek…"));
  controls->addWidget(spanLabel);
  controls->addWidget(span);
  controls->addWidget(hold);
  controls->addWidget(reset);
  controls->addStretch();
  controls->addWidget(saveCsv);
  controls->addWidget(savePng);
  layout->addLayout(controls);

  auto* statsLines = new StatsLines(layout->spacing());
  for (const Row row : TrendRows()) {
    stats[row] = new StatsLabel;
    stats[row]->setTextFormat(Qt::PlainText);
    stats[row]->setAutoFillBackground(true);  // a new text repaints the label alone
    stats[row]->setObjectName(QStringLiteral("%1Stats").arg(instrument::Entry(row).key));
    // a reading like the window's: reached by Tab, followed by a screen reader
    spoken_[row] = new vcl::SpokenReading(*stats[row], QString(), {});
    statsLines->Add(stats[row]);
  }
  layout->addWidget(statsLines);

  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("průběh měření"));
  chart_->legend()->hide();
  timeAxis_ =
      AddValueAxis(*chart_, QStringLiteral("čas [s] před posledním blokem"), Qt::AlignBottom, Qt::black);
  // The first input row's axis on the left, the next on the right, and so on.
  bool left = true;
  for (const Row row : TrendRows()) {
    axes_[row] = AddValueAxis(*chart_, QStringLiteral("%1 [%2]").arg(Name(row), Unit(row)),
                              left ? Qt::AlignLeft : Qt::AlignRight, LineColour(row));
    left = !left;
  }
  plot_ = new TrendPlot(chart_, store_, TrendRows());
  plot_->setMinimumSize(760, 400);
  layout->addWidget(plot_, 1);

  clock_.start();
  connect(&feed, &tools::Feed::Buffer, this,
          [this](const instrument::Reading& reading) { Add(reading, clock_.elapsed()); });
  connect(&tick_, &QTimer::timeout, this, [this] {
    const long long now = clock_.elapsed();
    if (!hold->isChecked() && (store_.Empty() || now - newestMs_ >= tick_.interval())) Redraw(now);
  });
  tick_.start(1000);
  connect(span, &QComboBox::currentIndexChanged, this,
          [this] { Redraw(hold->isChecked() ? shownNowMs_ : clock_.elapsed()); });
  connect(hold, &QPushButton::toggled, this, [this](bool held) {
    if (!held) Redraw(clock_.elapsed());
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    store_.Reset();
    Redraw(clock_.elapsed());
  });
  connect(saveCsv, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("uložit CSV"), QStringLiteral("prubeh.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) SaveCsv(path);
  });
  connect(savePng, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("uložit obrázek"), QStringLiteral("prubeh.png"), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty()) SavePng(path);
  });
  Redraw(0);
}

// The box was filled from kSpansMinutes in order, so its index fits the array: index 1 gives 5 *
// 60 * 1000 = 300000 ms.
long long TrendWindow::SpanMs() const { return kSpansMinutes[span->currentIndex()] * 60LL * 1000; }

void TrendWindow::Add(const instrument::Reading& reading, long long timeMs) {
  store_.Add({timeMs, reading});
  newestMs_ = timeMs;
  if (!hold->isChecked()) Redraw(timeMs);
}

void TrendWindow::Redraw(long long nowMs) {
  shownNowMs_ = nowMs;
  stats_.Follow(store_, nowMs - SpanMs(), nowMs);
  timeAxis_->setRange(-SpanMs() / 1000.0, 0);
  instrument::RowValues<double> tops;
  for (const Row row : TrendRows()) {
    const tools::TrendStats& st = stats_[row];
    const long double perUnit = instrument::Entry(row).millivoltsPerUnit;
    const int decimals = instrument::Entry(row).decimals;
    const QString text =
        st.count == 0
            ? QStringLiteral("%1: bez údajů").arg(Name(row))
            : QStringLiteral("%1: min %2 %5, max %3 %5, průměr %4 %5 (%6)")
                  .arg(Name(row), Number(st.min, decimals, perUnit), Number(st.max, decimals, perUnit),
                       Number(st.mean, decimals, perUnit), Unit(row))
                  .arg(QString::fromStdString(kavolt::CzechCount(st.count, kavolt::kBlocks)));
    if (text != stats[row]->text()) {
      stats[row]->setText(text);
      spoken_[row]->Set(text);
    }
    tops[row] = Fit(*axes_[row], st.count ? st.max / PerUnit(row) : 0);
  }
  plot_->Show(nowMs, SpanMs(), tops);
}

// Covers the span last drawn, so a held picture and its file agree in time; the store supplies the
// readings, untouched by the thinning.
bool TrendWindow::SaveCsv(const QString& path) const {
  return WriteFile(path, store_.Csv(shownNowMs_ - SpanMs(), shownNowMs_));
}

bool TrendWindow::SavePng(const QString& path) const { return plot_->grab().save(path, "PNG"); }

}  // namespace ui
