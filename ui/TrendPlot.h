// The trend window's lines (tools/TrendLines.h) as a retained picture laid over its
// chart's plot area, one column of the lines per device pixel column. A new reading draws
// only what it changed: as time goes on the picture moves left by whole columns (its
// pixels are moved, not drawn again) and the columns from the first one changed are drawn
// again, clipped to them; the chart around it (title, axes, grid) is left as it is. The
// picture is drawn whole when the span, the plot area, a value axis or the lines start
// anew. Qt Charts' line series cannot be kept so: they map and stroke every point again
// whenever a point is added or their axis moves, and this time axis moves with every
// reading. Window thread only.
#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QPolygonF>
#include <vector>

#include "tools/TrendLines.h"

class QChart;

namespace ui {

class TrendPlot : public QGraphicsItem {
 public:
  // Columns of the lines while the chart has no plot area yet (not shown).
  static constexpr int kUnshownColumns = 1000;

  // Draws `rows` of `store`, each on a value axis from 0 in its unit (the row table's).
  TrendPlot(QChart& chart, const tools::TrendStore& store, std::vector<instrument::Row> rows);

  // Shows the span of spanMs ending at nowMs, each row's axis reaching up to tops[row].
  void Show(long long nowMs, long long spanMs, const instrument::RowValues<double>& tops);
  // Draws it whole again, on the chart's plot area as it is now.
  void Replace() {
    replace_ = true;
    Show(nowMs_, spanMs_, tops_);
  }
  // The lines drawn for a row, one per stretch, in the axes' units (seconds before the
  // span's end, the row's unit).
  std::vector<QPolygonF> Lines(instrument::Row row) const;
  int Columns() const;
  long long WholeDrawings() const { return whole_; }  // times drawn whole (tests)
  const QImage& Picture() const { return image_; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  struct Geometry {
    QRectF area;  // the plot area in the chart
    qreal dpr = 1;
    bool operator==(const Geometry&) const = default;
  };
  Geometry Current() const;
  void Place();
  double X(double timeMs) const;  // in the picture, device pixels
  QPointF At(const tools::TrendLines::Point& p, instrument::Row row) const;  // logical pixels
  // Draws the lines into the picture from device pixel column `fromX` on, over what is there.
  void Draw(int fromX);

  QChart& chart_;
  const tools::TrendStore& store_;
  std::vector<instrument::Row> rows_;
  tools::TrendLines lines_;
  QImage image_;  // transparent where no line is
  Geometry geometry_;
  double left_ = 0;  // the plot area's left edge in the picture, device pixels
  long long nowMs_ = 0, spanMs_ = 0;
  long long nowColumn_ = 0;  // the column that begins at the right edge
  instrument::RowValues<double> tops_{};
  long long whole_ = 0;
  bool replace_ = false;
};

}  // namespace ui
