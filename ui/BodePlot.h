// The sweep window's picture: a caption, the magnitude (dB) over the phase (degrees,
// unwrapped) on one logarithmic frequency axis, each with its own grid and both plot
// areas over the same frequencies, and a line naming the -3 dB points. What it draws comes
// from measure/BodeTrace.h; it computes nothing of its own but where to draw.
//
// Drawn: the trace as lines with its points, one line per stretch without a gap; a gap
// (a sample without a number) as a mark on the plot's bottom edge, never as a value: a red
// ring where the point is not valid, a diamond where it is valid but its output lies below
// what the card resolves;
// a reference behind it, dashed; the -3 dB points, 3 dB below the passband; the cursor.
// The legend above the magnitude shows each mark as the plot draws it. Qt Charts; window
// thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "measure/BodeTrace.h"
#include "ui/ToolChart.h"

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace ui {

class BodePlot : public QWidget {
  Q_OBJECT
 public:
  enum Which { kMagnitude = 0, kPhase = 1 };

  explicit BodePlot(QWidget* parent = nullptr);

  // Draws `trace` over `fromHz` .. `toHz` (widened to the reference's span), `behind` (may
  // be empty) dashed behind it, and the trace's -3 dB points. `against`: the trace is
  // against a reference, so the axes say so.
  void Draw(double fromHz, double toHz, const std::vector<measure::BodeSample>& trace,
            const std::vector<measure::BodeSample>& behind, const measure::Corners& corners, bool against);
  // Marks the trace's sample `index` (-1: none).
  void DrawCursor(int index);
  void SetCaption(const QString& text);
  // The picture at least `minWidth` pixels wide: the widget drawn at a larger scale, so
  // that lines and letters stay sharp.
  QImage Picture(int minWidth);

  // What is drawn, for the tests.
  std::vector<QLineSeries*> Lines(Which plot) const { return plots_[plot].lines; }
  std::vector<QLineSeries*> ReferenceLines(Which plot) const { return plots_[plot].referenceLines; }
  QScatterSeries* GapMarks(Which plot) const { return plots_[plot].gaps; }  // points not valid
  QScatterSeries* UnresolvedMarks(Which plot) const { return plots_[plot].unresolved; }
  QScatterSeries* CursorMark(Which plot) const { return plots_[plot].cursor; }
  QScatterSeries* CornerMarks(Which plot) const { return plots_[plot].corners; }
  QChartView* View(Which plot) const { return plots_[plot].view; }

  QLabel* caption;  // above the plots
  QLabel* corners;  // the -3 dB points' frequencies and phases, under them

 signals:
  // The mouse is over this frequency of a plot.
  void Hovered(double frequencyHz);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Plot {
    QChart* chart = nullptr;
    QChartView* view = nullptr;
    FrequencyAxis frequency;
    QValueAxis* value = nullptr;
    std::vector<QLineSeries*> lines, referenceLines;
    QScatterSeries *corners = nullptr, *gaps = nullptr, *unresolved = nullptr, *cursor = nullptr;
    double bottom = 0;  // where gaps are marked
  };
  void AlignPlots();

  Plot plots_[2];
  std::vector<measure::BodeSample> trace_;
  std::vector<std::optional<double>> phase_;  // the trace's, unwrapped
  bool alignQueued_ = false;
};

}  // namespace ui
