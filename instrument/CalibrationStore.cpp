#include "instrument/CalibrationStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "common/Messages.h"
#include "instrument/PlainIni.h"
#include "measure/Calibration.h"

namespace instrument {

QString CalibrationFile() {
  // Where QSettings puts the user's file of organisation and application "kavolt".
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/kavolt/kavolt.ini");
}

QSettings CalibrationSettings() {
  static const QSettings::Format format = QSettings::registerFormat("ini", ReadPlainIni, WritePlainIni);
  return QSettings(format, QSettings::UserScope, "kavolt", "kavolt");
}

CalibrationNotices& Notices() {
  static CalibrationNotices* notices = new CalibrationNotices;  // the saving thread may outlive main
  return *notices;
}

namespace {

// Server names may hold "/" (QSettings' group separator) and anything else; a device the
// backend cannot name gets one shared key.
QString Section(const char* side, const QString& device) {
  const QString name =
      device.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(QUrl::toPercentEncoding(device));
  return QString::fromLatin1(side) + '/' + name;
}

const char* Side(Row row) { return Entry(row).device == Device::Playback ? "playback" : "capture"; }

// A damaged settings file must not pass for an uncalibrated card, nor nag on every
// reload (each device change reads the file again): each problem is said once per run,
// on standard error. Returns whether it was said now.
bool Warn(const QString& problem, QStringList* newlySaid = nullptr) {
  // A file with more problems than this has been reported enough; the bound keeps the
  // memory of what was said from growing without end.
  constexpr qsizetype kMostSaid = 64;
  static std::mutex guard;
  static QSet<QString> said;
  {
    const std::lock_guard lock(guard);
    if (said.contains(problem) || said.size() >= kMostSaid) return false;
    said.insert(problem);
  }
  if (newlySaid) newlySaid->append(problem);
  std::fprintf(stderr, "kavolt: %s\n", problem.toLocal8Bit().constData());
  std::fflush(stderr);
  return true;
}

// The stored text as it can be shown on one line: at most 40 characters, a tab as '?'.
QString Shown(const QString& stored) {
  QString text = stored.left(40);
  text.replace('\t', '?');
  return text;
}

QString Said(const char* czech, const char* english) {
  return QString::fromStdString(kavolt::Say(czech, english));
}

// A change handed to the saving thread: a key set, or (no value) removed.
struct Change {
  unsigned long long id;
  QString section, key;
  std::optional<QString> value;
  bool failed = false;  // not saved, and not tried again until the next change
};

void Apply(const std::vector<Change>& changes, IniDocument& document) {
  for (const Change& change : changes)
    if (change.value)
      document.Set(change.section, change.key, *change.value);
    else
      document.Remove(change.section, change.key);
}

// The changes not yet on disk, and the thread saving them. Never destroyed: a save still
// under way when the program ends is abandoned with its thread, not joined.
struct Saves {
  std::mutex guard;
  std::condition_variable idle;
  std::vector<Change> pending;
  unsigned long long nextId = 1;
  bool running = false;
};
Saves& State() {
  static Saves* saves = new Saves;
  return *saves;
}

void Tell(const Words& words) {
  if (Warn(words.Said())) emit Notices().Said(words.czech);
}

// Takes the lock, waiting on this (the saving) thread for a live writer's lock to end
// or to grow stale.
bool TakeLock(SettingsLock& lock, Words& problem) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kStaleLockMs);
  long long holder = 0;
  for (;;) {
    switch (lock.Try(holder, problem)) {
      case SettingsLock::Result::Taken:
        return true;
      case SettingsLock::Result::Failed:
        return false;
      case SettingsLock::Result::Held:
        break;
    }
    if (std::chrono::steady_clock::now() > end) {
      problem = {QStringLiteral("soubor s kalibrací je stále zamčený procesem %1").arg(holder),
                 QStringLiteral("the calibration file stays locked by process %1").arg(holder)};
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// One save of `changes` over the file as it is now. Empty when written, else why not.
Words SaveOnce(const std::vector<Change>& changes) {
  const QString path = CalibrationFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  SettingsLock lock(path + QStringLiteral(".lock"));
  Words problem;
  if (!TakeLock(lock, problem)) return problem;
  const SettingsRead read = ReadSettingsFile(path);
  IniDocument document;
  switch (read.state) {
    case SettingsRead::State::Missing:
      break;
    case SettingsRead::State::Refused:
    case SettingsRead::State::Unreadable:
      return read.problem;  // what cannot be read cannot be kept: it is not written over
    case SettingsRead::State::Read:
      document = IniDocument(read.bytes);
      if (!document.Damaged()) break;
      [[fallthrough]];
    case SettingsRead::State::TooLarge: {
      const std::optional<QString> kept = KeepDamagedFile(path, problem);
      if (!kept) return problem;
      Tell({QStringLiteral("Poškozený soubor s kalibrací je uschován jako %1; v %2 zůstává, co z něj šlo "
                           "přečíst, a nová kalibrace.")
                .arg(*kept, path),
            QStringLiteral("the damaged calibration file is kept as %1; %2 keeps what could be read of it "
                           "and the new calibration")
                .arg(*kept, path)});
      document = document.Readable();  // nothing of a file too large to read
      break;
    }
  }
  Apply(changes, document);
  if (!ReplaceSettingsFile(path, document.Bytes(), problem)) return problem;
  return {};
}

void SaveInBackground() {
  Saves& saves = State();
  for (;;) {
    std::vector<Change> changes;
    {
      const std::lock_guard lock(saves.guard);
      for (const Change& change : saves.pending)
        if (!change.failed) changes.push_back(change);
      if (changes.empty()) {
        saves.running = false;
        saves.idle.notify_all();
        return;
      }
    }
    const Words problem = SaveOnce(changes);
    {
      // Only after the rename: a reader takes the pending changes before it reads the
      // file, so it always sees each change, in the file or laid over it.
      const std::lock_guard lock(saves.guard);
      std::erase_if(saves.pending, [&](Change& change) {
        const bool saved =
            std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.id == change.id; });
        if (saved && !problem.isEmpty()) change.failed = true;
        return saved && problem.isEmpty();
      });
    }
    if (!problem.isEmpty())
      Tell({QStringLiteral("Kalibrace nebyla uložena (platí do konce běhu programu): %1").arg(problem.czech),
            QStringLiteral("the calibration was not saved (it holds until the program ends): %1")
                .arg(problem.english)});
  }
}

void Hand(const QString& section, const QString& key, std::optional<QString> value) {
  Saves& saves = State();
  const std::lock_guard lock(saves.guard);
  for (Change& change : saves.pending) change.failed = false;  // a new change tries them all again
  saves.pending.push_back({saves.nextId++, section, key, std::move(value)});
  if (saves.running) return;
  saves.running = true;
  std::thread(&SaveInBackground).detach();
}

std::optional<double> Read(const IniDocument& document, Row row, const QString& device,
                           QStringList* newProblems) {
  const QString section = Section(Side(row), device);
  const std::optional<QString> stored = document.Value(section, QString::fromUtf8(Entry(row).key));
  if (!stored) return std::nullopt;
  bool ok = false;
  const double value = stored->toDouble(&ok);
  if (!ok || !measure::UsableFactor(value)) {
    Warn(Said("soubor s kalibrací %1 má u %3 hodnotu '%2', ne činitel mezi 1/20 a 20; "
              "tam měřím s tovární konstantou",
              "the calibration file %1 holds '%2' for %3, not a factor between 1/20 and 20; "
              "measuring with the factory constant there")
             .arg(CalibrationFile(), Shown(*stored), section + '/' + Entry(row).key),
         newProblems);
    return std::nullopt;
  }
  return value;
}

}  // namespace

Factors LoadCalibration(const QString& source, const QString& sink, QStringList* newProblems) {
  std::vector<Change> pending;
  {
    const std::lock_guard lock(State().guard);
    pending = State().pending;
  }
  const QString path = CalibrationFile();
  const SettingsRead read = ReadSettingsFile(path);
  IniDocument document;
  if (read.state == SettingsRead::State::Read) {
    const IniDocument stored(read.bytes);
    if (stored.Damaged())
      Warn(Said("soubor s kalibrací %1 je poškozený (%2); měřím s továrními konstantami",
                "the calibration file %1 is damaged (%2); measuring with the factory constants")
               .arg(path, stored.Damage()),
           newProblems);
    else
      document = stored;
    for (const QString& note : stored.Notes()) Warn(path + QStringLiteral(": ") + note, newProblems);
  } else if (read.state != SettingsRead::State::Missing) {
    Warn(read.problem.Said() +
             Said("; měřím s továrními konstantami", "; measuring with the factory constants"),
         newProblems);
  }
  Apply(pending, document);
  Factors factors;
  for (const RowSpec& row : Rows())
    factors[row.row] = Read(document, row.row, row.device == Device::Capture ? source : sink, newProblems);
  return factors;
}

void StoreFactor(Row row, const QString& device, double value) {
  Hand(Section(Side(row), device), QString::fromUtf8(Entry(row).key),
       QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void ForgetCalibration(const QString& source, const QString& sink) {
  for (const RowSpec& row : Rows())
    Hand(Section(Side(row.row), row.device == Device::Capture ? source : sink), QString::fromUtf8(row.key),
         std::nullopt);
}

bool WaitForCalibrationSaves(int timeoutMs) {
  Saves& saves = State();
  std::unique_lock lock(saves.guard);
  saves.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !saves.running; });
  return saves.pending.empty();
}

bool CalibrationSaving() {
  const std::lock_guard lock(State().guard);
  return State().running;
}

void ForgetUnsavedCalibration() {
  const std::lock_guard lock(State().guard);
  std::erase_if(State().pending, [](const Change& change) { return change.failed; });
}

}  // namespace instrument
