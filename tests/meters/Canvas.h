// A meter row canvas for pixel tests.
#pragma once

#include <QImage>
#include <QWidget>

#include "meters/Hue.h"
#include "vcl/TImage.h"

// Tests draw through canvas() on an 800-pixel-wide image, then check single pixels against Rgb or
// ToneRgb, or whole copies with RowsEqual.
struct RowCanvas {
  explicit RowCanvas(int height = 165) : image(&parent, 0, 0, 800, height) {}
  // Declared before image, so it outlives the image built on it.
  QWidget parent;
  vcl::TImage image;
  vcl::TCanvas& canvas() { return image.Canvas(); }
  // Alpha is masked off, as in Rgb, so colours alone compare.
  QRgb At(int x, int y) { return image.Bitmap().pixel(x, y) & 0xffffff; }
  QImage Copy() { return image.Bitmap().copy(); }
};

inline QRgb Rgb(vcl::TColor c) { return qRgb(c.r, c.g, c.b) & 0xffffff; }
inline QRgb ToneRgb(meters::Hue hue, int v) { return Rgb(meters::Tone(hue, v)); }

// Rows y1..y2 of two images are equal.
inline bool RowsEqual(const QImage& a, const QImage& b, int y1, int y2) {
  // Includes y2; b must be at least as wide as a.
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}
