// A reading that a screen reader can reach and follow. The control it is attached to (a
// readout panel, a needle picture) takes the keyboard focus by Tab while it shows a
// reading, frames itself while it has a focus the keyboard gave, and is named
// "<instrument>: <reading>" (e.g. "žlutý voltmetr: 166.3 mV"; with no instrument, the
// reading alone, for a text that names itself).
//
// Screen readers present a changed name only for the object that has the focus (the
// name goes out as vcl/ScreenReaderEvents.h says, so that Orca can speak it), and
// speech falls behind a name that changes four times a second: while the control has the
// focus its name follows the reading at most once per kSpokenIntervalMs (the newest
// reading wins); without the focus it follows at once. Texts listed in `spokenAs` are
// named by their spoken form (the no-data marks "- - -" as "žádná data").
// Thread: window thread only.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

class QPainter;
class QTimer;
class QWidget;

namespace vcl {

constexpr int kSpokenIntervalMs = 1000;

class SpokenReading : public QObject {
  Q_OBJECT
 public:
  SpokenReading(QWidget& control, const QString& instrument, const QHash<QString, QString>& spokenAs);

  // The reading the control shows now; empty: none (the control then takes no focus).
  void Set(const QString& reading);
  // The name a screen reader gets for `reading`.
  QString NameOf(const QString& reading) const;

  // Draws the focus frame onto the control while the keyboard gave it the focus; a
  // control without it keeps every pixel.
  static void PaintFocus(QWidget& control, QPainter& painter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Publish();

  QWidget& control_;
  QString instrument_;
  QHash<QString, QString> spokenAs_;
  QString reading_;
  QTimer* pending_;
  QElapsedTimer sincePublished_;
};

}  // namespace vcl
