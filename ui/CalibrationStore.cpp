/*
 * Keeps calibration factors in the user's INI settings, one group for each side and device, with
 * the input rows under "capture" and the generator under "playback". Loading, storing and
 * forgetting build their paths from the same helper, so they meet at the same entries. Each call
 * opens the settings anew and holds no state between calls.
 */
#include "ui/CalibrationStore.h"

#include <QSettings>
#include <QUrl>

namespace ui {

namespace {

QSettings Settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "kavolt", "kavolt"); }

// Server names may hold "/" (QSettings' group separator) and anything else; a device the
// backend cannot name gets one shared key.
QString Group(const char* side, const QString& device) {
  // A name such as "a/b" becomes "a%2Fb" and stays a single group level.
  const QString name = device.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(QUrl::toPercentEncoding(device));
  return QString::fromLatin1(side) + '/' + name;
}

const char* Side(Factor f) { return f == Factor::Source ? "playback" : "capture"; }
const char* Key(Factor f) { return f == Factor::Yellow ? "yellow" : f == Factor::Blue ? "blue" : "source"; }

std::optional<double> Read(const QSettings& settings, Factor f, const QString& device) {
  bool ok = false;
  const double value = settings.value(Group(Side(f), device) + '/' + Key(f)).toDouble(&ok);
  // A missing entry, text that is no number and an unusable factor all read as no calibration.
  if (!ok || !measure::UsableFactor(value)) return std::nullopt;
  return value;
}

}  // namespace

measure::Calibration LoadCalibration(const QString& source, const QString& sink) {
  const QSettings settings = Settings();
  return {Read(settings, Factor::Yellow, source), Read(settings, Factor::Blue, source),
          Read(settings, Factor::Source, sink)};
}

void StoreFactor(Factor f, const QString& device, double value) {
  QSettings settings = Settings();
  settings.setValue(Group(Side(f), device) + '/' + Key(f), value);
}

void ForgetCalibration(const QString& source, const QString& sink) {
  QSettings settings = Settings();
  // Removing the group drops the yellow and the blue factor of this device together.
  settings.remove(Group("capture", source));
  settings.remove(Group("playback", sink));
}

}  // namespace ui
