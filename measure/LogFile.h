// The measurement log: an append-only file of whole lines.
//
// What it keeps, and what survives what:
// - Each record starts on a line of its own, also on a file whose last line lacks its
//   newline (the record is then preceded by one).
// - A line is in the file whole or not at all: each goes to the system in one write; a
//   write cut short (a full disk) is cut back to where the record began. Should that
//   cut fail too, the fragment stays, and the next record still starts on a line of its
//   own.
// - A line that cannot be written is counted, and the count is handed over once writing
//   works again (Write's Change), so that the gap is said, never hidden.
// - A killed program loses at most the line being written: every written line is in
//   the system's hands at once.
// - A power loss loses at most the lines written since the last sync to the disk, which
//   happens with the first line written at least kSyncInterval after the previous sync,
//   and when the file is closed. A failed sync is said as a failure (once). The standard
//   library alone cannot sync; the storage the instrument uses does
//   (instrument/LogDisk.h). Lines written but not yet synced are also lost if the disk
//   itself fails before it stores them.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace measure {

// What the log needs of the file under it. Errors come back as the system's text
// ("No space left on device"). The default is a std::FILE without a buffer of its own;
// tests inject one that fails where they want.
class LogStorage {
 public:
  virtual ~LogStorage();
  // Opens `path` for appending, creating it.
  virtual bool Open(const std::string& path, std::string& error);
  // The file's size in bytes and its last byte ('\n' for an empty file).
  virtual bool End(long long& size, char& last, std::string& error);
  // The file's first `count` bytes (fewer in a shorter file).
  virtual bool Head(std::size_t count, std::string& head, std::string& error);
  // Appends `size` bytes in one write; false with `error` set when they did not all
  // reach the file (a part of them may have).
  virtual bool Append(const char* data, std::size_t size, std::string& error);
  // Cuts the file back to `size` bytes.
  virtual bool Cut(long long size, std::string& error);
  // Hands what was written to the disk itself. The standard library has no such call:
  // this one only empties the stream's buffer, which holds nothing.
  virtual bool Sync(std::string& error);

 protected:
  std::FILE* file_ = nullptr;
  std::string path_;
};

class LogFile {
 public:
  static constexpr std::chrono::seconds kSyncInterval{10};

  explicit LogFile(std::unique_ptr<LogStorage> storage = std::make_unique<LogStorage>());
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();  // syncs

  // Opens `path` for appending (creating it); writes `header` when the file is empty.
  // False with Error() set when it cannot be opened or the header cannot be written.
  bool Open(const std::string& path, const std::string& header);

  enum class Change {
    None,     // as before: written, or not written in a spell of failures already said
    Failing,  // the first line of a spell of failures could not be written: Error() says why
    Resumed,  // written after a spell of failures; Lost() lines of it are missing
  };
  // Writes one whole line (ending with '\n'); false when it is not in the file.
  bool Write(const std::string& line);
  // What the last Write changed for the user.
  Change LastChange() const { return change_; }
  bool Written() const { return lost_ == 0; }
  const std::string& Error() const { return error_; }
  // The lines missing from the spell of failures that the last Resumed ended.
  long long Lost() const { return resumedAfter_; }

 private:
  // The file that already holds lines begins with `header`.
  bool SameColumns(const std::string& header, std::string& error);
  // Appends one record whole at the end of the file, or leaves the file as it was.
  bool Append(const std::string& line, std::string& error);

  std::unique_ptr<LogStorage> storage_;
  bool open_ = false;
  std::string path_;
  std::string error_;
  long long lost_ = 0;          // lines not written in the current spell of failures
  long long resumedAfter_ = 0;  // lines missing from the last spell
  Change change_ = Change::None;
  bool unsynced_ = false;     // lines written since the last sync
  bool syncFailing_ = false;  // the last sync failed (said once, as Failing)
  std::chrono::steady_clock::time_point synced_ = std::chrono::steady_clock::now();
};

}  // namespace measure
