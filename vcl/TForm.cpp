/*
 * Builds a main window around one central client widget and sizes the window by that widget's
 * area.
 */
#include "vcl/TForm.h"

#include <QMenuBar>
#include <QPalette>

#include "vcl/Fonts.h"
#include "vcl/TPanel.h"

namespace vcl {

TForm::TForm() : client_(new QWidget(this)) {
  client_->setAutoFillBackground(true);
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, BtnFace());
  client_->setPalette(pal);
  setCentralWidget(client_);
}

void TForm::SetClientSize(int width, int height) {
  // Counted only if the menu bar is already attached: 400 x 300 with a 22-pixel bar gives 400 x
  // 322.
  const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
  resize(width, height + menuHeight);
}

void TForm::Refresh() {
  if (isVisible()) repaint();
}

void TForm::SetWindowFont(const QString& name, int pixelHeight) {
  setFont(FontByPixelHeight(name, pixelHeight, false));
}

}  // namespace vcl
