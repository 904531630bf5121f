// An image control: a windowless control showing a retained bitmap of exactly its own
// size, drawn on through its Canvas(). The bitmap is created (white) on first drawing and
// kept until drawn over; before that the control shows its parent's background.
// To screen readers it is a graphic with its accessible name; once it names an instrument
// (SetInstrument) it is a reading that takes the keyboard focus while it shows one
// (vcl/SpokenReading.h).
// Thread: window thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QWidget>
#include <memory>

#include "vcl/TCanvas.h"

namespace vcl {

class SpokenReading;

class TImage : public QWidget {
  Q_OBJECT
 public:
  TImage(QWidget* parent, int left, int top, int width, int height);
  ~TImage() override;

  TCanvas& Canvas() { return *canvas_; }

  // The bitmap as it stands now (drawing in progress is finished first).
  const QImage& Bitmap();

  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool visible) { setVisible(visible); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }
  // The instrument the picture shows, for screen readers (see vcl/SpokenReading.h).
  void SetInstrument(const QString& instrument, const QHash<QString, QString>& spokenAs = {});
  // The reading the picture shows, in words (empty while it shows none); setting the same
  // one again announces nothing.
  void SetReading(const QString& reading);
  QString Reading() const { return reading_; }

  // For the canvas: the bitmap to draw into, and a note that it changed.
  QImage& BitmapForDrawing();
  void Changed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage bitmap_;
  std::unique_ptr<TCanvas> canvas_;
  QString reading_;
  SpokenReading* spoken_ = nullptr;
};

}  // namespace vcl
