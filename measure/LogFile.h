// An append-only file of whole lines: each line goes to the system in one write and is
// flushed at once (fflush, no fsync), so a crash of the program loses at most the line
// being written; a pulled plug may also lose what the system had not yet put on disk.
// A file that is new (empty) first gets the header line.
#pragma once

#include <cstdio>
#include <string>

namespace measure {

class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Opens `path` for appending (creating it); writes `header` when the file is empty.
  // False with Error() set when it cannot be opened or written.
  bool Open(const std::string& path, const std::string& header);
  // Writes one whole line; false with Error() set when it could not be written.
  bool Write(const std::string& line);
  const std::string& Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  char buffer_[8192];
};

}  // namespace measure
