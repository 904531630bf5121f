/*
 * Maps menu entries to tool windows and opens them. A Tool row either runs its own function in the
 * program or names a window made by the charts module, which is loaded at the first such request.
 * Module windows opened on one form share one EngineFeed, and OpenTool keeps an open window per
 * name so that a second request raises it.
 */
#include "ui/ToolWindows.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <string_view>

#include "tools/EngineFeed.h"
#include "ui/CalibrationDialog.h"
#include "ui/ChartsModule.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/TalkingMeterDialog.h"

// Defined where the windows are linked in (the tests); in the program it stays null and
// the module's own is looked up.
extern "C" __attribute__((weak)) const ui::ChartsModule* kavolt_charts_module();

namespace ui {

namespace {

const ChartsModule* Load(QString& why) {
  // The address of a weak function is null unless something linked in defines it, so this tests
  // for a definition and does not call it.
  if (kavolt_charts_module) return kavolt_charts_module();
  const QByteArray path =
      QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVOLT_CHARTS_MODULE));
  // RTLD_NOW makes unresolved symbols fail here, with a reason to show, and not later inside a
  // window. The module is never closed, because its code and tables stay in use.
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

tools::EngineFeed& FeedOf(TForm1& form) {
  if (auto* feed = form.findChild<tools::EngineFeed*>()) return *feed;
  auto* feed = new tools::EngineFeed(*form.Engine, &form);
  // Connected once, with the feed's creation; later calls find the feed among the form's children.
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

}  // namespace

const ChartsModule* Charts(QString& why) {
  static QString failure;
  // Must come after failure, which Load fills in. Both are set once per process, so a failed load
  // is not retried and every later call gets the same reason.
  static const ChartsModule* const module = Load(failure);
  why = failure;
  return module;
}

// Each row sets exactly one of moduleWindow and the opening function; OpenTool calls the function
// unchecked when the name is null.
std::span<const Tool> ToolTable() {
  static const Tool tools[] = {
      {"kalibrace…", &TForm1::kalibrace1, nullptr,
       [](TForm1& form) { OpenCalibrationDialog(&form, *form.Engine); }},
      {"frekvenční charakteristika…", &TForm1::frekvenncharakteristika1, "sweep", nullptr},
      {"průběh měření…", &TForm1::prbhmen1, "trend", nullptr},
      {"hlasový výstup", &TForm1::hlasovvstup1, nullptr, [](TForm1& form) { OpenTalkingMeterDialog(form); }},
      {"osciloskop…", &TForm1::osciloskop1, "scope", nullptr},
      {"generátor…", &TForm1::genertor1, "generator", nullptr},
      {"spektrum…", &TForm1::spektrum1, "spectrum", nullptr},
  };
  return tools;
}

QWidget* OpenTool(TForm1& form, const Tool& tool) {
  if (!tool.moduleWindow) {
    tool.openInProgram(form);
    return nullptr;
  }
  // One window of each kind: the open ones by name.
  static QHash<QString, QPointer<QWidget>> open;
  // An unknown name inserts a null pointer here, and a closed window's pointer becomes null by
  // itself on deletion, so both cases lead to making a new window.
  QPointer<QWidget>& window = open[QString::fromLatin1(tool.moduleWindow)];
  if (!window) {
    QString why;
    const ChartsModule* charts = Charts(why);
    if (!charts) {
      TellMissing(form, why);
      return nullptr;
    }
    const auto made =
        std::ranges::find(charts->windows, std::string_view(tool.moduleWindow), &ModuleWindow::name);
    if (made == charts->windows.end()) {
      TellMissing(form, QStringLiteral("modul nemá okno ") + QString::fromLatin1(tool.moduleWindow));
      return nullptr;
    }
    window = made->make(FeedOf(form), &form);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

// Compares the text of the names, not the pointers, so moduleWindow must not be null. The result
// is null for a name not in the table, and also when the window cannot be made.
QWidget* OpenTool(TForm1& form, const char* moduleWindow) {
  for (const Tool& tool : ToolTable())
    if (tool.moduleWindow && std::string_view(tool.moduleWindow) == moduleWindow) return OpenTool(form, tool);
  return nullptr;
}

}  // namespace ui
