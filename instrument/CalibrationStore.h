// The calibration factors the user keeps, in the user's configuration folder
// (kavolt/kavolt.ini under XDG_CONFIG_HOME, in the plain INI format of PlainIni.h), one
// set per device: the input rows' factors under the sound server's name of the capture
// source, the source factor under the name of the output sink. So a USB card and the
// built-in card each keep their own, and a device with nothing stored reads as it
// always has.
//
// Nothing stored is dropped: a save changes only the lines of the keys it sets, under
// the file's lock, on the file as it is at that moment (read again), so that two
// instances calibrating different devices both keep their factor, and every line the
// program does not know stays as it was. Before the first write over a damaged file the
// damaged file is kept beside it (SettingsFile.h says under what name), and the user is
// told where. A file that is no regular file, or cannot be read, is not written over.
//
// A save never waits on the calling thread: StoreFactor and ForgetCalibration hand the
// change to a thread of their own and return; LoadCalibration sees the change at once
// (changes not yet on disk are laid over the file's contents), also should the save
// fail, for the rest of the run. Wait for the disk with WaitForCalibrationSaves.
// Thread: the public functions from any one thread (the instrument's); the saves run on
// a thread of the store's own, which says what became of them through Notices().
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "instrument/Rows.h"
#include "instrument/SettingsFile.h"

namespace instrument {

// The settings file's path.
QString CalibrationFile();
// The settings file for tests, to clear, fill or damage it with QSettings (which reads
// the file as soon as it is made: never on a file that is no regular one).
QSettings CalibrationSettings();

// The factors stored for this capture source and output sink; a stored value that is
// not a usable factor (a damaged file) counts as none, and is said once on standard error.
// `newProblems` (if given) receives the problems with the file said for the first time
// by this call, for the window to show once.
Factors LoadCalibration(const QString& source, const QString& sink, QStringList* newProblems = nullptr);
// Stores one factor for the device it belongs to (the source for the input rows, the
// sink for the generator).
void StoreFactor(Row row, const QString& device, double value);
// Removes every factor stored for this source and sink.
void ForgetCalibration(const QString& source, const QString& sink);

// Waits up to `timeoutMs` for the saves handed over so far to end (written, or failed
// and said). True when every change is on disk.
bool WaitForCalibrationSaves(int timeoutMs);
// A save is under way (never waits).
bool CalibrationSaving();
// Drops the changes that could not be saved, which otherwise hold until the program
// ends (tests that start again with another file).
void ForgetUnsavedCalibration();
// How long a save can take at most: a live writer's lock waited for until it is stale
// (and a second such lock after it), and the write.
constexpr int kLongestSaveMs = 3 * kStaleLockMs + 1000;

// What became of a save, for the window: each text once per run, Czech (standard error
// has it in the locale's language). Signals come from the saving thread; a receiver on
// another thread gets them queued.
class CalibrationNotices : public QObject {
  Q_OBJECT
 signals:
  // Where a damaged file was kept, or why a change was not saved.
  void Said(const QString& czech);
};
CalibrationNotices& Notices();

}  // namespace instrument
