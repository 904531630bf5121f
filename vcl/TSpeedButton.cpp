/*
 * Paints a flat face, a one-pixel raised frame and a centred caption, sharing the bevel drawing
 * and face colour with TPanel. It handles no mouse or key events itself.
 */
#include "vcl/TSpeedButton.h"

#include <QPainter>

#include "vcl/Fonts.h"
#include "vcl/Stacking.h"
#include "vcl/TPanel.h"

namespace vcl {

TSpeedButton::TSpeedButton(QWidget* parent, int left, int top, int width, int height) : QWidget(parent) {
  setGeometry(left, top, width, height);
  StackAsWindowless(this);
}

void TSpeedButton::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setAccessibleName(caption);
  update();
}

void TSpeedButton::SetFont(const QString& name, int pixelHeight, bool bold) {
  setFont(FontByPixelHeight(name, pixelHeight, bold));
}

void TSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, BtnFace());
  // DrawBevel shrinks the rectangle it is given, so it gets a copy and the caption is centred in
  // the full r.
  QRect frame = r;
  DrawBevel(p, frame, bvRaised, 1);
  p.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(160, 160, 160));
  p.setFont(font());
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

}  // namespace vcl
