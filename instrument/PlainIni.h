// The text format of the program's settings file, for QSettings::registerFormat: INI
// sections and key=value lines whose values are kept as plain text.
//
// Qt's own INI format decodes "@Variant(...)" values with QDataStream, and a damaged or
// hostile file can make that decoding ask for gigabytes (the program then dies at every
// start). The program only ever stores numbers, so here no value is decoded: a value is
// the text after "=", and the reader converts it itself.
//
//   [capture/alsa_input.usb-Card%2F1%20analog]
//   yellow=1.25
//
// A key is its section and its name joined by "/". Blank lines and lines starting with
// ";" or "#" are skipped. Any other line, a control character or bytes that are not
// UTF-8 make the whole file damaged: the reader fails (QSettings::FormatError), and none
// of its values is used. So does a file larger than kMostSettingsBytes, without being
// read: a few calibration factors take a few hundred bytes, and a huge file would delay
// the first reading and take memory for nothing.
// Thread: any; the functions keep no state.
#pragma once

#include <QIODevice>
#include <QSettings>

namespace instrument {

constexpr qint64 kMostSettingsBytes = 64 * 1024;

bool ReadPlainIni(QIODevice& device, QSettings::SettingsMap& map);
// Writes every key under its section (the text before its last "/"), values as
// QVariant::toString gives them; what ReadPlainIni read from a valid file reads back the same.
bool WritePlainIni(QIODevice& device, const QSettings::SettingsMap& map);

}  // namespace instrument
