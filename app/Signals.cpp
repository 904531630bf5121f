/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls of end from the event loop. The handler only writes
 * the signal's number into a pipe, because few functions may be called inside a handler; the
 * notifier reads it from there.
 */
#include "app/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};

void Handler(int signal) {
  // The write may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &number, 1);
  errno = saved;
}

}  // namespace

EndOnSignals::EndOnSignals(std::function<void(int)> end) : end_(std::move(end)) {
  if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1) end_(number);
  });
  struct sigaction action {};
  action.sa_handler = &Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

EndOnSignals::~EndOnSignals() {
  for (const int signal : kSignals) std::signal(signal, SIG_DFL);
}

}  // namespace app
