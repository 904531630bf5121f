// A top-level window with a menu bar and a client area on which the controls lie.
// Places of controls are client-area coordinates; the client area keeps the window
// colour (clBtnFace) wherever no control lies, and has no scroll bars.
// Thread: window thread only.
#pragma once

#include <QMainWindow>

namespace vcl {

class TForm : public QMainWindow {
  Q_OBJECT
 public:
  TForm();

  QWidget* Client() const { return client_; }
  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  // Sizes the window so that its client area (below the menu bar) is w x h.
  void SetClientSize(int width, int height);
  // Repaints the whole window, all its controls included, at once.
  void Refresh();
  void SetWindowFont(const QString& name, int pixelHeight);

 private:
  QWidget* client_;
};

}  // namespace vcl
