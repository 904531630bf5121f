// The measurement log's file as the instrument keeps it: measure::LogStorage, whose sync
// also hands the lines to the disk itself (fdatasync), so that a power loss costs at
// most the lines since the last sync (measure/LogFile.h says when that is).
//
// One writer per file: opening takes a write lock on the whole file (fcntl, released
// when the program ends, however it ends). A file that another running KAVOLT writes is
// refused, naming that program's PID: two instruments' lines in one file, each under
// the one header, would read as one instrument's measurements. Where the file system
// has no locks, the file is written without one.
#pragma once

#include "measure/LogFile.h"

namespace instrument {

class LogDisk : public measure::LogStorage {
 public:
  bool Open(const std::string& path, std::string& error) override;
  bool Sync(std::string& error) override;
};

}  // namespace instrument
