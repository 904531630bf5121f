// What a screen reader finds in the window beyond the controls themselves: every reading
// (the needle pictures, the digital readouts) as an object the keyboard can reach, named
// after its instrument and its reading; the sliders' values in volts and hertz; the
// amplitude label box named. Nothing here changes a pixel while no control has a focus
// that the keyboard gave (vcl/SpokenReading.h).
// Thread: window thread only.
#pragma once

class TForm1;

namespace ui {

// Called once, after the window's controls exist.
void SetUpScreenReader(TForm1& form);

}  // namespace ui
