// A one-line edit box with a sunken border; here always read-only, of fixed height.
// Thread: window thread only.
#pragma once

#include <QLineEdit>

namespace vcl {

class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  TEdit(QWidget* parent, int left, int top, int width, int height);

  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }
  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool visible) { setVisible(visible); }
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
  void SetColor(const QColor& color);
  void SetFont(const QString& name, int pixelHeight, bool bold, const QColor& color);
};

}  // namespace vcl
