// The trend window's plot: its chart (title, axes, grid, labels: Qt Charts) and its lines
// (tools/TrendLines.h) as two retained pictures, the lines over the chart's plot area with
// one column of the lines per device pixel column. A new reading draws only what it
// changed: as time goes on the lines' pixels move left by whole columns, the columns from
// the first one changed are drawn again, clipped to them, and only those are painted on
// the screen. The chart is drawn again only when it changes (an axis's range, the size);
// the lines are drawn whole then, and when the span or the lines start anew.
//
// Why not Qt Charts' own line series: they map and stroke every point again whenever a
// point is added or their axis moves, and this time axis moves with every reading; and a
// QChartView paints every chart item under a changed region (the rounded background, the
// grid, the axis labels beside the newest columns) whenever the lines change.
// Window thread only.
#pragma once

#include <QGraphicsScene>
#include <QImage>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>
#include <vector>

#include "tools/TrendLines.h"

class QChart;

namespace ui {

class TrendPlot : public QWidget {
 public:
  // Columns of the lines while the chart has no plot area yet (not shown).
  static constexpr int kUnshownColumns = 1000;

  // Shows `chart` (taking it) with `rows` of `store` over its plot area, each on a value
  // axis from 0 in its unit (the row table's).
  TrendPlot(QChart* chart, const tools::TrendStore& store, std::vector<instrument::Row> rows,
            QWidget* parent = nullptr);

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

  QSize sizeHint() const override { return {760, 400}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Geometry {
    QRectF area;  // the plot area in the chart
    qreal dpr = 1;
    bool operator==(const Geometry&) const = default;
  };
  Geometry Current() const;
  void Place();
  void DrawChart();
  double X(double timeMs) const;                                             // in the picture, device pixels
  QPointF At(const tools::TrendLines::Point& p, instrument::Row row) const;  // logical pixels
  // Draws the lines into the picture from device pixel column `fromX` on, over what is there.
  void Draw(int fromX);

  QGraphicsScene scene_;  // the chart's, shown through the picture below
  QChart& chart_;
  QPixmap chartPicture_;
  bool chartChanged_ = true;  // since chartPicture_ was drawn
  const tools::TrendStore& store_;
  std::vector<instrument::Row> rows_;
  tools::TrendLines lines_;
  QImage image_;    // transparent where no line is
  QPointF origin_;  // the lines' picture in the widget, on a device pixel
  Geometry geometry_;
  double left_ = 0;  // the plot area's left edge in the picture, device pixels
  long long nowMs_ = 0, spanMs_ = 0;
  long long nowColumn_ = 0;  // the column that begins at the right edge
  instrument::RowValues<double> tops_{};
  long long whole_ = 0;
  bool replace_ = false;
};

}  // namespace ui
