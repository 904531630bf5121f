// A measurement log's file in memory, on a disk that fills when told and takes data again
// when told: what the log keeps when a write fails part-way.
#pragma once

#include <algorithm>
#include <string>

#include "measure/LogFile.h"

class LogStorageInMemory : public measure::LogStorage {
 public:
  std::string content;
  long long room = -1;    // bytes the disk still takes; -1: no limit
  bool cutFails = false;  // the disk refuses to cut a file back, too

  bool Open(const std::string&, std::string&) override { return true; }
  bool End(long long& size, char& last, std::string&) override {
    size = static_cast<long long>(content.size());
    last = content.empty() ? '\n' : content.back();
    return true;
  }
  bool Head(std::size_t count, std::string& head, std::string&) override {
    head = content.substr(0, count);
    return true;
  }
  bool Append(const char* data, std::size_t size, std::string& error) override {
    const std::size_t taken = room < 0 ? size : std::min(size, static_cast<std::size_t>(room));
    content.append(data, taken);
    if (room >= 0) room -= static_cast<long long>(taken);
    if (taken == size) return true;
    error = "No space left on device";
    return false;
  }
  bool Cut(long long size, std::string& error) override {
    if (cutFails) {
      error = "Input/output error";
      return false;
    }
    content.resize(static_cast<std::size_t>(size));
    return true;
  }
  bool Sync(std::string&) override { return true; }
};
