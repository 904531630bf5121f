/*
 * Finds the other processes that play into the same sound output, through one locked file per
 * process in a shared folder. Claim() replaces this process's file and then calls Look(), which
 * also runs whenever the watcher reports a change in the folder. Look() picks the files with the
 * same output hash, asks for each lock's holder and keeps the PIDs in others_. The open descriptor
 * fd_ carries the claim: closing it drops the lock.
 */
#include "instrument/OutputClaims.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace instrument {

namespace {

QString Folder() {
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = QDir::tempPath() + QStringLiteral("/kavolt-%1").arg(::getuid());
  return runtime + QStringLiteral("/kavolt");
}

// The PID holding a write lock on the file, or 0 when none does.
long long Holder(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_GETLK takes no lock: it fills the struct with a conflicting lock and its PID, or sets
  // F_UNLCK when there is none.
  const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held ? lock.l_pid : 0;
}

}  // namespace

OutputClaims::OutputClaims(QObject* parent) : QObject(parent), folder_(Folder()) {
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &OutputClaims::Look);
}

OutputClaims::~OutputClaims() { Release(); }

// The name goes while the lock is still held, so others do not find the file unlocked in between.
void OutputClaims::Release() {
  if (fd_ < 0) return;
  ::unlink(QFile::encodeName(file_).constData());
  ::close(fd_);
  fd_ = -1;
}

void OutputClaims::Claim(const QString& server, const QString& sink) {
  const QString output = sink.isEmpty()
                             ? QString()
                             : QString::fromLatin1(QCryptographicHash::hash((server + '\n' + sink).toUtf8(),
                                                                            QCryptographicHash::Sha1)
                                                       .toHex()
                                                       .left(16));
  // The same output is left alone only while its claim stands; after a failed open or lock fd_ is
  // -1, and the next call tries again.
  if (output == output_ && (output.isEmpty() || fd_ >= 0)) return;
  Release();
  output_ = output;
  if (!output_.isEmpty() && QDir().mkpath(folder_)) {
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    file_ = folder_ + QStringLiteral("/%1.%2").arg(::getpid()).arg(output_);
    fd_ = ::open(QFile::encodeName(file_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd_ >= 0 && ::fcntl(fd_, F_SETLK, &lock) != 0) Release();
    // Added only now because the watcher needs an existing folder.
    if (!watcher_.directories().contains(folder_)) watcher_.addPath(folder_);
  }
  Look();
}

void OutputClaims::Look() {
  QList<long long> others;
  if (!output_.isEmpty()) {
    const QString own = QString::number(::getpid());
    for (const QString& name : QDir(folder_).entryList({QStringLiteral("*.") + output_}, QDir::Files)) {
      if (name.section('.', 0, 0) == own) continue;  // opening and closing it would drop our own lock
      const QString path = folder_ + '/' + name;
      if (const long long pid = Holder(path))
        others << pid;
      else if (QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()) > 1000)
        QFile::remove(path);  // left by a killed instance (one just made is given time to lock it)
    }
  }
  // Names sort as text ("1000" before "999"), so the PIDs are put in numeric order before the
  // comparison; a change of this process's own file then raises no signal.
  std::sort(others.begin(), others.end());
  if (others == others_) return;
  others_ = others;
  emit OthersChanged();
}

}  // namespace instrument
