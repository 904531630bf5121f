// SIGTERM (a logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the program as
// its own ways of ending do: the window closes as with its close button, a measuring
// run stops as at the end of its count. The streams are closed, the log keeps whole
// lines and is synced, and the exit status is kExitSignalBase + the signal's number.
//
// The handler only writes the signal's number to a pipe (all a handler may safely do);
// the pipe's other end wakes the event loop, which does the rest on its own thread.
// Until the event loop runs, nothing would read the pipe, and a start-up step that
// waits (on a device, a file, a server) would keep the signal waiting with it: a signal
// that comes before then ends the program at once (_exit, with the same status). Nothing
// is lost by that: no measurement has been taken, no calibration changed, and the log
// holds at most its header, written whole.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace app {

// First thing in main: from here on a signal ends the program at once.
void EndAtOnceOnSignals();

class EndOnSignals : public QObject {
 public:
  // After the application object exists. `end` runs on the event loop's thread with the
  // signal's number, for each signal that arrives once the loop runs.
  explicit EndOnSignals(std::function<void(int)> end);
  ~EndOnSignals() override;  // the signals' default actions again

 private:
  std::function<void(int)> end_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app
