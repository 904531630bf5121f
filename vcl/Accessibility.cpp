#include "vcl/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "vcl/TImage.h"
#include "vcl/TPanel.h"

namespace vcl {

namespace {

// Qt would show both as a plain widget: "filler" to AT-SPI, which screen readers skip.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* panel = qobject_cast<TPanel*>(object))
    return new QAccessibleWidget(panel, QAccessible::StaticText);
  if (auto* image = qobject_cast<TImage*>(object)) return new QAccessibleWidget(image, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

}  // namespace vcl
