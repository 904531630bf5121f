#include "ui/TrendPlot.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/ToolChart.h"

namespace ui {

namespace {

using instrument::Row;

// How far a 2-pixel line's edge and its antialiasing reach beyond its points.
constexpr int kReachPx = 3;

}  // namespace

TrendPlot::TrendPlot(QChart* chart, const tools::TrendStore& store, std::vector<Row> rows, QWidget* parent)
    : QWidget(parent), chart_(*chart), store_(store), rows_(std::move(rows)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  scene_.addItem(chart);
  // The chart has no view: what it changed comes as the scene's changes, once per pass.
  connect(&scene_, &QGraphicsScene::changed, this, [this] {
    chartChanged_ = true;
    update();
  });
  connect(chart, &QChart::plotAreaChanged, this, [this] { Replace(); });
}

void TrendPlot::resizeEvent(QResizeEvent*) {
  chart_.resize(size());
  chartChanged_ = true;
}

void TrendPlot::DrawChart() {
  chartChanged_ = false;
  // What the chart has still to lay out (a new size, a new range) is laid out first.
  if (chart_.layout()) chart_.layout()->activate();
  const qreal dpr = devicePixelRatioF();
  if (width() < 1 || height() < 1) return;
  chartPicture_ = QPixmap(QSize(width(), height()) * dpr);
  chartPicture_.setDevicePixelRatio(dpr);
  chartPicture_.fill(palette().window().color());
  QPainter painter(&chartPicture_);
  painter.setRenderHint(QPainter::Antialiasing);
  scene_.render(&painter, QRectF(rect()), QRectF(rect()));
}

void TrendPlot::paintEvent(QPaintEvent* event) {
  // Drawn when shown, so that a picture taken at once (a grab) shows the chart as it is.
  if (chartChanged_) DrawChart();
  QPainter painter(this);
  for (const QRect& r : event->region()) {
    if (chartPicture_.isNull())
      painter.fillRect(r, palette().window());
    else
      painter.drawPixmap(r, chartPicture_,
                         QRectF(QPointF(r.topLeft()) * chartPicture_.devicePixelRatio(),
                                QSizeF(r.size()) * chartPicture_.devicePixelRatio()));
  }
  if (!image_.isNull()) painter.drawImage(origin_, image_);
}

TrendPlot::Geometry TrendPlot::Current() const { return {chart_.plotArea(), devicePixelRatioF()}; }

int TrendPlot::Columns() const {
  const double width = geometry_.area.width() * geometry_.dpr;
  return width >= 1 ? static_cast<int>(std::lround(width)) : kUnshownColumns;
}

// The picture covers the plot area's device pixels, whole ones.
void TrendPlot::Place() {
  const QRectF& a = geometry_.area;
  const qreal dpr = geometry_.dpr;
  if (a.width() < 1 || a.height() < 1) {
    image_ = QImage();
    return;
  }
  const double left = std::floor(a.left() * dpr), top = std::floor(a.top() * dpr);
  image_ = QImage(static_cast<int>(std::ceil(a.right() * dpr) - left),
                  static_cast<int>(std::ceil(a.bottom() * dpr) - top), QImage::Format_ARGB32_Premultiplied);
  image_.setDevicePixelRatio(dpr);
  origin_ = QPointF(left / dpr, top / dpr);
  left_ = a.left() * dpr - left;
}

double TrendPlot::X(double timeMs) const {
  return left_ + geometry_.area.width() * geometry_.dpr + timeMs / lines_.ColumnMs() -
         static_cast<double>(nowColumn_);
}

QPointF TrendPlot::At(const tools::TrendLines::Point& p, Row row) const {
  const double top = tops_[row] > 0 ? tops_[row] : 1;
  const double share = p.mv / static_cast<double>(instrument::Entry(row).millivoltsPerUnit) / top;
  const QRectF& a = geometry_.area;
  return {X(static_cast<double>(p.timeMs)) / geometry_.dpr, a.top() - origin_.y() + a.height() * (1 - share)};
}

void TrendPlot::Show(long long nowMs, long long spanMs, const instrument::RowValues<double>& tops) {
  const Geometry geometry = Current();
  const bool placed = !(geometry == geometry_);
  const bool whole = replace_ || placed || spanMs != spanMs_ || !(tops == tops_);
  replace_ = false;
  geometry_ = geometry;
  nowMs_ = nowMs;
  spanMs_ = spanMs;
  tops_ = tops;
  if (placed) Place();
  const double columnMs = static_cast<double>(spanMs) / Columns();
  const tools::TrendLines::Change change = lines_.Follow(store_, nowMs - spanMs, nowMs, columnMs);
  // The nearest column edge to nowMs is the right edge: the picture is within half a
  // pixel of the times it shows.
  const long long nowColumn = std::llround(static_cast<double>(nowMs) / columnMs);
  const long long moved = nowColumn - nowColumn_;
  nowColumn_ = nowColumn;
  if (image_.isNull()) return;
  const int width = image_.width();
  if (whole || change.all || moved < 0 || moved >= width) {
    image_.fill(Qt::transparent);
    Draw(0);
    ++whole_;
    update(QRectF(origin_, image_.deviceIndependentSize()).toAlignedRect());
    return;
  }
  if (moved == 0 && change.fromColumn == tools::TrendLines::kNone) return;
  const int shift = static_cast<int>(moved);
  // Drawn again: the columns that came in, the newest before them (its line's edge was
  // cut at the old right edge) and those the new readings changed.
  int fromX = width - shift - kReachPx;
  if (change.fromColumn != tools::TrendLines::kNone)
    fromX = std::min(
        fromX, static_cast<int>(std::floor(X(static_cast<double>(change.fromColumn) * columnMs))) - kReachPx);
  fromX = std::clamp(fromX, 0, width);
  // Each row of pixels moves left by whole columns, and what is drawn again is cleared.
  for (int y = 0; y < image_.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    if (shift > 0) std::memmove(line, line + shift, static_cast<std::size_t>(width - shift) * sizeof(QRgb));
    std::memset(line + fromX, 0, static_cast<std::size_t>(width - fromX) * sizeof(QRgb));
  }
  Draw(fromX);
  const QSizeF size = image_.deviceIndependentSize();
  update(QRectF(origin_ + QPointF(shift > 0 ? 0 : fromX / geometry_.dpr, 0), size).toAlignedRect() &
         QRectF(origin_, size).toAlignedRect());
}

void TrendPlot::Draw(int fromX) {
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = geometry_.area.translated(-origin_);
  painter.setClipRect(
      area.intersected(QRectF(fromX / geometry_.dpr, area.top(), area.width(), area.height())));
  // The nodes that reach the columns drawn, and the one before them that a line comes from.
  const double fromMs = (fromX - kReachPx - X(0)) * lines_.ColumnMs();
  const long long fromColumn = lines_.Column(static_cast<long long>(std::floor(fromMs)));
  for (const Row row : rows_) {
    const auto& nodes = lines_.Nodes(row);
    auto node = std::lower_bound(nodes.begin(), nodes.end(), fromColumn,
                                 [](const tools::TrendLines::Node& n, long long c) { return n.column < c; });
    if (node != nodes.begin()) --node;
    painter.setPen(QPen(LineColour(row), 2));
    QPolygonF line;
    // Segment by segment, as Qt Charts strokes a line series: the joints look as they did.
    const auto drawPolyline = [&painter](const QPolygonF& points) {
      for (qsizetype i = 1; i < points.size(); ++i) painter.drawLine(points[i - 1], points[i]);
    };
    long long stretch = node != nodes.end() ? node->stretch : 0;
    for (; node != nodes.end(); ++node) {
      if (node->stretch != stretch) {
        drawPolyline(line);
        line.clear();
        stretch = node->stretch;
      }
      const bool lowFirst = node->low.timeMs <= node->high.timeMs;
      line.append(At(lowFirst ? node->low : node->high, row));
      if (node->low.timeMs != node->high.timeMs) line.append(At(lowFirst ? node->high : node->low, row));
    }
    drawPolyline(line);
  }
}

std::vector<QPolygonF> TrendPlot::Lines(Row row) const {
  std::vector<QPolygonF> lines;
  const double perUnit = static_cast<double>(instrument::Entry(row).millivoltsPerUnit);
  const auto point = [&](const tools::TrendLines::Point& p) {
    return QPointF((p.timeMs - nowMs_) / 1000.0, p.mv / perUnit);
  };
  const auto& nodes = lines_.Nodes(row);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    if (i == 0 || node.stretch != nodes[i - 1].stretch) lines.emplace_back();
    const bool lowFirst = node.low.timeMs <= node.high.timeMs;
    lines.back().append(point(lowFirst ? node.low : node.high));
    if (node.low.timeMs != node.high.timeMs) lines.back().append(point(lowFirst ? node.high : node.low));
  }
  return lines;
}

}  // namespace ui
