// The sweep and trend windows of the main window's "návod" menu, and the feed they read:
// the window's own readings (one per capture buffer it measures) and its generator.
// One window of each kind at a time; window thread only.
#pragma once

#include "tools/Feed.h"

class TForm1;

namespace ui {

class SweepWindow;
class TrendWindow;

// The main window as a tools::Feed. While a tool holds the generator, the source row's
// readouts show the tool's setting; RestoreGenerator plays and shows the sliders' again.
class FormFeed : public tools::Feed {
 public:
  explicit FormFeed(TForm1& form);
  int SliderAmplitude() const override;
  void SetGenerator(int amplitude, int frequencyHz) override;
  void RestoreGenerator() override;
  long long SettleMs() const override;

 private:
  void Measured();
  TForm1& form_;
  bool held_ = false;
};

SweepWindow* OpenSweepWindow(TForm1& form);
TrendWindow* OpenTrendWindow(TForm1& form);

}  // namespace ui
