// Stacking of controls within one parent: controls without a window of their own
// (images, speed buttons) lie below every windowed control (panels, edit boxes, sliders),
// each group in creation order, later above earlier.
#pragma once

class QWidget;

namespace vcl {

// Call from the constructor of a windowless control: it goes above the windowless
// controls created before it and below every windowed sibling.
void StackAsWindowless(QWidget* control);

// True for controls painted on their parent's surface (TImage, TSpeedButton).
bool IsWindowless(const QWidget* control);

}  // namespace vcl
