#include "vcl/ScreenReaderEvents.h"

#include <QAccessible>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSet>

#include "vcl/Accessibility.h"

namespace vcl {

namespace {

// Qt's bridge names its connection to the accessibility bus "a11y" and its objects by
// their accessible ids under this path (qtbase, src/gui/accessible/linux).
const QString kConnection = QStringLiteral("a11y");
const QString kObjectPath = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

QSet<const QObject*>& Spoken() {
  static QSet<const QObject*> spoken;
  return spoken;
}

// An AT-SPI object event (kind, detail, detail1, detail2, any_data, the application) for
// `object`, as the bridge itself sends them.
void Send(QAccessibleInterface* object, const QString& signal, const QString& detail, int detail1,
          const QVariant& data) {
  QDBusConnection bus(kConnection);
  if (!bus.isConnected() || !object || !object->isValid()) return;
  QDBusMessage message = QDBusMessage::createSignal(
      kObjectPath + QString::number(QAccessible::uniqueId(object)), kObjectEvents, signal);
  QDBusArgument application;
  application.beginStructure();
  application << bus.baseService() << QDBusObjectPath(kRootPath);
  application.endStructure();
  message << detail << detail1 << 0 << QVariant::fromValue(QDBusVariant(data))
          << QVariant::fromValue(application);
  bus.send(message);
}

void Deliver(QAccessibleEvent* event);

// Everything else goes to Qt's platform bridge as if no handler were installed.
void PassOn(QAccessibleEvent* event) {
  // Qt has applied a table's model change to the table's interface before calling the
  // handler, and would do it again; the 6.4 bridge sends nothing for it.
  if (event->type() == QAccessible::TableModelChanged) return;
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&Deliver);
}

void Deliver(QAccessibleEvent* event) {
  QObject* object = event->object();
  if (!object || !Spoken().contains(object)) return PassOn(event);
  QAccessibleInterface* accessible = event->accessibleInterface();
  switch (event->type()) {
    case QAccessible::NameChanged:
      return Send(accessible, QStringLiteral("PropertyChange"), QStringLiteral("accessible-name"), 0,
                  accessible->text(QAccessible::Name));
    case QAccessible::DescriptionChanged:
      return Send(accessible, QStringLiteral("PropertyChange"), QStringLiteral("accessible-description"), 0,
                  accessible->text(QAccessible::Description));
    case QAccessible::ValueChanged:
      // A slider heard by its description has no value to send (vcl/Accessibility.cpp).
      if (!accessible->valueInterface()) return;
      return PassOn(event);
    default:
      return PassOn(event);
  }
}

}  // namespace

void SpeakChoice(QComboBox& list) {
  SpeakChanges(list);
  list.setAccessibleDescription(list.currentText());
  QObject::connect(&list, &QComboBox::currentTextChanged, &list, &QWidget::setAccessibleDescription);
}

void SpeakChanges(QWidget& control) {
  static const bool installed = (QAccessible::installUpdateHandler(&Deliver), true);
  (void)installed;
  InstallAccessibility();
  if (Spoken().contains(&control)) return;
  Spoken().insert(&control);
  QObject::connect(&control, &QObject::destroyed, [](QObject* gone) { Spoken().remove(gone); });
  // An interface made before (a slider's own, with its steps; a readout's as a label)
  // gives way to the one for a spoken control.
  RenewAccessible(control);
}

bool IsSpoken(const QObject* object) { return Spoken().contains(object); }

TNotice::TNotice(const QString& idleName, QWidget* parent) : QLabel(parent), idleName_(idleName) {
  InstallAccessibility();
  setAccessibleName(idleName_);
  SpeakChanges(*this);
}

void TNotice::Say(const QString& text) {
  setText(text);
  setAccessibleName(text.isEmpty() ? idleName_ : text);
  if (text.isEmpty()) return;
  // Orca says a notification when it starts showing: it is told so with each message.
  Send(QAccessible::queryAccessibleInterface(this), QStringLiteral("StateChanged"), QStringLiteral("showing"),
       1, QVariant(0));
}

}  // namespace vcl
