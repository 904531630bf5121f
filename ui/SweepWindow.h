// The frequency-response window ("frekvenční charakteristika…"): settings (span, points,
// amplitude, buffers per point), Start and Stop, the progress (and "čekám na zvuk…" under
// it while the sweep waits for the input), the Bode plot (ui/BodePlot.h), and beside it the
// table of the points (frequency, both voltages, ratio, phase, validity), walked by the
// keyboard: the table's current row is the cursor, which the mouse over the plot moves too.
//
// A reference sweep kept with "uložit jako referenci" is drawn behind the next ones, or
// they are shown against it ("normovat k referenci"); the numbers of both come from
// measure/BodeTrace.h. CSV (the measurement's own lines), and a PNG at least 1600 pixels
// wide whose caption names the amplitude, the date, the devices and the calibration.
//
// A plain Qt window over a tools::Feed; window thread only.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <vector>

#include "measure/BodeTrace.h"
#include "measure/Sweep.h"
#include "tools/Sweeper.h"
#include "ui/BodePlot.h"
#include "vcl/ScreenReaderEvents.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ui {

class SweepWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPictureMinWidth = 1600;  // pixels of the PNG export at least

  explicit SweepWindow(tools::Feed& feed, QWidget* parent = nullptr);

  // The settings as typed, or the Czech sentence naming the value that is wrong.
  bool ReadSettings(measure::SweepSettings& settings, QString& why) const;
  // Shows a sweep's points as if they had just been measured with these settings (a
  // finished sweep; the tests' known point sets).
  void Show(const measure::SweepSettings& settings, const std::vector<measure::SweepPoint>& points);
  // The nearest point's numbers to a frequency, as the cursor shows them; empty without points.
  QString CursorText(double frequencyHz) const;
  // The point under the cursor (the table's current row), -1 for none.
  int CursorIndex() const { return cursor_; }
  void SetCursor(int index);
  bool SaveCsv(const QString& path) const;
  bool SavePng(const QString& path) const;
  QImage Picture() const;  // what SavePng writes
  // What the plot's caption says: the sweep, the amplitude, the date, the devices, the calibration.
  QString Caption() const;
  // What the plot shows, one entry per point: the points, or the points against the reference.
  const std::vector<measure::BodeSample>& Trace() const { return trace_; }
  const measure::Corners& Corners() const { return corners_; }
  const std::vector<measure::SweepPoint>& Points() const { return points_; }
  const std::vector<measure::SweepPoint>& Reference() const { return reference_; }

  QLineEdit *from, *to, *points, *amplitude;
  QSpinBox* averaging;
  QPushButton *start, *stop, *saveCsv, *savePng, *saveReference, *clearReference;
  QCheckBox* normalise;
  QProgressBar* progress;
  QLabel* waiting;  // "čekám na zvuk…" while the sweep waits for the input
  // the point being measured; the outcome, or why the settings were refused, said at once
  vcl::TNotice* status;
  QLabel* referenceInfo;  // which sweep is the reference
  QLabel* cursor;         // the numbers of the point under the cursor
  QTableWidget* table;
  BodePlot* plot;  // its caption is Caption()

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What was swept: the settings, when, on which devices.
  struct Sweep {
    measure::SweepSettings settings;
    QDateTime startedAt;
    QString captureDevice, playbackDevice;
  };

  void Start();
  void AddPoint(const measure::SweepPoint& point);
  void Finished(bool complete);
  void Redraw();
  void DrawCursor();
  void AddTableRow(const measure::SweepPoint& point);
  void EnableControls();
  QString SweepText(const Sweep& sweep) const;

  tools::Sweeper sweeper_;
  std::vector<measure::SweepPoint> points_, reference_;
  Sweep sweep_, referenceSweep_;
  std::vector<measure::BodeSample> trace_;
  measure::Corners corners_;
  int cursor_ = -1;
};

}  // namespace ui
