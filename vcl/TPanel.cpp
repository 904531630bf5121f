/*
 * Paints a framed, filled rectangle with a caption, working from the outside in: each frame drawn
 * shrinks the rectangle that the next step gets. The setters store their values and ask for a
 * repaint, which Qt does later, so several changes in a row can cost one paint. The caption also
 * goes to screen readers, as the accessible name or, once an instrument is set, through the spoken
 * reading.
 */
#include "vcl/TPanel.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "vcl/Accessibility.h"
#include "vcl/Fonts.h"
#include "vcl/SpokenReading.h"

namespace vcl {

QColor BtnFace() { return QApplication::palette().color(QPalette::Button); }

namespace {

const QColor kHighlight(255, 255, 255);
const QColor kShadow(160, 160, 160);
const QColor kDarkShadow(105, 105, 105);
const QColor kLight(227, 227, 227);

// Draws `width` nested one-pixel frames, top-left in `topLeft`, bottom-right in
// `bottomRight`, and shrinks `r` by them.
void Frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight, int width) {
  for (int i = 0; i < width; ++i) {
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    // Drawn second, so the top right and bottom left corners get this colour.
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    r.adjust(1, 1, -1, -1);
  }
}

}  // namespace

// bvNone matches neither test: nothing is drawn and r keeps its size.
void DrawBevel(QPainter& p, QRect& r, TBevelCut cut, int width) {
  if (cut == bvRaised) Frame3D(p, r, kHighlight, kShadow, width);
  if (cut == bvLowered) Frame3D(p, r, kShadow, kHighlight, width);
}

TPanel::TPanel(QWidget* parent, int left, int top, int width, int height)
    : QWidget(parent), color_(BtnFace()) {
  setGeometry(left, top, width, height);
  setFocusPolicy(Qt::NoFocus);
  InstallAccessibility();
}

void TPanel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  ++captionChanges_;
  if (spoken_)
    spoken_->Set(caption);
  else
    setAccessibleName(caption);
  update();
  // Emitted last, so a slot that calls Caption() gets the new text.
  emit CaptionChanged(caption);
}

void TPanel::SetInstrument(const QString& instrument, const QHash<QString, QString>& spokenAs) {
  spoken_ = new SpokenReading(*this, instrument, spokenAs);
  // Hands over the caption already set; SetCaption passes on only later changes.
  spoken_->Set(caption_);
}

void TPanel::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TPanel::SetBevels(TBevelCut outer, TBevelCut inner, int width) {
  outer_ = outer;
  inner_ = inner;
  bevelWidth_ = width;
  update();
}

void TPanel::SetBorderStyle(TBorderStyle style) {
  border_ = style;
  update();
}

void TPanel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  update();
}

void TPanel::SetFont(const QString& name, int pixelHeight, bool bold, const QColor& color) {
  fontName_ = name;
  fontHeight_ = pixelHeight;
  fontBold_ = bold;
  fontColor_ = color;
  setFont(FontByPixelHeight(name, pixelHeight, bold));
  update();
}

QRect TPanel::InnerRect() const {
  // Must match what paintEvent draws, which asserts it: the border takes two pixels a side, each
  // bevel bevelWidth_. With the border and one bevel of 2 the inset is 4, so a 100 x 30 panel
  // leaves 92 x 22.
  int frame = border_ == bsSingle ? 2 : 0;
  if (outer_ != bvNone) frame += bevelWidth_;
  if (inner_ != bvNone) frame += bevelWidth_;
  return rect().adjusted(frame, frame, -frame, -frame);
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  if (border_ == bsSingle) {
    Frame3D(p, r, kShadow, kHighlight, 1);
    Frame3D(p, r, kDarkShadow, kLight, 1);
  }
  DrawBevel(p, r, outer_, bevelWidth_);
  DrawBevel(p, r, inner_, bevelWidth_);
  Q_ASSERT(r == InnerRect());
  p.fillRect(r, color_);
  if (!caption_.isEmpty()) {
    p.setPen(fontColor_);
    p.setFont(font());
    const int horizontal = alignment_ == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    p.drawText(r, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
  }
  SpokenReading::PaintFocus(*this, p);
}

}  // namespace vcl
