// A panel: a rectangle filled with its colour, framed by an outer and an inner bevel
// (none, raised or lowered, of a given width) and optionally a single sunken border;
// its one-line caption is centred vertically and centred or left-justified, in the
// panel's own font. Setting the caption it already has changes and repaints nothing.
// To screen readers a panel is a label named by its caption. A readout panel names its
// instrument (SetInstrument): it then takes the keyboard focus while it shows a caption
// and is named "<instrument>: <caption>" (vcl/SpokenReading.h).
// Thread: window thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

#include "vcl/Types.h"

class QPainter;

namespace vcl {

class SpokenReading;

enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TAlignment { taLeftJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle };

class TPanel : public QWidget {
  Q_OBJECT
 public:
  TPanel(QWidget* parent, int left, int top, int width, int height);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The instrument whose reading the caption is, for screen readers.
  void SetInstrument(const QString& instrument, const QHash<QString, QString>& spokenAs = {});
  // How often the caption really changed (for tests of the unchanged-caption rule).
  int CaptionChanges() const { return captionChanges_; }

  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool visible) { setVisible(visible); }

  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  void SetBevels(TBevelCut outer, TBevelCut inner, int width);
  void SetBorderStyle(TBorderStyle style);
  TBorderStyle BorderStyle() const { return border_; }
  void SetAlignment(TAlignment alignment);
  TAlignment Alignment() const { return alignment_; }
  // The area inside the border and the bevels, where the caption is drawn.
  QRect InnerRect() const;
  // Font by name, character height in pixels, weight and colour.
  void SetFont(const QString& name, int pixelHeight, bool bold, const QColor& color);
  QString FontName() const { return fontName_; }
  int FontHeight() const { return fontHeight_; }
  QColor FontColor() const { return fontColor_; }
  bool FontBold() const { return fontBold_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 signals:
  void CaptionChanged(const QString& caption);

 private:
  QString caption_;
  int captionChanges_ = 0;
  SpokenReading* spoken_ = nullptr;
  QColor color_;
  TBevelCut outer_ = bvRaised, inner_ = bvNone;
  int bevelWidth_ = 1;
  TBorderStyle border_ = bsNone;
  TAlignment alignment_ = taCenter;
  QString fontName_;
  int fontHeight_ = 11;
  bool fontBold_ = false;
  QColor fontColor_ = Qt::black;
};

// The 3-D face colour of buttons and windows (the framework's clBtnFace).
QColor BtnFace();

// The Qt colour of a TColor.
inline QColor QColorOf(TColor c) { return QColor(c.r, c.g, c.b); }

// Draws a bevel of `width` nested one-pixel frames onto `r` and shrinks `r` by them:
// raised is light at the top and left, lowered light at the bottom and right.
void DrawBevel(QPainter& p, QRect& r, TBevelCut cut, int width);

}  // namespace vcl
