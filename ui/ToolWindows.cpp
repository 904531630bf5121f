#include "ui/ToolWindows.h"

#include <QPointer>

#include "tools/EngineFeed.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/SweepWindow.h"
#include "ui/TrendWindow.h"

namespace ui {

namespace {

tools::EngineFeed& FeedOf(TForm1& form) {
  if (auto* feed = form.findChild<tools::EngineFeed*>()) return *feed;
  auto* feed = new tools::EngineFeed(*form.Engine, &form);
  QObject::connect(feed, &tools::EngineFeed::GeneratorChanged, &form, &TForm1::ShowGeneratorSetting);
  return *feed;
}

template <typename Window>
Window* Open(TForm1& form, QPointer<Window>& open) {
  if (!open) {
    open = new Window(FeedOf(form), &form);
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace

SweepWindow* OpenSweepWindow(TForm1& form) {
  static QPointer<SweepWindow> open;
  return Open(form, open);
}

TrendWindow* OpenTrendWindow(TForm1& form) {
  static QPointer<TrendWindow> open;
  return Open(form, open);
}

}  // namespace ui
