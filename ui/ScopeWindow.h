// The scope window ("osciloskop…"): the screen (ui/ScopeScreen.h) of the live capture
// (tools/Scope.h), each channel on/off with its volts per division and position, the
// time per division and the trigger instant's place, the trigger (source, level, slope,
// mode), XY, how the trace is drawn between samples, Run/Stop and single shot, two time
// and two voltage cursors with their differences, and the measurements of both channels
// (instrument::WaveformReading of each capture buffer: the engine's numbers, shown here
// and named to a screen reader). Export: the screen as PNG, the samples shown as CSV
// (time_s,yellow_V,blue_V). Stopped, the screen stays while the measurements go on.
//
// While it is shown it asks the feed for Live blocks (tools::Feed::WantLive), and gives
// them up when hidden or closed. A new sweep is drawn as each kFrameS of capture comes
// (33 frames a second on average whatever the block size, 10 .. 20 ms: more would cost
// the CPU and show nothing the eye follows); a new state at once. A plain Qt
// window over a tools::Feed; window thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "measure/Waveform.h"
#include "tools/Feed.h"
#include "tools/Scope.h"
#include "ui/ScopeScreen.h"
#include "vcl/ScreenReaderEvents.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vcl {
class SpokenReading;
}

namespace ui {

class ScopeWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kFrameS = 0.03;

  explicit ScopeWindow(tools::Feed& feed, QWidget* parent = nullptr);
  ~ScopeWindow() override;

  bool SavePng(const QString& path) const;
  bool SaveCsv(const QString& path) const;
  // The CSV of the samples shown (the header line first).
  std::string Csv() const;
  const tools::ScopeAcquisition& Acquisition() const { return acquisition_; }
  const std::optional<measure::ScopeMeasures>& Measures() const { return measures_; }
  ScopeView View() const;

  struct ChannelControls {
    QCheckBox* on;
    QComboBox* voltsPerDiv;
    QDoubleSpinBox* position;
  };
  ChannelControls channels[2];  // yellow, blue
  QComboBox *timePerDiv, *interpolation, *source, *slope, *mode, *cursorChannel;
  QDoubleSpinBox *triggerPosition, *level, *times[2], *volts[2];
  QCheckBox *xy, *timeCursors, *voltCursors;
  QPushButton *runStop, *single, *savePng, *saveCsv;
  QLabel *readings[2], *phase, *cursorText;
  vcl::TNotice* status;  // the state, said when it changes
  ScopeScreen* screen;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Want(bool want);
  void SettingsChanged();
  void Measured(const instrument::Reading& reading);
  void ShowMeasures();
  void Refresh();
  void ShowCursors();

  // The feed may go first (both children of the main window): given up only while it is there.
  QPointer<tools::Feed> feed_;
  bool wanting_ = false;
  tools::ScopeAcquisition acquisition_;
  std::optional<measure::ScopeMeasures> measures_;
  vcl::SpokenReading* spoken_[4] = {};                   // the readings, the phase, the cursors
  std::optional<tools::ScopeAcquisition::State> state_;  // the state last said
  double sinceDrawn_ = 0;                                // seconds of capture since the last frame
  bool silent_ = true;  // nothing has come yet since the window was made: it waits, no fault yet
};

}  // namespace ui
