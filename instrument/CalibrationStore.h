// The calibration factors the user keeps, in the user's configuration folder
// (kavolt/kavolt.ini under XDG_CONFIG_HOME, in the plain INI format of PlainIni.h), one
// set per device: the input rows' factors under the sound server's name of the capture
// source, the source factor under the name of the output sink. So a USB card and the
// built-in card each keep their own, and a device with nothing stored reads as it
// always has.
// Thread: the thread that runs the instrument (the window thread).
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include "instrument/Rows.h"

namespace instrument {

// The settings file the factors live in (its path, and for tests, to clear or damage it).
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

}  // namespace instrument
