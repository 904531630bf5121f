/*
 * A QLineEdit whose colours are set through its palette, one role at a time on a copy of the
 * current palette, so background and text colour can be set in either order.
 */
#include "vcl/TEdit.h"

#include <QPalette>

#include "vcl/Fonts.h"

namespace vcl {

TEdit::TEdit(QWidget* parent, int left, int top, int width, int height) : QLineEdit(parent) {
  setGeometry(left, top, width, height);
  setFixedHeight(height);
}

void TEdit::SetColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, color);
  setPalette(pal);
}

void TEdit::SetFont(const QString& name, int pixelHeight, bool bold, const QColor& color) {
  setFont(FontByPixelHeight(name, pixelHeight, bold));
  QPalette pal = palette();
  pal.setColor(QPalette::Text, color);
  setPalette(pal);
}

}  // namespace vcl
