// Drawing surface of a TImage: pen, font and brush settings, MoveTo/LineTo and TextOut
// on the image's retained bitmap.
//
// Pixel rules:
// - no antialiasing of lines;
// - a 1-pixel pen leaves the end point of LineTo unpainted;
// - a wider pen paints a stroke of its width centred on the line, with round ends;
// - font sizes are points at 96 dpi whatever the screen (60 pt = 80 px);
// - TextOut puts the top left corner of the text cell at (x, y); a clear brush leaves
//   the background between the glyphs untouched;
// - whatever falls outside the bitmap is clipped.
//
// Thread: window thread only.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

#include "vcl/Types.h"

class QImage;
class QPainter;
class QRect;

namespace vcl {

class TImage;

enum TBrushStyle { bsSolid, bsClear };

class TPen {
 public:
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  int width_ = 1;
  TColor color_ = clBlack;
};

class TFont {
 public:
  QString Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  int Size() const { return size_; }  // points at 96 dpi
  void SetSize(int points) { size_ = points; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  QString name_ = "MS Sans Serif";
  int size_ = 8;
  TColor color_ = clBlack;
};

class TBrush {
 public:
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style) { style_ = style; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  TBrushStyle style_ = bsSolid;
  TColor color_ = clWhite;
};

class TCanvas {
 public:
  explicit TCanvas(TImage& owner);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return pen_; }
  TFont& Font() { return font_; }
  TBrush& Brush() { return brush_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void TextOut(int x, int y, std::string_view text);

  // Ends any drawing in progress so that the bitmap can be read or shown.
  void Flush();

 private:
  QPainter& Painter();
  void FillSolid(const QRect& area, TColor color);

  TImage& owner_;
  std::unique_ptr<QPainter> painter_;
  TPen pen_;
  TFont font_;
  TBrush brush_;
  int penX_ = 0, penY_ = 0;
};

}  // namespace vcl
