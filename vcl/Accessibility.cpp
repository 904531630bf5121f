#include "vcl/Accessibility.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <algorithm>

#include "vcl/ScreenReaderEvents.h"
#include "vcl/TImage.h"
#include "vcl/TPanel.h"

namespace vcl {

namespace {

// A slider heard by its description: no value (Orca would say its position in steps,
// "6277", and cannot be given the volts or hertz it sets), but the actions to move it a
// tenth of its range, for assistive tools that operate it without the keyboard focus.
class SpokenSlider : public QAccessibleWidget {
 public:
  explicit SpokenSlider(QAbstractSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames()
           << QAccessibleActionInterface::increaseAction() << QAccessibleActionInterface::decreaseAction();
  }
  void doAction(const QString& action) override {
    auto* slider = static_cast<QAbstractSlider*>(widget());
    const int step = std::max(1, (slider->maximum() - slider->minimum() + 5) / 10);
    if (action == QAccessibleActionInterface::increaseAction())
      slider->setValue(slider->value() + step);
    else if (action == QAccessibleActionInterface::decreaseAction())
      slider->setValue(slider->value() - step);
    else
      QAccessibleWidget::doAction(action);
  }
};

// A notice is said as it appears; a screen reader says a notification together with
// every window around it (Orca 43: "kalibrace dialog" and all of the dialog's texts before
// each message). Its parent is therefore the application, so that only the message is
// heard; it is still among the children of the window that shows it.
class Notice : public QAccessibleWidget {
 public:
  explicit Notice(QWidget* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  // Qt would show both as a plain widget: "filler" to AT-SPI, which screen readers skip.
  // A panel that shows a reading is, like a needle picture, the instrument's display: Orca
  // 43 ignores every change of a label's name or text (it drops them as noise), so a
  // reading that must be heard as it changes is not a label.
  if (auto* panel = qobject_cast<TPanel*>(object))
    return new QAccessibleWidget(panel, IsSpoken(panel) ? QAccessible::Graphic : QAccessible::StaticText);
  if (auto* image = qobject_cast<TImage*>(object)) return new QAccessibleWidget(image, QAccessible::Graphic);
  if (auto* notice = qobject_cast<TNotice*>(object)) return new Notice(notice);
  if (auto* slider = qobject_cast<QAbstractSlider*>(object); slider && IsSpoken(slider))
    return new SpokenSlider(slider);
  return nullptr;
}

}  // namespace

void RenewAccessible(QObject& object) {
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&object);
  if (!made) return;
  const bool stale =
      (qobject_cast<QAbstractSlider*>(&object) && made->valueInterface()) ||
      (qobject_cast<TPanel*>(&object) && made->role() != QAccessible::Graphic && IsSpoken(&object));
  if (stale) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

}  // namespace vcl
