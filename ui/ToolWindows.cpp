#include "ui/ToolWindows.h"

#include <QPointer>

#include "generator/Sine.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/SweepWindow.h"
#include "ui/TrendWindow.h"

namespace ui {

FormFeed::FormFeed(TForm1& form) : tools::Feed(&form), form_(form) {
  connect(&form_, &TForm1::BufferMeasured, this, &FormFeed::Measured);
}

int FormFeed::SliderAmplitude() const { return form_.TrackBar1->Position(); }

void FormFeed::SetGenerator(int amplitude, int frequencyHz) {
  held_ = true;
  form_.Amplitude = amplitude;
  form_.Frequency = frequencyHz;
  form_.ShowGeneratorSetting();
}

void FormFeed::RestoreGenerator() {
  if (!held_) return;
  held_ = false;
  form_.Amplitude = form_.TrackBar1->Position();
  form_.Frequency = generator::LimitFrequency(form_.TrackBar2->Position());
  form_.ShowGeneratorSetting();
}

long long FormFeed::SettleMs() const {
  const audioio::TAudioOut& out = *form_.AudioOut1;
  return tools::SettleMs(out.NumBuffers(), out.BufferSize(), out.FrameRate());
}

void FormFeed::Measured() {
  const measure::Calibration& c = form_.Calibration;
  tools::Sample s;
  s.reading = {form_.YellowValue, form_.BlueValue, std::nullopt, std::nullopt,
               form_.YellowOverRange, form_.BlueOverRange, c.Any()};
  s.time = measure::Now();
  s.sweep = {{form_.YellowRawValue, c.yellow, form_.YellowOverRange},
             {form_.BlueRawValue, c.blue, form_.BlueOverRange},
             c.Any(),
             true};
  emit Buffer(s);
}

namespace {

FormFeed& FeedOf(TForm1& form) {
  auto* feed = form.findChild<FormFeed*>();
  return feed ? *feed : *new FormFeed(form);
}

template <typename Window>
Window* Open(TForm1& form, QPointer<Window>& open) {
  if (!open) {
    open = new Window(FeedOf(form), &form);
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace

SweepWindow* OpenSweepWindow(TForm1& form) {
  static QPointer<SweepWindow> open;
  return Open(form, open);
}

TrendWindow* OpenTrendWindow(TForm1& form) {
  static QPointer<TrendWindow> open;
  return Open(form, open);
}

}  // namespace ui
