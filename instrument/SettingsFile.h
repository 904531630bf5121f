// The settings file on disk: read without ever blocking, written whole or not at all,
// guarded by a lock beside it that a dead or stuck writer cannot keep.
//
// Only a regular file (or a link to one) is a settings file. A FIFO, a device, a folder
// or a socket in its place is neither read nor written (a FIFO would block the reader
// for ever, a device such as /dev/zero would feed it without end): one message says so.
// The file is looked at with stat before it is opened, opened without blocking, and
// checked again with fstat before a byte is read.
//
// The lock is the file "<settings>.lock", made with O_EXCL and holding the writer's PID,
// the program's name and the host, one a line (the layout of Qt's QLockFile, so that
// QSettings of an older version of the program and this one keep out of each other's
// way). A lock naming a process of this host that is gone, and any lock older than
// kStaleLockMs (a save takes a few milliseconds; an empty lock is what a kill between
// making it and writing it leaves), is broken at once.
// Thread: any; nothing is shared between calls.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace instrument {

// A message in both languages: Czech for the window, the locale's language for
// standard error (common/Messages.h).
struct Words {
  QString czech, english;
  bool isEmpty() const { return czech.isEmpty(); }
  QString Said() const;  // in the locale's language
  Words Arg(const QString& a) const { return {czech.arg(a), english.arg(a)}; }
};

// Far longer than a save of a few hundred bytes takes, even with a busy disk's fsync.
constexpr int kStaleLockMs = 2000;

struct SettingsRead {
  enum class State { Missing, Read, Refused, Unreadable, TooLarge };
  State state = State::Missing;
  QByteArray bytes;  // Read: the whole file
  Words problem;     // Refused, Unreadable, TooLarge: what is wrong, naming the file
};
SettingsRead ReadSettingsFile(const QString& path);

// The message for a settings file that is no regular file, or empty when it is one or
// there is none: what reading and writing both say.
Words NotRegular(const QString& path);

class SettingsLock {
 public:
  enum class Result { Taken, Held, Failed };
  explicit SettingsLock(QString lockPath) : path_(std::move(lockPath)) {}
  ~SettingsLock() { Release(); }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

  // Takes the lock if it is free or stale, never waiting. Held: a live writer has it
  // (`holder` its PID, 0 when the lock names none). Failed: it cannot be made (`problem`).
  Result Try(long long& holder, Words& problem);
  void Release();

 private:
  QString path_;
  bool taken_ = false;
};

// Puts `bytes` in place of the file at `path` (through a link: in place of its target):
// written beside it, synced, and renamed over it, so that a reader sees the old file or
// the new one, never a part. False with `problem` set when nothing was changed.
bool ReplaceSettingsFile(const QString& path, const QByteArray& bytes, Words& problem);

// Keeps the file as it is now beside it, as "<name>.damaged-YYYY-MM-DD-hhmmss" (a
// further number if that exists), byte for byte (a second link to it where the
// file system allows, a copy otherwise). The name kept, or none with `problem` set.
std::optional<QString> KeepDamagedFile(const QString& path, Words& problem);

}  // namespace instrument
