// The spectrum window's plot: levels in dB against frequency, 10 Hz .. 22 kHz on a
// logarithmic or linear axis, one trace per channel (and its held peaks, lighter), a
// cursor, and a message instead of the traces while there is none. Drawn with QPainter
// over a retained picture of the grid and labels (and one of the legend), once per update
// (at most ten a second) and on a resize, the update repainting the grid's frame alone; the
// cursor is drawn over it, so moving it redraws nothing else. A trace has a few thousand
// bins, more than the plot has columns: each column draws the largest level of its bins
// (a peak is never lost between columns), so a redraw costs one pass over the bins and a
// line of about twice the width in points.
//
// The keyboard moves the cursor (Left/Right one column, with Shift ten, Home/End); the
// mouse over the plot moves it too. Window thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace ui {

struct LevelTrace {
  QString name;  // in the legend
  QColor colour;
  bool held = false;  // a peak-hold trace: thin and lighter
  int bins = 0;       // k = 0 .. bins - 1
  double binHz = 1;
  std::function<double(int k)> level;  // the bin's level, any linear power measure
};

struct LevelAxes {
  bool logarithmic = true;
  double fromHz = 10, toHz = 22000;
  double topDb = 0, bottomDb = -140;
  QString unit = QStringLiteral("dBV");
  // The shown dB of a level (LevelTrace::level's measure): the unit's conversion.
  std::function<double(double level)> db;
};

class LevelPlot : public QWidget {
  Q_OBJECT
 public:
  explicit LevelPlot(QWidget* parent = nullptr);

  // The axes: drawn with the next SetTraces.
  void SetAxes(const LevelAxes& axes);
  // The traces, drawn now; no traces: `message` (two lines) in their place.
  void SetTraces(std::vector<LevelTrace> traces, const QString& message = {});
  const LevelAxes& Axes() const { return axes_; }
  const std::vector<LevelTrace>& Traces() const { return traces_; }
  const QString& Message() const { return message_; }

  double CursorHz() const { return cursorHz_; }
  void SetCursorHz(double hz);
  // The frequency at column x of the plot's area, and back.
  double HzAt(double x) const;
  double XOf(double hz) const;

  // The whole plot drawn at `size` with `caption` above it (the PNG).
  QImage Picture(QSize size, const QString& caption) const;

 signals:
  void CursorMoved(double hz);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect Area(QSize size) const;
  double HzAt(double x, QRect area) const;
  double XOf(double hz, QRect area) const;
  void DrawBackground(QPainter& painter, QRect area) const;
  struct Line {
    QColor colour;
    bool bold;
    QPolygonF points;
  };
  std::vector<Line> Lines(QRect area) const;
  void DrawTraces(QPainter& painter, QRect area, const std::vector<Line>& lines) const;
  QRect LegendRect(QRect area) const;
  void DrawLegend(QPainter& painter, QPoint at) const;
  void Redraw();

  LevelAxes axes_;
  std::vector<LevelTrace> traces_;
  QString message_;
  QImage background_;  // the grid and the labels, drawn when the axes or the size change
  bool backgroundStale_ = true;
  std::vector<Line> lines_;  // the traces at the widget's size, made once per update
  QImage legend_;            // the channels' names, drawn when they change
  QString legendKey_;
  struct BinColumns {
    QRect area;
    int bins = 0;
    double binHz = 0;
    bool logarithmic = true;
    double fromHz = 0, toHz = 0;
    std::vector<double> x;  // each bin's column, -1 outside the axis
  };
  mutable BinColumns columns_;
  double cursorHz_ = 1000;
};

}  // namespace ui
