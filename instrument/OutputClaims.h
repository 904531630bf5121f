// Which other running instances of the program play into the same output: both
// generators then add up there (two 100 mV sines read 200 mV), so the window says so.
//
// Each instance that plays keeps a file "<PID>.<output>" in $XDG_RUNTIME_DIR/kavolt (the
// output: a hash of the sound server's address and the sink's name) and holds a write
// lock on it (fcntl) while it runs. A file whose lock nobody holds is left over from an
// instance that was killed, and is removed; a PID used again by another program holds
// no such lock, so it never counts. The folder is watched (inotify, no polling): an
// instance that starts or ends playing there is seen at once by the others.
// Thread: the thread that created it.
#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>

namespace instrument {

class OutputClaims : public QObject {
  Q_OBJECT
 public:
  explicit OutputClaims(QObject* parent = nullptr);
  ~OutputClaims() override;

  // The output this instance plays into from now on (server and sink's name), or an
  // empty one when it plays nowhere.
  void Claim(const QString& server, const QString& sink);
  // The PIDs of the other live instances playing into the same output.
  const QList<long long>& Others() const { return others_; }

 signals:
  void OthersChanged();

 private:
  void Look();
  void Release();

  QString folder_;
  QString output_;  // the hash part of the file names; empty: none claimed
  QString file_;
  int fd_ = -1;
  QList<long long> others_;
  QFileSystemWatcher watcher_;
};

}  // namespace instrument
