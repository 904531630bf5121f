#include "instrument/LogDisk.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace instrument {

bool LogDisk::Sync(std::string& error) {
  if (!LogStorage::Sync(error)) return false;
  if (::fdatasync(::fileno(file_)) == 0) return true;
  // A device or a pipe that cannot be synced has nothing of its own to keep.
  if (errno == EINVAL || errno == EROFS) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace instrument
