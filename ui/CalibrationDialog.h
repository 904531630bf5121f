// The calibration dialog: for each input row the live reading beside a field for the
// true RMS voltage that a multimeter shows for the same signal, and the same for the
// generator's output. "Kalibrovat" takes the next four capture buffers (the source row:
// the current amplitude) and stores factor = true / shown for the device that delivered
// those buffers (the output sink for the source); a
// signal that is clipped, too small or unsteady, and a true value that is no positive
// number or far off the reading, are refused with a message and store nothing.
// "Výchozí hodnoty" forgets the factors of the devices in use. The line naming the devices
// follows them while the dialog is open (the server may move a stream).
// The dialog reads the instrument's readings only; its rows come from the row table
// (instrument/Rows.h). A plain non-modal Qt dialog, one at a time; window thread only.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "instrument/Instrument.h"
#include "vcl/ScreenReaderEvents.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vcl {
class SpokenReading;
}  // namespace vcl

namespace ui {

class CalibrationDialog : public QDialog {
  Q_OBJECT
 public:
  CalibrationDialog(QWidget* parent, instrument::Instrument& engine);

  // How long a calibration waits for its four buffers before it gives up.
  static constexpr int kWaitMs = 5000;
  static constexpr int kBuffersTaken = 4;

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
  bool Measuring() const { return measuring_.has_value(); }

 private:
  Row AddRow(QGridLayout* grid, int line, instrument::Row row);
  void Calibrate(instrument::Row row);
  void TakeBuffer(const instrument::Reading& reading);
  void Finish();
  void ShowReadings(const instrument::Reading& reading);
  void ShowDevices();
  void Tell(const QString& text);
  void Show(const Row& row, const QString& text);
  void TellCalibrated(instrument::Row row, double factor);

  instrument::Instrument& engine_;
  QLabel* devices_;
  std::optional<instrument::Row> measuring_;
  std::string device_;  // the capture device that delivered the buffers taken
  double trueVolts_ = 0;
  std::vector<double> readings_;
  bool clipped_ = false;
  QTimer* wait_;
};

// Opens the dialog (or raises the one already open) and returns it.
CalibrationDialog* OpenCalibrationDialog(QWidget* parent, instrument::Instrument& engine);

}  // namespace ui
