// The calibration dialog: for each input row the live reading beside a field for the
// true RMS voltage that a multimeter shows for the same signal, and the same for the
// generator's output. "Kalibrovat" runs the instrument's calibration of the row
// (instrument/Calibration.h: the buffers taken, the checks, the wait, the factor stored
// for its device) and tells its outcome; a refusal is told with how to put it right.
// A factor outside the span real line inputs need is asked about first, in a question box
// (keyboard and screen readers reach it as any message box; "Ne" is its default): it is
// stored only on "Ano". "Výchozí hodnoty" forgets the factors of the devices in use. The
// line naming the devices follows them while the dialog is open (the server may move a
// stream). The dialog reads the instrument's readings only; its rows come from the row
// table (instrument/Rows.h). A plain non-modal Qt dialog, one at a time; window thread only.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "instrument/Calibration.h"
#include "instrument/Instrument.h"
#include "vcl/ScreenReaderEvents.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vcl {
class SpokenReading;
}  // namespace vcl

namespace ui {

class CalibrationDialog : public QDialog {
  Q_OBJECT
 public:
  CalibrationDialog(QWidget* parent, instrument::Instrument& engine);

  // How long a calibration waits for its buffers before it gives up, and how many it takes.
  static constexpr int kWaitMs = instrument::Calibration::kWaitMs;
  static constexpr int kBuffersTaken = instrument::Calibration::kBuffersTaken;

  struct Row {
    QLabel* reading;  // what the window shows now; reached by Tab, followed by screen readers
    vcl::SpokenReading* spoken;
    QLineEdit* trueVolts;  // what the multimeter shows, in volts
    QPushButton* calibrate;
  };
  instrument::RowValues<Row> rows;
  QPushButton *factory, *close;
  vcl::TNotice* message;  // the outcome of the last action, or why it was refused: said at once
  // A calibration of an input row is waiting for buffers.
  bool Measuring() const { return calibration_.Measuring(); }
  // The question about a factor outside the plausible span, while it is open.
  QMessageBox* Question() const { return question_; }

 private:
  Row AddRow(QGridLayout* grid, int line, instrument::Row row);
  void Calibrate(instrument::Row row);
  void Told(const instrument::Calibration::Outcome& outcome);
  void Ask(const instrument::Calibration::Outcome& outcome);
  void ShowReadings(const instrument::Reading& reading);
  void ShowDevices();
  void Tell(const QString& text);
  void Show(const Row& row, const QString& text);

  instrument::Instrument& engine_;
  instrument::Calibration calibration_;
  QLabel* devices_;
  QPointer<QMessageBox> question_;
};

// Opens the dialog (or raises the one already open) and returns it.
CalibrationDialog* OpenCalibrationDialog(QWidget* parent, instrument::Instrument& engine);

}  // namespace ui
