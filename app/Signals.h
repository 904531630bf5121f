// SIGTERM (a logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the program as
// its own ways of ending do: the window closes as with its close button, a measuring
// run stops as at the end of its count. The streams are closed, the log keeps whole
// lines and is synced, and the exit status is kExitSignalBase + the signal's number.
//
// The handler only writes the signal's number to a pipe (all a handler may safely do);
// the pipe's other end wakes the event loop, which does the rest on its own thread.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace app {

class EndOnSignals : public QObject {
 public:
  // After the application object exists. `end` runs on the event loop's thread with the
  // signal's number, for each signal that arrives.
  explicit EndOnSignals(std::function<void(int)> end);
  ~EndOnSignals() override;  // the signals' default actions again

 private:
  std::function<void(int)> end_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app
