#include "vcl/Accessibility.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleWidget>

#include "vcl/ScreenReaderEvents.h"
#include "vcl/TImage.h"
#include "vcl/TPanel.h"

namespace vcl {

namespace {

QAccessibleInterface* Factory(const QString&, QObject* object) {
  // Qt would show both as a plain widget: "filler" to AT-SPI, which screen readers skip.
  if (auto* panel = qobject_cast<TPanel*>(object))
    return new QAccessibleWidget(panel, QAccessible::StaticText);
  if (auto* image = qobject_cast<TImage*>(object)) return new QAccessibleWidget(image, QAccessible::Graphic);
  if (auto* notice = qobject_cast<TNotice*>(object))
    return new QAccessibleWidget(notice, QAccessible::Notification);
  // A spoken slider offers no value: Orca would say its position in steps ("6277") and
  // cannot be given the volts or hertz it sets; its description says them.
  if (auto* slider = qobject_cast<QAbstractSlider*>(object); slider && IsSpoken(slider))
    return new QAccessibleWidget(slider, QAccessible::Slider);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

}  // namespace vcl
