// Any bytes as the calibration settings file, read the way the program reads it for a
// few devices: no crash, no hang, no factor outside 1/20..20 ever comes back, and the
// file is never written by reading it.
//
// The file lives in a private folder made at start (XDG_CONFIG_HOME). Each input gets
// its own modification time, so that QSettings parses it again instead of trusting the
// copy it holds of a file of the same size and time. The program says each problem with
// the file on standard error: run with -close_fd_mask=2 to keep them off the fuzzer's log.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <cstdint>
#include <cstdlib>

#include "instrument/CalibrationStore.h"
#include "measure/Calibration.h"

namespace {

// A name as the sound server gives it, one with the characters that need encoding, the
// unnamed device and the name the seeds use.
const QString kDevices[] = {"alsa_input.usb-Card/1 analog", "a%2Fb\\c=d;e", "", "card"};

QString path;
qint64 inputs = 0;

void Require(bool promise) {
  if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/kavolt-fuzz-settings.XXXXXX";
  Require(mkdtemp(folder) != nullptr);
  setenv("XDG_CONFIG_HOME", folder, 1);
  path = instrument::CalibrationSettings().fileName();
  Require(path.startsWith(QString::fromLocal8Bit(folder) + '/'));
  Require(QDir().mkpath(QFileInfo(path).path()));
  static const QString made = QString::fromLocal8Bit(folder);
  std::atexit([] { QDir(made).removeRecursively(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QFile file(path);
  Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Require(file.write(bytes) == bytes.size());
  Require(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++inputs),
                           QFileDevice::FileModificationTime));
  file.close();

  for (const QString& device : kDevices) {
    const instrument::Factors c = instrument::LoadCalibration(device, device);
    for (const auto& factor : c.values) Require(!factor || measure::UsableFactor(*factor));
  }

  Require(file.open(QIODevice::ReadOnly));
  Require(file.readAll() == bytes);
  return 0;
}
