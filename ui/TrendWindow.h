// The trend window ("průběh měření…"): the readings of each input row (yellow in mV, blue
// in V: the row table's units) of the last 1, 5, 15 or 60 minutes against time, one point
// per capture buffer, with the minimum, maximum and mean of the shown span per row. "Podržet" freezes the
// picture while the store goes on filling; "Vynulovat" empties it. A no-data span is a gap in the lines. CSV
// (the log's columns) and PNG export. A plain Qt window over a tools::Feed; window thread only.
//
// A reading costs what it adds: the statistics follow the span (tools::SpanStats, one
// computation for the labels and the screen reader), the lines are a retained picture
// drawn from the newest columns (ui/TrendPlot.h) over a chart whose axes change only when
// their ranges do.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "tools/Feed.h"
#include "tools/Trend.h"
#include "ui/TrendPlot.h"

class QChart;
class QComboBox;
class QLabel;
class QPushButton;
class QValueAxis;

namespace vcl {
class SpokenReading;
}  // namespace vcl

namespace ui {

class TrendWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSpansMinutes[] = {1, 5, 15, 60};
  static constexpr int kDefaultSpan = 1;  // index: 5 minutes

  explicit TrendWindow(tools::Feed& feed, QWidget* parent = nullptr);

  // Adds a reading as if it came from the feed at `timeMs` of the window's clock (tests).
  void Add(const instrument::Reading& reading, long long timeMs);
  // Redraws the plot and the statistics for the span ending at `nowMs`.
  void Redraw(long long nowMs);
  long long SpanMs() const;
  // The lines drawn for a row: one per stretch without a gap (TrendPlot::Lines).
  std::vector<QPolygonF> Lines(instrument::Row row) const { return plot_->Lines(row); }
  TrendPlot& Plot() { return *plot_; }
  bool SaveCsv(const QString& path) const;
  bool SavePng(const QString& path) const;
  const tools::TrendStore& Store() const { return store_; }

  QComboBox* span;
  QPushButton *hold, *reset, *saveCsv, *savePng;
  // Each input row's statistics ("<row>Stats"); nullptr for the source.
  instrument::RowValues<QLabel*> stats;

 private:
  tools::TrendStore store_;
  tools::SpanStats stats_;  // of the span shown
  QElapsedTimer clock_;
  QTimer tick_;               // moves the time axis on while no buffer comes
  long long shownNowMs_ = 0;  // the end of the span shown (frozen while held)
  long long newestMs_ = 0;    // when the newest reading came
  QChart* chart_;
  QValueAxis* timeAxis_;
  instrument::RowValues<QValueAxis*> axes_;  // each input row's value axis, in its unit
  TrendPlot* plot_;
  instrument::RowValues<vcl::SpokenReading*> spoken_;  // the statistics, followed by screen readers
};

}  // namespace ui
