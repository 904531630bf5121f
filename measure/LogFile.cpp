#include "measure/LogFile.h"

#include <cerrno>
#include <cstring>

namespace measure {

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

bool LogFile::Open(const std::string& path, const std::string& header) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  // A line shorter than the buffer leaves it in one write at the flush.
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  return std::ftell(file_) != 0 || Write(header);
}

bool LogFile::Write(const std::string& line) {
  if (!file_) return false;
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
  if (std::fflush(file_) != 0 || !written) {
    error_ = path_ + ": " + std::strerror(errno ? errno : EIO);
    std::clearerr(file_);
    return false;
  }
  return true;
}

}  // namespace measure
