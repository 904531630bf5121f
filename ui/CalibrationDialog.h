// The calibration dialog: for each input row the live reading beside a field for the
// true RMS voltage that a multimeter shows for the same signal, and the same for the
// generator's output. "Kalibrovat" takes the next four capture buffers (the source row:
// the current amplitude) and stores factor = true / shown for the device in use; a
// signal that is clipped, too small or unsteady, and a true value that is no positive
// number or far off the reading, are refused with a message and store nothing.
// "Výchozí hodnoty" forgets the factors of the devices in use.
// A plain non-modal Qt dialog, one at a time; window thread only.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "ui/CalibrationStore.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TForm1;

namespace ui {

class CalibrationDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CalibrationDialog(TForm1& form);

  // How long a calibration waits for its four buffers before it gives up.
  static constexpr int kWaitMs = 5000;
  static constexpr int kBuffersTaken = 4;

  struct Row {
    QLabel* reading;       // what the window shows now
    QLineEdit* trueVolts;  // what the multimeter shows, in volts
    QPushButton* calibrate;
  };
  Row yellow, blue, source;
  QPushButton *factory, *close;
  QLabel* message;  // the outcome of the last action, or why it was refused
  // A calibration of an input row is waiting for buffers.
  bool Measuring() const { return measuring_.has_value(); }

 private:
  Row AddRow(QGridLayout* grid, int line, const QString& name, const QString& accessibleName, Factor f);
  void Calibrate(Factor f);
  void TakeBuffer();
  void Finish();
  void ShowReadings();
  void Tell(const QString& text);
  void Show(const Row& row, const QString& text);

  TForm1& form_;
  std::optional<Factor> measuring_;
  double trueVolts_ = 0;
  std::vector<double> readings_;
  bool clipped_ = false;
  QTimer* wait_;
};

// Opens the dialog (or raises the one already open) and returns it.
CalibrationDialog* OpenCalibrationDialog(TForm1& form);

}  // namespace ui
