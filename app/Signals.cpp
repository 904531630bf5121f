/*
 * Turns a signal into one byte on a pipe that a QSocketNotifier drains on the event loop, or into
 * an immediate _exit while looping is 0. EndOnSignals calls EndAtOnceOnSignals again, which then
 * reuses the pipe made by an earlier call.
 */
#include "app/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <csignal>

#include "app/CommandLine.h"

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t looping = 0;  // the event loop runs and reads the pipe

void Handler(int signal) {
  if (!looping) _exit(kExitSignalBase + signal);
  // The write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &number, 1);
  errno = saved;
}

}  // namespace

void EndAtOnceOnSignals() {
  if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = &Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

EndOnSignals::EndOnSignals(std::function<void(int)> end) : end_(std::move(end)) {
  EndAtOnceOnSignals();
  if (pipeEnds[0] < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1) end_(number);
  });
  // The first thing the loop does once it runs.
  QTimer::singleShot(0, this, [] { looping = 1; });
}

EndOnSignals::~EndOnSignals() {
  // Cleared first, so a signal arriving before the defaults are back ends the program at once
  // instead of waiting in a pipe nobody reads.
  looping = 0;
  for (const int signal : kSignals) std::signal(signal, SIG_DFL);
}

}  // namespace app
