// A horizontal slider with tick marks above its channel.
//
// OnChange is raised on every scroll notification of the user's mouse or keyboard
// (also the one that ends a drag, and a key press at either end that moves nothing),
// and whenever code sets a position different from the current one; never when code
// sets the position it already has.
// Keys: the arrows move by the line size and Page Up/Down by the page size; with Ctrl
// held, each of them moves by a tenth of the range (LargeStep), so that a keyboard user
// crosses the range in ten presses.
// Thread: window thread only.
#pragma once

#include <QSlider>
#include <algorithm>

#include "vcl/Types.h"

namespace vcl {

class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  TTrackBar(QWidget* parent, int left, int top, int width, int height);

  int Position() const { return value(); }
  void SetPosition(int position) { setValue(position); }
  int Min() const { return minimum(); }
  int Max() const { return maximum(); }
  void SetRange(int min, int max) { setRange(min, max); }
  void SetFrequency(int spacing) { setTickInterval(spacing); }
  void SetLineSize(int step) { setSingleStep(step); }
  void SetPageSize(int step) { setPageStep(step); }
  void SetThumbLength(int length) { thumbLength_ = length; }
  int LargeStep() const { return std::max(1, (maximum() - minimum() + 5) / 10); }
  int ThumbLength() const { return thumbLength_; }
  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool visible) { setVisible(visible); }

  TNotifyEvent OnChange;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Changed();
  // Runs a user action and raises OnChange if the action moved nothing, since the
  // position change itself already raised it.
  template <class Action>
  void UserScroll(Action&& action);

  int thumbLength_ = 20;
};

}  // namespace vcl
