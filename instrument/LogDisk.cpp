#include "instrument/LogDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Messages.h"

namespace instrument {

bool LogDisk::Open(const std::string& path, std::string& error) {
  if (!LogStorage::Open(path, error)) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // the whole file, however long it grows
  if (::fcntl(::fileno(file_), F_SETLK, &lock) == 0) return true;
  if (errno != EAGAIN && errno != EACCES) return true;  // no locks here (a pipe, some network file systems)
  struct flock holder {};
  holder.l_type = F_WRLCK;
  holder.l_whence = SEEK_SET;
  const bool named = ::fcntl(::fileno(file_), F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
  error = named ? kavolt::Say(kavolt::Message{"zapisuje ho jiný běžící KAVOLT (PID %1)",
                                              "another running KAVOLT (PID %1) writes it"},
                              std::to_string(holder.l_pid))
                : kavolt::Say("zapisuje ho jiný běžící KAVOLT", "another running KAVOLT writes it");
  std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool LogDisk::Sync(std::string& error) {
  if (!LogStorage::Sync(error)) return false;
  if (::fdatasync(::fileno(file_)) == 0) return true;
  // A device or a pipe that cannot be synced has nothing of its own to keep.
  if (errno == EINVAL || errno == EROFS) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace instrument
