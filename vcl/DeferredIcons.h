// The application's style: the one Qt chose (the platform's, or the user's through
// QT_STYLE_OVERRIDE), except that the picture of the menu bar's overflow arrow
// is read only when the arrow is first drawn.
//
// Every menu bar asks for that arrow when it is made, and reading it makes Qt load and
// question each of its image format plugins (and the SVG library behind one of them),
// some 5 % of the start-up's work and half a MiB, for an arrow that shows only when the
// menu titles do not fit the bar. The window's titles always fit (TForm1::FitMenuBar).
//
// Thread: window thread only.
#pragma once

#include <QProxyStyle>

namespace vcl {

class DeferredIconStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Wraps a new instance of the application's style as it is now; install it with
  // QApplication::setStyle.
  DeferredIconStyle();
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace vcl
