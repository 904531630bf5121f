#include "vcl/TApplication.h"

#include <QAbstractEventDispatcher>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <exception>

#include "vcl/DeferredIcons.h"
#include "vcl/Fonts.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {

// The idle event needs "the queue is empty" to mean exactly that. Qt's own (non-GLib)
// event dispatcher delivers all posted events first and only then signals that it is
// about to block; the GLib dispatcher signals before every iteration, with events
// possibly waiting. So the GLib dispatcher is switched off before Qt starts.
int& PrepareEnvironment(int& argc) {
  qputenv("QT_NO_GLIB", "1");
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(PrepareEnvironment(argc), argv) {
  Application = this;
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

bool InstallCzechQt(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return QCoreApplication::installTranslator(translator);
  delete translator;
  return false;
}

void TApplication::Initialize() {
  InstallFontSubstitutions();
  InstallCzechQt(*this);
  setStyle(new DeferredIconStyle);
  // The menu bar stays in the window, where the layout puts it, also on desktops that
  // gather menus in a panel of their own; asking the desktop whether it does costs a
  // round trip on the session bus (or an attempt to start one) before the window shows.
  setAttribute(Qt::AA_DontUseNativeMenuBar);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TApplication::AboutToBlock,
          Qt::DirectConnection);
}

void TApplication::SetMainForm(QWidget* form) { mainForm_ = form; }

int TApplication::Run() {
  if (mainForm_) mainForm_->show();
  return exec();
}

void TApplication::AboutToBlock() {
  if (inIdle_ || !OnIdle) return;
  inIdle_ = true;
  bool done = true;
  ++idleCalls_;
  try {
    OnIdle(this, done);
  } catch (const std::exception& e) {
    ReportException(e.what());
    done = true;
  } catch (...) {
    ReportException("unknown exception");
    done = true;
  }
  inIdle_ = false;
  if (!done) QAbstractEventDispatcher::instance()->wakeUp();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportException(e.what());
  } catch (...) {
    ReportException("unknown exception");
  }
  return false;
}

void TApplication::ReportException(const char* what) {
  std::fprintf(stderr, "kavolt: %s\n", what);
  std::fflush(stderr);
}

}  // namespace vcl
