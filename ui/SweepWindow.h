// The frequency-response window ("frekvenční charakteristika…"): settings, Start and
// Stop, the progress, and a plot of the yellow voltage (mV), the blue voltage (V) and
// their ratio (dB, an axis of its own) against the frequency on a logarithmic axis.
// Points read over range are marked; the cursor shows the nearest point's numbers.
// CSV and PNG export. A plain Qt window over a tools::Feed; window thread only.
#pragma once

#include <QWidget>
#include <vector>

#include "measure/Sweep.h"
#include "tools/Sweeper.h"

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QLineSeries;
class QLogValueAxis;
class QProgressBar;
class QPushButton;
class QScatterSeries;
class QValueAxis;

namespace ui {

class SweepWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SweepWindow(tools::Feed& feed, QWidget* parent = nullptr);

  // The settings as typed, or the Czech sentence naming the value that is wrong.
  bool ReadSettings(measure::SweepSettings& settings, QString& why) const;
  // The nearest point's numbers to a frequency, as the cursor shows them; empty without points.
  QString CursorText(double frequencyHz) const;
  bool SaveCsv(const QString& path) const;
  bool SavePng(const QString& path) const;
  const std::vector<measure::SweepPoint>& Points() const { return points_; }

  QLineEdit *from, *to, *points, *amplitude;
  QPushButton *start, *stop, *saveCsv, *savePng;
  QProgressBar* progress;
  QLabel* status;  // the point being measured, the outcome, or why the settings were refused
  QLabel* cursor;  // the numbers of the point nearest the mouse
  QChartView* view;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Start();
  void AddPoint(const measure::SweepPoint& point);
  void Fit();
  void Finished(bool complete);

  tools::Sweeper sweeper_;
  std::vector<measure::SweepPoint> points_;
  measure::SweepSettings settings_;
  QChart* chart_;
  QLineSeries *yellow_, *blue_, *ratio_;
  QScatterSeries *yellowOver_, *blueOver_;
  QLogValueAxis* frequencyAxis_;
  QValueAxis *mvAxis_, *vAxis_, *dbAxis_;
};

}  // namespace ui
