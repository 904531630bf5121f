#include "instrument/CalibrationStore.h"

#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QUrl>
#include <cstdio>

#include "common/Messages.h"
#include "instrument/PlainIni.h"
#include "measure/Calibration.h"

namespace instrument {

QSettings CalibrationSettings() {
  static const QSettings::Format format = QSettings::registerFormat("ini", ReadPlainIni, WritePlainIni);
  return QSettings(format, QSettings::UserScope, "kavolt", "kavolt");
}

namespace {

// Server names may hold "/" (QSettings' group separator) and anything else; a device the
// backend cannot name gets one shared key.
QString Group(const char* side, const QString& device) {
  const QString name =
      device.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(QUrl::toPercentEncoding(device));
  return QString::fromLatin1(side) + '/' + name;
}

const char* Side(Row row) { return Entry(row).device == Device::Playback ? "playback" : "capture"; }

// A damaged settings file must not pass for an uncalibrated card, nor nag on every
// reload (each device change reads the file again): each problem is said once per run,
// on standard error. The file itself is left as it is; only calibrating writes it.
QStringList* newlySaid = nullptr;  // LoadCalibration's newProblems while it runs

void Warn(const QString& problem) {
  // A file with more problems than this has been reported enough; the bound keeps the
  // memory of what was said from growing without end.
  constexpr qsizetype kMostSaid = 64;
  static QSet<QString> said;
  if (said.contains(problem) || said.size() >= kMostSaid) return;
  said.insert(problem);
  if (newlySaid) newlySaid->append(problem);
  std::fprintf(stderr, "kavolt: %s\n", problem.toLocal8Bit().constData());
  std::fflush(stderr);
}

// The stored text as it can be shown on one line: at most 40 characters, a tab as '?'.
QString Shown(const QVariant& stored) {
  QString text = stored.toString().left(40);
  text.replace('\t', '?');
  return text;
}

// A warning in the locale's language, from its Czech and its English form.
QString Said(const char* czech, const char* english) {
  return QString::fromStdString(kavolt::Say(czech, english));
}

void CheckFile(const QSettings& settings) {
  if (settings.status() == QSettings::AccessError)
    Warn(Said("soubor s kalibrací %1 nelze číst; měřím s továrními konstantami",
              "the calibration file %1 cannot be read; measuring with the factory constants")
             .arg(settings.fileName()));
  else if (settings.status() == QSettings::FormatError &&
           QFileInfo(settings.fileName()).size() > kMostSettingsBytes)
    Warn(QStringLiteral("the calibration file %1 is larger than %2 KiB and is not read; measuring with the "
                        "factory constants")
             .arg(settings.fileName())
             .arg(kMostSettingsBytes / 1024));
  else if (settings.status() == QSettings::FormatError)
    Warn(Said("soubor s kalibrací %1 je poškozený; měřím s továrními konstantami",
              "the calibration file %1 is damaged; measuring with the factory constants")
             .arg(settings.fileName()));
}

std::optional<double> Read(const QSettings& settings, Row row, const QString& device) {
  const QString key = Group(Side(row), device) + '/' + Entry(row).key;
  const QVariant stored = settings.value(key);
  if (!stored.isValid()) return std::nullopt;
  bool ok = false;
  const double value = stored.toDouble(&ok);
  if (!ok || !measure::UsableFactor(value)) {
    Warn(Said("soubor s kalibrací %1 má u %3 hodnotu '%2', ne činitel mezi 1/20 a 20; "
              "tam měřím s tovární konstantou",
              "the calibration file %1 holds '%2' for %3, not a factor between 1/20 and 20; "
              "measuring with the factory constant there")
             .arg(settings.fileName(), Shown(stored), key));
    return std::nullopt;
  }
  return value;
}

}  // namespace

Factors LoadCalibration(const QString& source, const QString& sink, QStringList* newProblems) {
  newlySaid = newProblems;
  const QSettings settings = CalibrationSettings();
  CheckFile(settings);
  Factors factors;
  for (const RowSpec& row : Rows())
    factors[row.row] = Read(settings, row.row, row.device == Device::Capture ? source : sink);
  newlySaid = nullptr;
  return factors;
}

void StoreFactor(Row row, const QString& device, double value) {
  QSettings settings = CalibrationSettings();
  settings.setValue(Group(Side(row), device) + '/' + Entry(row).key, value);
}

void ForgetCalibration(const QString& source, const QString& sink) {
  QSettings settings = CalibrationSettings();
  settings.remove(Group("capture", source));
  settings.remove(Group("playback", sink));
}

}  // namespace instrument
