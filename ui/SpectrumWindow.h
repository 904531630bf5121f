// The spectrum window ("spektrum…"): the spectrum of both input channels as the capture
// comes in (tools/LiveSpectrum.h, at most ten updates a second), in the rows' hues: FFT
// length, window function, levels in dBV, dBu or dBFS, a logarithmic or linear frequency
// axis 10 Hz .. 22 kHz, averaging (none, exponential, the mean of N), peak hold; per
// channel the largest peak's frequency and level and the distortion (THD, THD+N, SINAD,
// the fundamental, the noise floor per Hz); a cursor with the levels at its frequency.
// Every number is measure::Analyser's (measure/FftAnalysis.h): the window, its CSV
// (measure::SpectrumCsv, as `kavolt --spectrum` writes it) and a screen reader show the
// same figures. While the input delivers nothing there is no spectrum, and the window
// says why. PNG export with the settings and the calibration in its caption.
//
// The live blocks are asked for while the window is shown. A plain Qt window over a
// tools::Feed; window thread only.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "instrument/Rows.h"
#include "tools/LiveSpectrum.h"
#include "ui/LevelPlot.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vcl {
class SpokenReading;
class TNotice;
}  // namespace vcl

namespace ui {

enum class LevelUnit { DbV, DbU, DbFs };

class SpectrumWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPoints[] = {4096, 8192, 16384, 32768, 65536};
  static constexpr int kDefaultPoints = 2;  // index: 16384
  static constexpr QSize kPictureSize{1600, 900};

  explicit SpectrumWindow(tools::Feed& feed, QWidget* parent = nullptr);

  LevelUnit Unit() const;
  // A level of `rmsCounts` of a row in the chosen unit (dBFS: of the counts themselves).
  double LevelDb(instrument::Row row, double rmsCounts) const;
  // What the readouts say, made from the analysis as it stands.
  QString PeakText(instrument::Row row) const;
  QString DistortionText(instrument::Row row) const;
  QString CursorText() const;
  // The settings, the averaging, the calibration and the device (the plot's description to
  // a screen reader); with the date of the newest data, the PNG's caption.
  QString Settings() const;
  QString Caption() const;
  bool SaveCsv(const QString& path) const;
  bool SavePng(const QString& path) const;
  const tools::LiveSpectrum& Spectrum() const { return spectrum_; }

  QComboBox *points, *window, *unit, *axis, *averaging;
  QSpinBox* count;  // the exponential weight's n or the mean's blocks
  QCheckBox* peakHold;
  QPushButton *reset, *saveCsv, *savePng;
  vcl::TNotice* status;  // no data, said at once
  LevelPlot* plot;
  QLabel* cursor;
  instrument::RowValues<QLabel*> peaks, distortions;  // the input rows'; nullptr for the source

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ApplySettings();
  void Redraw();
  void ShowReadouts();
  void ShowCursor();

  tools::LiveSpectrum spectrum_;
  QString device_;
  QDateTime lastData_;
  LevelAxes axes_;
  vcl::SpokenReading *cursorSpoken_, *plotSpoken_;
  instrument::RowValues<vcl::SpokenReading*> peakSpoken_{}, distortionSpoken_{};
};

}  // namespace ui
