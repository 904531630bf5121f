// The application object: initialises the toolkit, owns the main window, runs the
// message loop and raises the idle event.
//
// Idle event: whenever the event queue is empty, OnIdle(Sender, Done) is called with
// Done set to true first. A handler that leaves Done false keeps the loop from blocking:
// waiting events are handled, then OnIdle is called again as soon as the queue is empty.
// Events always go first; the idle handler never runs while another handler runs.
//
// An exception thrown by any handler (idle or event) is reported on standard error and
// the loop carries on; after a failed idle call the loop may block until the next event.
//
// Thread: everything here runs on the window (main) thread.
#pragma once

#include <QApplication>
#include <functional>

class QWidget;

namespace vcl {

// Qt's own texts (the file dialog's "Look in", "Save", "Cancel"; message box buttons) in
// Czech like the program's, whatever the locale: Qt's Czech translation (Debian's
// qt6-translations-l10n). False when it is not installed (Qt's English then).
bool InstallCzechQt(QCoreApplication& application);

class TApplication : public QApplication {
  Q_OBJECT
 public:
  using TIdleEvent = std::function<void(QObject* Sender, bool& Done)>;

  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Font substitutions, Qt's Czech, the style, the menu bar kept in the window and the idle hook;
  // call before creating the main window.
  void Initialize();

  // Creates the main window of class T and makes it the application's main window.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T();
    SetMainForm(reference);
  }

  // Shows the main window and runs the message loop until it is closed.
  // Returns the loop's exit code.
  int Run();

  void SetMainForm(QWidget* form);

  // The idle event handler (may be empty).
  TIdleEvent OnIdle;

  // Number of idle calls so far (for tests and figures).
  unsigned long long IdleCalls() const { return idleCalls_; }

  bool notify(QObject* receiver, QEvent* event) override;

  // Reports an exception that escaped a handler and lets the loop carry on.
  static void ReportException(const char* what);

 private:
  void AboutToBlock();

  QWidget* mainForm_ = nullptr;
  bool inIdle_ = false;
  unsigned long long idleCalls_ = 0;
};

// The one application object, as the window code expects to find it.
extern TApplication* Application;

}  // namespace vcl
