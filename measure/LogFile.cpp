#include "measure/LogFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace measure {

namespace {

std::string SystemError() { return std::strerror(errno ? errno : EIO); }

}  // namespace

LogStorage::~LogStorage() {
  if (file_) std::fclose(file_);
}

bool LogStorage::Open(const std::string& path, std::string& error) {
  path_ = path;
  // "a+": every write goes to the end, and the last byte can be read.
  file_ = std::fopen(path.c_str(), "a+");
  if (!file_) {
    error = SystemError();
    return false;
  }
  // No buffer: each Append is one write of the system, whose failure is seen at once.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

bool LogStorage::End(long long& size, char& last, std::string& error) {
  errno = 0;
  last = '\n';
  if (std::fseek(file_, 0, SEEK_END) != 0 || (size = std::ftell(file_)) < 0) {
    error = SystemError();
    return false;
  }
  if (size > 0) {
    int c = EOF;
    if (std::fseek(file_, -1, SEEK_END) != 0 || (c = std::fgetc(file_)) == EOF) {
      error = SystemError();
      return false;
    }
    last = static_cast<char>(c);
  }
  // A stream open for reading and writing needs a seek between the two.
  return std::fseek(file_, 0, SEEK_END) == 0;
}

bool LogStorage::Head(std::size_t count, std::string& head, std::string& error) {
  errno = 0;
  head.assign(count, '\0');
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    error = SystemError();
    return false;
  }
  head.resize(std::fread(head.data(), 1, count, file_));
  if (std::ferror(file_)) {
    error = SystemError();
    std::clearerr(file_);
    return false;
  }
  // A stream open for reading and writing needs a seek between the two.
  return std::fseek(file_, 0, SEEK_END) == 0;
}

bool LogStorage::Append(const char* data, std::size_t size, std::string& error) {
  errno = 0;
  if (std::fwrite(data, 1, size, file_) == size) return true;
  error = SystemError();
  std::clearerr(file_);
  return false;
}

bool LogStorage::Cut(long long size, std::string& error) {
  std::error_code code;
  std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(size), code);
  if (code) error = code.message();
  return !code;
}

bool LogStorage::Sync(std::string& error) {
  errno = 0;
  if (std::fflush(file_) == 0) return true;
  error = SystemError();
  return false;
}

LogFile::LogFile(std::unique_ptr<LogStorage> storage) : storage_(std::move(storage)) {}

LogFile::~LogFile() {
  std::string error;
  if (open_ && unsynced_) storage_->Sync(error);  // nobody is left to tell a failure to
}

bool LogFile::Open(const std::string& path, const std::string& header) {
  path_ = path;
  std::string error;
  long long size = 0;
  char last = '\n';
  open_ = storage_->Open(path, error) && storage_->End(size, last, error) &&
          (size == 0 ? Append(header, error) : SameColumns(header, error));
  if (!open_) error_ = path + ": " + error;
  return open_;
}

// A file that already holds lines is continued only where its header is this run's: lines
// of other columns (another format, or --frequency's three more) under it would be read
// as the header says and give wrong numbers.
bool LogFile::SameColumns(const std::string& header, std::string& error) {
  std::string head;
  if (!storage_->Head(header.size(), head, error)) return false;
  if (head == header) return true;
  error = "its first line is not this log's header (" + header.substr(0, header.find('\n')) +
          "): lines of other columns would be mixed; choose another file";
  return false;
}

bool LogFile::Append(const std::string& line, std::string& error) {
  long long start = 0;
  char last = '\n';
  if (!storage_->End(start, last, error)) return false;
  // A file whose last line lacks its newline (written by hand, or a fragment that could
  // not be cut off) gets one, so that the record starts on a line of its own.
  const std::string record = last == '\n' ? line : '\n' + line;
  if (storage_->Append(record.data(), record.size(), error)) {
    unsynced_ = true;
    return true;
  }
  // Whatever part of the record reached the file is cut off again.
  long long now = 0;
  std::string ignored;
  if (storage_->End(now, last, ignored) && now > start) storage_->Cut(start, ignored);
  return false;
}

bool LogFile::Write(const std::string& line) {
  change_ = Change::None;
  if (!open_) return false;
  std::string error;
  if (!Append(line, error)) {
    error_ = path_ + ": " + error;
    if (lost_++ == 0) change_ = Change::Failing;
    return false;
  }
  if (lost_ > 0) {
    resumedAfter_ = lost_;
    lost_ = 0;
    change_ = Change::Resumed;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - synced_ >= kSyncInterval) {
    synced_ = now;
    const bool wasFailing = syncFailing_;
    syncFailing_ = !storage_->Sync(error);
    unsynced_ = syncFailing_;
    if (syncFailing_ && !wasFailing && change_ == Change::None) {
      error_ = path_ + ": " + error;
      change_ = Change::Failing;
    }
  }
  return true;
}

}  // namespace measure
