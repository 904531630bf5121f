#include "vcl/TTrackBar.h"

#include <QKeyEvent>
#include <QPalette>

#include "vcl/TPanel.h"

namespace vcl {

TTrackBar::TTrackBar(QWidget* parent, int left, int top, int width, int height)
    : QSlider(Qt::Horizontal, parent) {
  setGeometry(left, top, width, height);
  setTickPosition(QSlider::TicksAbove);
  // Like every windowed control, a track bar fills its own rectangle with the window
  // colour; a bare QSlider would let the picture below it show through.
  QPalette look = palette();
  look.setColor(QPalette::Window, BtnFace());
  setPalette(look);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QSlider::valueChanged, this, [this](int) { Changed(); });
  // The notification that ends a drag comes even when the position did not change.
  connect(this, &QSlider::sliderReleased, this, [this] { Changed(); });
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

template <class Action>
void TTrackBar::UserScroll(Action&& action) {
  const int before = value();
  action();
  if (value() == before && !isSliderDown()) Changed();
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    int direction = 0;
    switch (event->key()) {
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_PageUp:
        direction = 1;
        break;
      case Qt::Key_Left:
      case Qt::Key_Down:
      case Qt::Key_PageDown:
        direction = -1;
        break;
      default:
        break;
    }
    if (direction != 0) {
      UserScroll([&] { setValue(value() + direction * LargeStep()); });
      return;
    }
  }
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      UserScroll([&] { QSlider::keyPressEvent(event); });
      return;
    default:
      QSlider::keyPressEvent(event);
  }
}

}  // namespace vcl
