/*
 * Reads, locks, replaces and sets aside the settings file with POSIX calls, and words failures in
 * Czech and English. Reading checks the path, opens it, checks the descriptor and then takes bytes
 * up to a limit. Replacing builds a complete temporary file beside the target and renames it into
 * place. None of these functions takes the lock itself, so a caller that needs to keep other
 * writers out holds a SettingsLock around them.
 */
#include "instrument/SettingsFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "common/Messages.h"
#include "instrument/PlainIni.h"

namespace instrument {

QString Words::Said() const { return kavolt::CzechLocale() ? czech : english; }

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What stands in a settings file's place, when it is no regular file.
Words Kind(mode_t mode) {
  if (S_ISFIFO(mode)) return {QStringLiteral("roura (FIFO)"), QStringLiteral("a FIFO")};
  if (S_ISCHR(mode) || S_ISBLK(mode)) return {QStringLiteral("zařízení"), QStringLiteral("a device")};
  if (S_ISDIR(mode)) return {QStringLiteral("složka"), QStringLiteral("a folder")};
  if (S_ISSOCK(mode)) return {QStringLiteral("soket"), QStringLiteral("a socket")};
  return {QStringLiteral("něco jiného"), QStringLiteral("something else")};
}

Words Refusal(const QString& path, mode_t mode) {
  const Words kind = Kind(mode);
  return {QStringLiteral("soubor s kalibrací %1 není obyčejný soubor, ale %2; nečtu ho ani do něj nezapisuji")
              .arg(path, kind.czech),
          QStringLiteral("the calibration file %1 is not a regular file but %2; it is neither read nor "
                         "written")
              .arg(path, kind.english)};
}

Words Unreadable(const QString& path, int error) {
  return {QStringLiteral("soubor s kalibrací %1 nelze číst (%2)").arg(path, SystemError(error)),
          QStringLiteral("the calibration file %1 cannot be read (%2)").arg(path, SystemError(error))};
}

Words Unwritable(const QString& path, int error) {
  return {QStringLiteral("do %1 nelze zapsat (%2)").arg(path, SystemError(error)),
          QStringLiteral("%1 cannot be written (%2)").arg(path, SystemError(error))};
}

// Writes all of `bytes`, through interruptions and short writes.
bool WriteAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written for a non-empty request counts as a failure, since repeating it might
    // never end.
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Reads up to `most` bytes; false with errno set on an error.
bool ReadUpTo(int fd, qsizetype most, QByteArray& bytes) {
  bytes.resize(most);
  qsizetype have = 0;
  while (have < most) {
    const ssize_t n = ::read(fd, bytes.data() + have, static_cast<std::size_t>(most - have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // Only 0 means the end of the file; a short read just goes round again for the rest.
    if (n == 0) break;
    have += n;
  }
  bytes.resize(have);
  return true;
}

// The file a write goes to: the target of a link, else the path itself.
QString WrittenFile(const QString& path) {
  const QFileInfo info(path);
  // Renaming over the link itself would turn it into a plain file and leave its target with the
  // old settings.
  return info.isSymLink() ? info.symLinkTarget() : path;
}

// A new or renamed entry belongs to the folder, which fsync of the file need not cover. Failure is
// not reported, since the file is already in place by then.
void SyncFolder(const QString& file) {
  const int fd =
      ::open(Native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Words NotRegular(const QString& path) {
  struct stat info {};
  // A failed stat gives no message, so that a file that does not exist yet can still be created.
  if (::stat(Native(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  return Refusal(path, info.st_mode);
}

SettingsRead ReadSettingsFile(const QString& path) {
  SettingsRead read;
  const QByteArray name = Native(path);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return read;  // Missing (a link to nothing too)
    read.state = SettingsRead::State::Unreadable;
    read.problem = Unreadable(path, errno);
    return read;
  }
  if (!S_ISREG(info.st_mode)) {
    read.state = SettingsRead::State::Refused;
    read.problem = Refusal(path, info.st_mode);
    return read;
  }
  // Between the look and the opening, something else may have been put in its place.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Removed between the look and the opening: the same as missing from the start.
    if (errno == ENOENT) return read;
    read.state = SettingsRead::State::Unreadable;
    read.problem = Unreadable(path, errno);
    return read;
  }
  // The descriptor speaks of the file really opened, whatever the path names by now. O_NONBLOCK
  // lets a FIFO open at once instead of waiting for a writer.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    read.state = SettingsRead::State::Refused;
    read.problem = Refusal(path, info.st_mode);
  } else if (!ReadUpTo(fd, kMostSettingsBytes + 1, read.bytes)) {
    read.state = SettingsRead::State::Unreadable;
    read.problem = Unreadable(path, errno);
  } else if (read.bytes.size() > kMostSettingsBytes) {
    // The read asked for one byte more than the limit, so a file of exactly the limit passes and
    // one byte over shows here without reading the rest.
    read.state = SettingsRead::State::TooLarge;
    read.problem = {QStringLiteral("soubor s kalibrací %1 je větší než %2 KiB a nečte se")
                        .arg(path)
                        .arg(kMostSettingsBytes / 1024),
                    QStringLiteral("the calibration file %1 is larger than %2 KiB and is not read")
                        .arg(path)
                        .arg(kMostSettingsBytes / 1024)};
    read.bytes.clear();
  } else {
    read.state = SettingsRead::State::Read;
  }
  ::close(fd);
  return read;
}

SettingsLock::Result SettingsLock::Try(long long& holder, Words& problem) {
  holder = 0;
  if (taken_) return Result::Taken;
  const QByteArray name = Native(path_);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // Twice: once more after breaking a stale lock.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL makes the test and the taking one step: of two processes trying at once, only one
    // gets a descriptor.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      const QByteArray text =
          QByteArray::number(static_cast<qlonglong>(::getpid())) + "\nkavolt\n" + host + '\n';
      const bool written = WriteAll(fd, text.constData(), text.size());
      // Saved now, because close and unlink may overwrite errno.
      const int error = errno;
      ::close(fd);
      // A lock without its full text is removed, or it would keep others out until it went stale.
      if (!written) {
        ::unlink(name.constData());
        problem = Unwritable(path_, error);
        return Result::Failed;
      }
      taken_ = true;
      return Result::Taken;
    }
    if (errno != EEXIST) {
      problem = Unwritable(path_, errno);
      return Result::Failed;
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) continue;  // gone meanwhile
    if (!S_ISREG(info.st_mode)) {
      problem = Refusal(path_, info.st_mode);
      return Result::Failed;
    }
    QByteArray text;
    const int lock = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (lock >= 0) {
      // The text written above stays under 300 bytes: the PID, the name and a host of at most 255.
      ReadUpTo(lock, 512, text);
      ::close(lock);
    }
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    holder = lines.value(0).trimmed().toLongLong(&ok);
    // An unreadable PID leaves only the age to judge by. Zero and negative numbers must not reach
    // kill, where they mean process groups.
    if (!ok || holder <= 0) holder = 0;
    const QByteArray lockHost = lines.value(2).trimmed();
    // A PID says nothing about a process on another host, so such a lock can only go stale by age.
    // A lock without a host line is taken as local.
    const bool here = lockHost.isEmpty() || lockHost == host;
    // Signal 0 delivers nothing and only checks. ESRCH alone proves the process gone; EPERM, for
    // one, means that it lives under another user.
    const bool dead = holder > 0 && here && ::kill(static_cast<pid_t>(holder), 0) != 0 && errno == ESRCH;
    // With a limit of 2000 ms and no dead holder, an age of 1500 is held and 2500 is broken. A
    // lock 500 ms in the future is held, one 10 s in the future is broken.
    const qint64 ageMs = QDateTime::currentMSecsSinceEpoch() -
                         (static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    // A clock set back makes a lock look young for ever: an age far in the future is stale too.
    if (!dead && ageMs < kStaleLockMs && ageMs > -kStaleLockMs) return Result::Held;
    ::unlink(name.constData());
  }
  // Both attempts ended without a lock of this object; `problem` stays as it was.
  return Result::Held;
}

void SettingsLock::Release() {
  // Without this test, the destructor of an object that was refused would delete another writer's
  // lock.
  if (!taken_) return;
  ::unlink(Native(path_).constData());
  taken_ = false;
}

bool ReplaceSettingsFile(const QString& path, const QByteArray& bytes, Words& problem) {
  const QString target = WrittenFile(path);
  if (const Words refusal = NotRegular(target); !refusal.isEmpty()) {
    problem = refusal;
    return false;
  }
  QDir().mkpath(QFileInfo(target).absolutePath());
  // Being in the target's folder keeps the rename within one folder, and the PID keeps two
  // processes off each other's temporary file.
  const QString temporary = target + QStringLiteral(".new-%1").arg(::getpid());
  const QByteArray temporaryName = Native(temporary);
  struct stat old {};
  // The replaced file's permissions carry over: 0640 stays 0640. The temporary file is 0600 until
  // its content is complete.
  const mode_t mode = ::stat(Native(target).constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  ::unlink(temporaryName.constData());  // left by a process of this PID that was killed
  const int fd =
      ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    problem = Unwritable(temporary, errno);
    return false;
  }
  // The sync has to come before the rename, or a crash could leave the final name on content that
  // never reached the disk.
  const bool written =
      WriteAll(fd, bytes.constData(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written || ::rename(temporaryName.constData(), Native(target).constData()) != 0) {
    // The rename is not tried after a failed write, so `written` tells whose error counts: the
    // current errno is the rename's, the saved one the write's.
    problem = Unwritable(target, written ? errno : error);
    ::unlink(temporaryName.constData());
    return false;
  }
  SyncFolder(target);
  return true;
}

std::optional<QString> KeepDamagedFile(const QString& path, Words& problem) {
  const QString target = WrittenFile(path);
  const QString stem = target + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
  QString kept = stem;
  // exists() follows links and is false for one that points to nothing, hence the second test. The
  // first clash gives "-2", the next "-3".
  for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
    kept = stem + '-' + QString::number(n);
  const QByteArray from = Native(target), to = Native(kept);
  // Both names then share one content. ReplaceSettingsFile renames a new file over the old name,
  // so the kept name still holds the old bytes. link fails if the name was taken meanwhile, and
  // overwrites nothing.
  if (::link(from.constData(), to.constData()) == 0) {
    SyncFolder(kept);
    return kept;
  }
  // A file system without hard links: a copy of every byte.
  const int in = ::open(from.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    problem = Unreadable(target, errno);
    return std::nullopt;
  }
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool copied = out >= 0;
  char buffer[16384];
  // An interrupted read goes round again without writing; another read error or a failed write
  // ends the loop with `copied` false.
  for (ssize_t n = 0; copied && (n = ::read(in, buffer, sizeof buffer)) != 0;)
    copied = (n > 0 || errno == EINTR) && (n < 0 || WriteAll(out, buffer, n));
  copied = copied && ::fsync(out) == 0;
  const int error = errno;
  ::close(in);
  if (out >= 0) ::close(out);
  if (!copied) {
    ::unlink(to.constData());
    problem = Unwritable(kept, error);
    return std::nullopt;
  }
  return kept;
}

}  // namespace instrument
