// The measurement log's file as the instrument keeps it: measure::LogStorage, whose sync
// also hands the lines to the disk itself (fdatasync), so that a power loss costs at
// most the lines since the last sync (measure/LogFile.h says when that is).
#pragma once

#include "measure/LogFile.h"

namespace instrument {

class LogDisk : public measure::LogStorage {
 public:
  bool Sync(std::string& error) override;
};

}  // namespace instrument
