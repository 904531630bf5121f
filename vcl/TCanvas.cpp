#include "vcl/TCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "vcl/Fonts.h"
#include "vcl/TImage.h"

namespace vcl {

namespace {
QColor ToQColor(TColor c) { return QColor(c.r, c.g, c.b); }
}  // namespace

TCanvas::TCanvas(TImage& owner) : owner_(owner) {}

TCanvas::~TCanvas() { Flush(); }

// One painter stays open across a run of drawing calls and is ended before the bitmap
// is shown or read; opening a painter per line would cost more than the line.
QPainter& TCanvas::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&owner_.BitmapForDrawing());
    painter_->setRenderHint(QPainter::Antialiasing, false);
  }
  return *painter_;
}

void TCanvas::Flush() { painter_.reset(); }

void TCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// A solid rectangle written straight into the bitmap's rows. Through the painter each
// fill costs some 1500 instructions of state and clip checks, more than the few dozen
// pixels of a band line; the meter cases draw thousands of them before the window is
// first shown. The painter draws at once into the same rows, so what it drew before is
// already there and what it draws after lands on top, as with its own fill. Opening the
// painter gives the bitmap rows of its own (a copy taken of it keeps the old ones); were
// they shared all the same, the painter fills.
void TCanvas::FillSolid(const QRect& area, TColor color) {
  QPainter& painter = Painter();
  QImage& bitmap = owner_.BitmapForDrawing();
  const QRect inside = area & bitmap.rect();
  if (inside.isEmpty()) return;
  if (!bitmap.isDetached()) {
    painter.fillRect(inside, ToQColor(color));
    return;
  }
  const QRgb pixel = qRgb(color.r, color.g, color.b);
  uchar* const rows = bitmap.bits();
  const qsizetype stride = bitmap.bytesPerLine();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    std::fill_n(reinterpret_cast<QRgb*>(rows + y * stride) + inside.left(), inside.width(), pixel);
}

void TCanvas::LineTo(int x, int y) {
  if (pen_.Width() <= 1) {
    QPainter& p = Painter();
    // A 1-pixel line covers the start point and stops short of the end point.
    QPen pen(ToQColor(pen_.Color()), 1, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    if (x != penX_ || y != penY_) p.drawLine(QLine(penX_, penY_, x, y));
  } else if (pen_.Width() == 3 && (x == penX_) != (y == penY_)) {
    // The stroke below, for the 3-pixel pen along a row or a column (every band of the
    // meter cases, thousands of lines at start): it covers exactly the rectangle one
    // pixel around the line and its ends (tests/vcl/test_canvas.cpp compares the two),
    // which is filled at a fraction of the stroker's cost.
    FillSolid(QRect(QPoint(std::min(x, penX_) - 1, std::min(y, penY_) - 1),
                    QPoint(std::max(x, penX_) + 1, std::max(y, penY_) + 1)),
              pen_.Color());
  } else {
    QPainter& p = Painter();
    // A wide pen: a stroke of its width centred on the line through the pixel
    // centres, with round ends.
    QPen pen(ToQColor(pen_.Color()), pen_.Width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QLineF(penX_ + 0.5, penY_ + 0.5, x + 0.5, y + 0.5));
  }
  penX_ = x;
  penY_ = y;
  owner_.Changed();
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  QPainter& p = Painter();
  QFont font = FontByPixelHeight(font_.Name(), PointsToPixels(font_.Size()), false);
  p.setFont(font);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(font);
  if (brush_.Style() == bsSolid) {
    p.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), ToQColor(brush_.Color()));
  }
  p.setPen(ToQColor(font_.Color()));
  p.drawText(QPoint(x, y + metrics.ascent()), s);
  owner_.Changed();
}

}  // namespace vcl
