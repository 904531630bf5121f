/*
 * Keeps a bitmap that the canvas draws into and that paintEvent copies to the screen. The canvas
 * may hold a painter open on it between drawing calls, so Bitmap and paintEvent flush the canvas
 * before they use the pixels.
 */
#include "vcl/TImage.h"

#include <QPainter>

#include "vcl/Accessibility.h"
#include "vcl/SpokenReading.h"
#include "vcl/Stacking.h"

namespace vcl {

TImage::TImage(QWidget* parent, int left, int top, int width, int height)
    : QWidget(parent), canvas_(std::make_unique<TCanvas>(*this)) {
  setGeometry(left, top, width, height);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  StackAsWindowless(this);
  InstallAccessibility();
}

void TImage::SetInstrument(const QString& instrument, const QHash<QString, QString>& spokenAs) {
  spoken_ = new SpokenReading(*this, instrument, spokenAs);
  // Passes on a reading that was set before the instrument was named.
  spoken_->Set(reading_);
}

void TImage::SetReading(const QString& reading) {
  if (reading == reading_) return;
  reading_ = reading;
  if (spoken_) spoken_->Set(reading);
}

// A QPainter must end before its device goes, so the canvas goes while bitmap_ still exists.
TImage::~TImage() { canvas_.reset(); }

QImage& TImage::BitmapForDrawing() {
  // Sized once, at first drawing; after a later resize paintEvent scales it.
  if (bitmap_.isNull()) {
    bitmap_ = QImage(width(), height(), QImage::Format_RGB32);
    bitmap_.fill(Qt::white);
  }
  return bitmap_;
}

const QImage& TImage::Bitmap() {
  canvas_->Flush();
  return BitmapForDrawing();
}

void TImage::Changed() { update(); }

void TImage::paintEvent(QPaintEvent*) {
  if (bitmap_.isNull()) return;
  canvas_->Flush();
  QPainter painter(this);
  // Logical pixels: on a high-density screen the bitmap is scaled like everything else.
  painter.drawImage(rect(), bitmap_);
  SpokenReading::PaintFocus(*this, painter);
}

}  // namespace vcl
