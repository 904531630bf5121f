// The function generator's window ("generátor…"): the waveform (generator/Waveform.h), the
// frequency typed or on a logarithmic slider (1 Hz .. 20 kHz, the two kept in step), and
// the level as a peak or RMS voltage at the output, turned into sample counts by the
// source row's own relation (instrument::SourceMillivoltsPerCount: the source factor where
// one is stored, else the factory relation); what plays, in volts, is said under them.
//
// While the window is open it holds the generator (tools::Feed::HoldSignal), and closing
// it gives the sliders' sine back: the main window's generator always plays something, so
// an "off" here could only mean the sliders' sine, which closing already gives, and a
// window showing a setting that does not play would look like one that does. A change
// goes on in the phase the waveform has reached (no click) and is heard within the
// output's queue time; the source row shows the held setting's RMS voltage.
//
// A plain Qt window over a tools::Feed; window thread only.
#pragma once

#include <QWidget>
#include <optional>

#include "generator/Waveform.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace instrument {
struct Reading;
}
namespace tools {
class Feed;
}

namespace ui {

class GeneratorWindow : public QWidget {
  Q_OBJECT
 public:
  // The slider's positions: 0 is kMinWaveformFrequency, kSliderSteps kMaxWaveformFrequency,
  // evenly in the frequency's logarithm.
  static constexpr int kSliderSteps = 1000;
  static int SliderPosition(int hz);
  static int SliderFrequency(int position);

  explicit GeneratorWindow(tools::Feed& feed, QWidget* parent = nullptr);
  ~GeneratorWindow() override;

  // The setting as the controls have it, and what it plays: the level in sample counts.
  generator::Waveform Shape() const;
  int FrequencyHz() const;
  generator::Level LevelKind() const;
  double LevelCounts() const;
  // The source factor the voltage is taken under (none: the factory relation).
  const std::optional<double>& SourceFactor() const { return factor_; }

  QComboBox* waveform;
  QSpinBox* frequency;
  QSlider* slider;
  QDoubleSpinBox* level;
  QComboBox* levelKind;
  QLabel* playing;  // what plays, in volts, and under which relation

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Hold();
  void FrequencyTyped(int hz);
  void SliderMoved(int position);
  void FactorMaybeChanged(const instrument::Reading& reading);
  double MillivoltsPerCount() const;

  tools::Feed& feed_;
  std::optional<double> factor_;
  bool holding_ = false;
};

}  // namespace ui
