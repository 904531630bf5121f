#include "app/Output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

bool closedAtStart = false;
std::optional<int> ended;

// Caught rather than ignored: a program started from here would inherit an ignored
// SIGPIPE, but gets a caught one back at its default.
void BrokenPipe(int) {}

}  // namespace

void GuardStandardOutput() {
  std::signal(SIGPIPE, &BrokenPipe);
  if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  closedAtStart = true;
  const int placeholder = ::open("/dev/null", O_WRONLY);
  if (placeholder >= 0 && placeholder != STDOUT_FILENO) {
    ::dup2(placeholder, STDOUT_FILENO);
    ::close(placeholder);
  }
}

std::optional<int> Print(std::string_view text) {
  if (ended) return ended;
  int error = closedAtStart ? EBADF : 0;
  while (error == 0 && !text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written > 0)
      text.remove_prefix(static_cast<std::size_t>(written));
    else if (written < 0 && errno != EINTR)
      error = errno;
    else if (written == 0)
      error = EIO;
  }
  if (error == 0) return std::nullopt;
  if (error == EPIPE) return ended = EXIT_SUCCESS;
  std::fprintf(stderr, "kavolt: standard output cannot be written: %s\n", std::strerror(error));
  std::fflush(stderr);
  return ended = kExitOutput;
}

}  // namespace app
