/*
 * Opens the sweep and trend windows, whose code is either linked in or loaded from a shared
 * library at the first request. Open is the common path: it reuses a living window, or gets the
 * module through Charts, makes the window over the form's one feed and shows it. When the module
 * cannot be loaded, TellMissing puts up a message box and the caller gets nullptr.
 */
#include "ui/ToolWindows.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>

#include "tools/EngineFeed.h"
#include "ui/ChartsModule.h"
#include "ui/D_L_R_G_Z_U_Up.h"

// Defined where the windows are linked in (the tests); in the program it stays null and
// the module's own is looked up.
extern "C" __attribute__((weak)) const ui::ChartsModule* kavolt_charts_module();

namespace ui {

namespace {

const ChartsModule* Load(QString& why) {
  if (kavolt_charts_module) return kavolt_charts_module();
  const QByteArray path =
      QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVOLT_CHARTS_MODULE));
  // RTLD_NOW makes unresolved symbols fail here, with a text for dlerror, and not at a later call.
  // The handle stays open, because the returned table and the windows' code live in the module.
  void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    why = QString::fromLocal8Bit(dlerror());
    return nullptr;
  }
  using Entry = const ChartsModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, "kavolt_charts_module"));
  if (!entry) {
    why = QString::fromLocal8Bit(dlerror());
    return nullptr;
  }
  return entry();
}

// Finds the feed by its type among the form's children, so that both windows share it and the form
// deletes it. The signal is connected only when the feed is made; a second connection would run
// ShowGeneratorSetting twice for one change.
tools::EngineFeed& FeedOf(TForm1& form) {
  if (auto* feed = form.findChild<tools::EngineFeed*>()) return *feed;
  auto* feed = new tools::EngineFeed(*form.Engine, &form);
  QObject::connect(feed, &tools::EngineFeed::GeneratorChanged, &form, &TForm1::ShowGeneratorSetting);
  return *feed;
}

// A module that cannot be loaded (a broken installation) is told, not passed over; one
// box at a time, raised again by the next try.
void TellMissing(TForm1& form, const QString& why) {
  auto* box = form.findChild<QMessageBox*>(QStringLiteral("ToolWindowError"));
  if (!box) {
    box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KAVOLT"),
                          QStringLiteral("Okno nástroje nelze otevřít: ") + why, QMessageBox::Ok, &form);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setObjectName(QStringLiteral("ToolWindowError"));
  }
  box->show();
  box->raise();
}

using Maker = QWidget* (*ChartsModule::*)(tools::Feed&, QWidget*);

QWidget* Open(TForm1& form, QPointer<QWidget>& open, Maker make) {
  if (!open) {
    QString why;
    const ChartsModule* charts = Charts(why);
    if (!charts) {
      TellMissing(form, why);
      return nullptr;
    }
    open = (charts->*make)(FeedOf(form), &form);
    // Closing deletes the window, which turns the caller's QPointer null, and so the next request
    // makes a new one.
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace

const ChartsModule* Charts(QString& why) {
  static QString failure;
  // Load runs once per process and a failure is final: later calls get the same nullptr and the
  // same text. `failure` has to be declared first, as Load writes into it.
  static const ChartsModule* const module = Load(failure);
  why = failure;
  return module;
}

QWidget* OpenSweepWindow(TForm1& form) {
  static QPointer<QWidget> open;
  return Open(form, open, &ChartsModule::newSweepWindow);
}

QWidget* OpenTrendWindow(TForm1& form) {
  static QPointer<QWidget> open;
  return Open(form, open, &ChartsModule::newTrendWindow);
}

}  // namespace ui
