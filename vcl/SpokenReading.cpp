/*
 * Keeps a control's accessible name in step with its reading. Set stores the text and either calls
 * Publish at once or, while the control has the focus, leaves it to a single-shot timer. Focus
 * changes, seen through an event filter, publish too, so all paths meet in Publish, which works
 * from the last stored reading.
 */
#include "vcl/SpokenReading.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QWidget>

#include "vcl/ScreenReaderEvents.h"

namespace vcl {

SpokenReading::SpokenReading(QWidget& control, const QString& instrument,
                             const QHash<QString, QString>& spokenAs)
    : QObject(&control),
      control_(control),
      instrument_(instrument),
      spokenAs_(spokenAs),
      pending_(new QTimer(this)) {
  pending_->setSingleShot(true);
  connect(pending_, &QTimer::timeout, this, &SpokenReading::Publish);
  control_.installEventFilter(this);
  control_.setFocusPolicy(Qt::NoFocus);
  control_.setAccessibleName(instrument_);
  SpeakChanges(control_);
}

// Whitespace is collapsed before the lookup, so keys of spokenAs_ match only in that collapsed
// form.
QString SpokenReading::NameOf(const QString& reading) const {
  const QString text = reading.simplified();
  if (text.isEmpty()) return instrument_;
  const QString spoken = spokenAs_.value(text, text);
  return instrument_.isEmpty() ? spoken : instrument_ + QStringLiteral(": ") + spoken;
}

void SpokenReading::Set(const QString& reading) {
  reading_ = reading;
  const bool reachable = !reading.simplified().isEmpty();
  control_.setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
  if (!reachable && control_.hasFocus()) {
    // The reading has moved elsewhere (a needle row turned digital): so does the focus.
    QWidget* next = control_.nextInFocusChain();
    // The focus chain is a ring: coming back to control_ means no other widget can take the focus,
    // and it then stays here.
    while (next != &control_ &&
           !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
      next = next->nextInFocusChain();
    if (next != &control_) next->setFocus(Qt::TabFocusReason);
  }
  if (!control_.hasFocus()) return Publish();
  if (pending_->isActive()) return;  // the newest reading goes out when it fires
  // A name published 300 ms ago gives a wait of 700 ms; before the first publication the wait is
  // 0.
  const qint64 wait =
      kSpokenIntervalMs - (sincePublished_.isValid() ? sincePublished_.elapsed() : kSpokenIntervalMs);
  if (wait <= 0) return Publish();
  pending_->start(static_cast<int>(wait));
}

void SpokenReading::Publish() {
  pending_->stop();
  const QString name = NameOf(reading_);
  // An unchanged name leaves the clock alone, so the interval runs from the last real change.
  if (name == control_.accessibleName()) return;
  control_.setAccessibleName(name);
  sincePublished_.start();
}

bool SpokenReading::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    Publish();  // the focused object is named after its current reading at once
    control_.update();
  }
  // False lets the control handle the event itself as well.
  return false;
}

void SpokenReading::PaintFocus(QWidget& control, QPainter& painter) {
  if (!control.hasFocus() || !control.window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  // Two dotted rings, black on white, so that the frame shows on every face colour.
  const QRect ring = control.visibleRegion().boundingRect().adjusted(2, 2, -3, -3);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  // The outline reaches one pixel past the rectangle's right and bottom: at a width of 100 it
  // spans columns 2 to 97, two pixels clear on both sides.
  painter.drawRect(ring);
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawRect(ring);
  painter.restore();
}

}  // namespace vcl
