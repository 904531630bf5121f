/*
 * Draws a frequency sweep as two stacked charts, magnitude over phase, and names the -3 dB points
 * under them. The constructor builds the axes and series; Draw refills them, fits the ranges and
 * keeps the trace with its unwrapped phase. DrawCursor looks its index up in what Draw kept, so it
 * has to follow the Draw whose samples it points into. A change of either plot area queues
 * AlignPlots, which evens out the margins, and mouse moves over a chart leave as Hovered in hertz.
 */
#include "ui/BodePlot.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A value axis's range and grid step around the values drawn (and `pad` beyond them): whole
// steps, the coarse one above `coarseAbove` so that the grid keeps about ten lines at most,
// and at least `minSpan`.
struct Range {
  double low, high, step;
};
// The step is chosen from the bare span, before padding. Magnitudes from -37.2 to 0.4 with pad 1
// span 37.6, not above 100, so the step is 10: low is floor(-3.82) * 10 = -40 and high is
// ceil(0.14) * 10 = 10.
Range Fit(const std::vector<double>& values, double pad, double fineStep, double coarseStep,
          double coarseAbove, double minSpan) {
  // With no values there is no minimum to dereference; the axis is centred on zero, -10 to 10 for
  // Draw's magnitude and -90 to 90 for its phase.
  if (values.empty()) return {-minSpan / 2, minSpan / 2, fineStep};
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  const double step = *hi - *lo > coarseAbove ? coarseStep : fineStep;
  double low = std::floor((*lo - pad) / step) * step, high = std::ceil((*hi + pad) / step) * step;
  // Grows by whole steps, top first and then bottom, so that both ends stay multiples of the step.
  // A flat phase of 0 (pad 5, step 45) starts as -45 to 45; the top goes to 90, then the bottom to
  // -90, which makes the 180 asked for.
  while (high - low < minSpan) {
    high += step;
    if (high - low < minSpan) low -= step;
  }
  return {low, high, step};
}

// The stretches of consecutive samples that have a value.
std::vector<QList<QPointF>> Stretches(const std::vector<double>& frequencies,
                                      const std::vector<std::optional<double>>& values) {
  // A missing value only closes the stretch and the next value opens one, so leading, trailing or
  // repeated gaps make no empty stretch: 1, none, none, 2, 3 gives {1} and {2, 3}. One index reads
  // both lists, so `frequencies` must be at least as long as `values`.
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
  // One series remains even without a stretch, because new ones copy their look from lines.front()
  // and eventFilter maps through lines[0]. `lines` must therefore hold a series on entry.
  const std::size_t wanted = std::max<std::size_t>(1, stretches.size());
  while (lines.size() > wanted) {
    // removeSeries gives the ownership back to the caller, so the series has to be deleted here.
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
    // Adding comes first: a series can be attached only to axes of the chart it belongs to, and
    // its legend markers exist only once it is in the chart.
    chart.addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
    for (QLegendMarker* marker : chart.legend()->markers(line)) marker->setVisible(false);
    lines.push_back(line);
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i]->replace(i < stretches.size() ? stretches[i] : QList<QPointF>());
}

void ShowInLegend(QChart& chart, QAbstractSeries* series, bool shown) {
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(shown);
}

}  // namespace

BodePlot::BodePlot(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BodePlot"));
  // On white, on the screen as in the picture.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(0);
  caption = new QLabel;
  caption->setObjectName(QStringLiteral("caption"));
  caption->setWordWrap(true);
  layout->addWidget(caption);
  const QString titles[2] = {QStringLiteral("poměr [dB]"), QStringLiteral("fáze [°]")};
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
    // Dynamic ticks stand at whole intervals from the anchor. With the anchor at 0 they fall on
    // multiples of the step, and Fit rounds the range to the same multiples, so both edges of the
    // plot carry a grid line.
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
    plot.corners = AddMarks(*plot.chart, QStringLiteral("−3 dB"), QScatterSeries::MarkerShapeTriangle, 14,
                            kCornerMark, true, plot.frequency.grid, plot.value);
    plot.unresolved = AddMarks(*plot.chart, QStringLiteral("pod rozlišením karty"),
                               QScatterSeries::MarkerShapeRotatedRectangle, 12, kUnresolvedMark, false,
                               plot.frequency.grid, plot.value);
    plot.gaps = AddMarks(*plot.chart, QStringLiteral("neplatný bod"), QScatterSeries::MarkerShapeCircle, 12,
                         Qt::red, false, plot.frequency.grid, plot.value);
    plot.cursor = AddMarks(*plot.chart, QStringLiteral("kurzor"), QScatterSeries::MarkerShapeRectangle, 16,
                           Qt::black, false, plot.frequency.grid, plot.value);
    plot.chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // The phase chart's legend stays hidden, so the magnitude's speaks for both: Draw shows its
    // gap entries when either plot has such a mark.
    plot.chart->legend()->setVisible(i == kMagnitude);
    plot.chart->legend()->setAlignment(Qt::AlignTop);
    auto* view = plot.view = new QChartView(plot.chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(560, i == kMagnitude ? 300 : 240);
    view->setMouseTracking(true);
    view->setFocusPolicy(Qt::NoFocus);  // the keyboard's cursor is the table's row
    view->setAccessibleName(i == kMagnitude ? QStringLiteral("graf poměru") : QStringLiteral("graf fáze"));
    view->viewport()->installEventFilter(this);
    layout->addWidget(view, i == kMagnitude ? 5 : 4);
    connect(plot.chart, &QChart::plotAreaChanged, this, &BodePlot::AlignPlots);
  }
  corners = new QLabel;
  corners->setObjectName(QStringLiteral("corners"));
  layout->addWidget(corners);
}

void BodePlot::Draw(double fromHz, double toHz, const std::vector<measure::BodeSample>& trace,
                    const std::vector<measure::BodeSample>& behind, const measure::Corners& found,
                    bool against) {
  // Kept for DrawCursor. The two are replaced together, since one index reads both.
  trace_ = trace;
  phase_ = measure::UnwrappedPhase(trace);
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
  const std::vector<std::optional<double>> values[2] = {magnitudes(trace), phase_};
  const std::vector<std::optional<double>> behindValues[2] = {magnitudes(behind),
                                                              measure::UnwrappedPhase(behind)};
  const std::vector<double> f = frequencies(trace), behindF = frequencies(behind);
  // The ends of the list are taken as its lowest and highest frequency, so `behind` must be in
  // ascending order. A sweep of 100 to 1000 Hz over a reference of 20 to 20000 Hz is drawn on 20
  // to 20000 Hz.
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
    // Keeps the level 3 dB under the passband on the axis. Values from 11.2 to 11.5 dB alone would
    // give an axis from 10 to 30; with 8.5 added for a passband of 11.5 it runs from 0 to 20.
    if (i == kMagnitude && found.passbandDb) drawn.push_back(*found.passbandDb - 3);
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
    // Each plot goes by its own values, so a sample with a magnitude but no phase is marked in the
    // phase plot alone. k indexes the trace too, so UnwrappedPhase has to return one entry per
    // sample.
    QList<QPointF> gaps, unresolved;
    for (std::size_t k = 0; k < values[i].size(); ++k)
      if (!values[i][k]) (trace[k].valid ? unresolved : gaps).append(QPointF(f[k], plot.bottom));
    plot.gaps->replace(gaps);
    plot.unresolved->replace(unresolved);
  }
  // The legend names only what is drawn.
  for (QScatterSeries* Plot::*marks : {&Plot::gaps, &Plot::unresolved})
    ShowInLegend(*plots_[kMagnitude].chart, plots_[kMagnitude].*marks,
                 (plots_[kMagnitude].*marks)->count() + (plots_[kPhase].*marks)->count() > 0);
  // The -3 dB points in both plots: at 3 dB below the passband, and at their phase.
  QList<QPointF> cornerPoints[2];
  // The plain frequencies go to the legend, those with a phase to the label under the plots. The
  // loop relies on `found` having a passband whenever it lists a frequency, and on phaseDeg
  // running parallel to frequenciesHz.
  QStringList cornerTexts, cornerPhases;
  for (std::size_t k = 0; k < found.frequenciesHz.size(); ++k) {
    const double hz = found.frequenciesHz[k];
    cornerPoints[kMagnitude].append(QPointF(hz, *found.passbandDb - 3));
    const std::optional<double>& deg = found.phaseDeg[k];
    if (deg) cornerPoints[kPhase].append(QPointF(hz, *deg));
    cornerTexts << QStringLiteral("%1 Hz").arg(std::lround(hz));
    cornerPhases << cornerTexts.back() +
                        (deg ? QStringLiteral(" (fáze %1°)").arg(Number(*deg, 1)) : QString());
  }
  for (int i : {kMagnitude, kPhase}) plots_[i].corners->replace(cornerPoints[i]);
  QScatterSeries* legend = plots_[kMagnitude].corners;
  legend->setName(cornerTexts.isEmpty() ? QStringLiteral("−3 dB")
                                        : QStringLiteral("−3 dB: ") + cornerTexts.join(", "));
  ShowInLegend(*plots_[kMagnitude].chart, legend, !cornerTexts.isEmpty());
  // The order of the cases matters: the last two dereference the passband, which the second has by
  // then shown to be there.
  if (trace.empty())
    corners->setText(QStringLiteral("body −3 dB: zatím žádné body"));
  else if (!found.passbandDb)
    corners->setText(QStringLiteral("body −3 dB: žádné platné body"));
  else if (cornerTexts.isEmpty())
    corners->setText(
        QStringLiteral("body −3 dB (3 dB pod maximem %1 dB): nenalezeny").arg(Number(*found.passbandDb, 2)));
  else
    corners->setText(QStringLiteral("body −3 dB (3 dB pod maximem %1 dB): %2")
                         .arg(Number(*found.passbandDb, 2), cornerPhases.join(QStringLiteral(", "))));
}

void BodePlot::SetCaption(const QString& text) { caption->setText(text); }

void BodePlot::DrawCursor(int index) {
  for (int i : {kMagnitude, kPhase}) {
    // Stays empty for an index outside the trace, which clears the mark in both plots and hides
    // the legend entry.
    QList<QPointF> at;
    if (index >= 0 && index < static_cast<int>(trace_.size())) {
      // A sample without a value puts the cursor at the height of its gap mark, so the cursor
      // stays visible while it moves through a gap.
      const std::optional<double> value = i == kMagnitude ? trace_[index].db : phase_[index];
      at.append(QPointF(trace_[index].frequencyHz, value ? *value : plots_[i].bottom));
    }
    plots_[i].cursor->replace(at);
  }
  ShowInLegend(*plots_[kMagnitude].chart, plots_[kMagnitude].cursor, plots_[kMagnitude].cursor->count() > 0);
}

// Both plots' areas start and end at the same x, so that one frequency lies above the
// other: each chart's left and right margins grow by what its labels are narrower than the
// other's. Done once both charts have laid themselves out (a chart's plot area follows its
// margins only at its next layout).
void BodePlot::AlignPlots() {
  // One resize can move both plot areas, several times; the flag folds those signals into one
  // queued pass. With `this` as the context, a pass still waiting is dropped when the widget is
  // destroyed.
  if (alignQueued_) return;
  alignQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the work, so that the early return below does not leave it set, and so
        // that a plot area moved by the new margins can queue the next pass.
        alignQueued_ = false;
        constexpr int kMargin = 4;
        double left[2], right[2];
        for (int i : {kMagnitude, kPhase}) {
          const QRectF area = plots_[i].chart->plotArea();
          if (area.isEmpty()) return;
          const QMargins m = plots_[i].chart->margins();
          // What labels and title take, without the margin set by an earlier pass, so that passes
          // do not add up. Widths of 50 and 38 give left margins of 4 and 16, and both areas then
          // start at 54.
          left[i] = area.left() - m.left();
          right[i] = plots_[i].chart->size().width() - area.right() - m.right();
        }
        const double wantLeft = std::max(left[0], left[1]), wantRight = std::max(right[0], right[1]);
        for (int i : {kMagnitude, kPhase}) {
          const QMargins m = plots_[i].chart->margins();
          const QMargins wanted(kMargin + static_cast<int>(std::lround(wantLeft - left[i])), m.top(),
                                kMargin + static_cast<int>(std::lround(wantRight - right[i])), m.bottom());
          // New margins move the plot area and so queue another pass; the comparison ends this
          // cycle once the margins fit.
          if (wanted != m) plots_[i].chart->setMargins(wanted);
        }
      },
      Qt::QueuedConnection);
}

bool BodePlot::eventFilter(QObject* watched, QEvent* event) {
  for (int i : {kMagnitude, kPhase}) {
    if (plots_[i].view && watched == plots_[i].view->viewport() && event->type() == QEvent::MouseMove) {
      // The chart fills its view, so a viewport position serves as a chart position. The first
      // line only tells mapToValue which axes to use, and it may be empty.
      const QPointF at =
          plots_[i].chart->mapToValue(static_cast<QMouseEvent*>(event)->position(), plots_[i].lines[0]);
      emit Hovered(at.x());
    }
  }
  return QWidget::eventFilter(watched, event);
}

QImage BodePlot::Picture(int minWidth) {
  const QSize shown = size();
  // At least 1, so a small minWidth gives the widget's own size. A widget 800 wide asked for 2000
  // is drawn at scale 2.5.
  const double scale = std::max(1.0, static_cast<double>(minWidth) / shown.width());
  QImage image(static_cast<int>(std::ceil(shown.width() * scale)),
               static_cast<int>(std::ceil(shown.height() * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  render(&painter);
  return image;
}

}  // namespace ui
