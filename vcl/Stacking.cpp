#include "vcl/Stacking.h"

#include <QWidget>

namespace vcl {

namespace {
constexpr const char* kWindowless = "vclWindowless";
}

bool IsWindowless(const QWidget* control) { return control->property(kWindowless).toBool(); }

void StackAsWindowless(QWidget* control) {
  control->setProperty(kWindowless, true);
  QWidget* parent = control->parentWidget();
  if (!parent) return;
  // children() lists siblings from bottom to top of the stacking order.
  for (QObject* child : parent->children()) {
    auto* sibling = qobject_cast<QWidget*>(child);
    if (sibling && sibling != control && !IsWindowless(sibling)) {
      control->stackUnder(sibling);
      return;
    }
  }
}

}  // namespace vcl
