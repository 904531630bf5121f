// A speed button: a windowless button painted on its parent's surface with a raised
// frame and its caption. Here it is only ever shown disabled.
// Thread: window thread only.
#pragma once

#include <QString>
#include <QWidget>

namespace vcl {

class TSpeedButton : public QWidget {
  Q_OBJECT
 public:
  TSpeedButton(QWidget* parent, int left, int top, int width, int height);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }
  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool visible) { setVisible(visible); }
  void SetFont(const QString& name, int pixelHeight, bool bold);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace vcl
