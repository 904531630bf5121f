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
#include <QStringList>
#include <optional>
#include <vector>

namespace instrument {

constexpr qint64 kMostSettingsBytes = 64 * 1024;

bool ReadPlainIni(QIODevice& device, QSettings::SettingsMap& map);
// Writes every key under its section (the text before its last "/"), values as
// QVariant::toString gives them; what ReadPlainIni read from a valid file reads back the same.
bool WritePlainIni(QIODevice& device, const QSettings::SettingsMap& map);

}  // namespace instrument

namespace instrument {

// The same format as a document of lines, for the program's own writes: every line it
// does not change (comments, blank lines, sections and keys of other devices or of other
// programs' versions) stays byte for byte as it was read, in its place.
//
// A key given twice in one section, and a key before the first section header, are not
// damage that makes the whole file unusable: they are said (Notes()), a repeated key's
// values are all ignored (which of them was meant cannot be known), and both stay in the
// file until the program sets that key.
class IniDocument {
 public:
  // `bytes` as read from the file (at most kMostSettingsBytes).
  explicit IniDocument(const QByteArray& bytes = {});

  // What makes the text no settings file (a line that is none of the format's, a control
  // character, bytes that are not UTF-8): the first such line, as "line N"; empty when
  // the text is the format.
  const QString& Damage() const { return damage_; }
  bool Damaged() const { return !damage_.isEmpty(); }
  // Repeated keys and keys outside any section, one text each.
  const QStringList& Notes() const { return notes_; }

  // The value of `key` in `section`; none when it is absent or given more than once.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Sets the key's value: the first line that gives it gets the new value, any further
  // ones go; a key not yet there is added at the end of its section (a new section at
  // the end of the file).
  void Set(const QString& section, const QString& key, const QString& value);
  // Removes every line giving the key, and the section's header once no key is left in
  // it (what else stood in it, such as a comment, keeps the header).
  void Remove(const QString& section, const QString& key);

  // The lines of a damaged text that are the format, in their order: what can be kept of
  // it in place (the whole text is kept beside it).
  IniDocument Readable() const;
  QByteArray Bytes() const;

 private:
  enum class Kind { Blank, Comment, Section, Key, Bad };
  struct Line {
    QByteArray bytes;  // as read, without its '\n'
    Kind kind = Kind::Bad;
    QString section;  // the section it stands in (its own name for a header)
    QString key, value;
  };
  static Line Parse(const QByteArray& bytes, const QString& section);
  void Examine();

  std::vector<Line> lines_;
  bool endsWithNewline_ = true;
  QString damage_;
  QStringList notes_;
};

}  // namespace instrument
