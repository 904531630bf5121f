/*
 * Reads and writes settings as sections of key=value lines, in two ways. ReadPlainIni and
 * WritePlainIni convert between a whole text and a QSettings map, and give up at the first text
 * that breaks the format. IniDocument keeps the lines with their original bytes, sorted into kinds
 * by Parse(), so that an edit touches only the lines concerned; Examine() then rebuilds the damage
 * text and the notes. The format's rules stand both in ReadPlainIni and in Parse() and must be
 * changed in both.
 */
#include "instrument/PlainIni.h"

#include <QStringDecoder>
#include <map>
#include <utility>

#include "common/Messages.h"

namespace instrument {

namespace {

// Text no line may hold: a control character (it cannot come from the program) or a
// line break inside a key or value (it would not read back).
bool Clean(QStringView text) {
  for (QChar c : text)
    if (c.category() == QChar::Other_Control && c != '\t') return false;
  return true;
}

QString Said(const char* czech, const char* english) {
  return QString::fromStdString(kavolt::Say(czech, english));
}

}  // namespace

bool ReadPlainIni(QIODevice& device, QSettings::SettingsMap& map) {
  // One byte more than allowed tells a file that is too large, also where the device
  // cannot tell its size.
  const QByteArray bytes = device.read(kMostSettingsBytes + 1);
  if (bytes.size() > kMostSettingsBytes) return false;
  // Stateless makes a character cut off at the end of the bytes an error, instead of holding it
  // back for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(bytes);
  if (utf8.hasError()) return false;
  QString section;
  for (QStringView line : QStringView(text).split('\n')) {
    line = line.trimmed();  // with a Windows line end's \r
    if (!Clean(line)) return false;
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      if (line.size() < 2 || !line.endsWith(']')) return false;
      const QStringView name = line.sliced(1, line.size() - 2).trimmed();
      if (name.isEmpty() || name.contains(']')) return false;
      section = name.toString() + '/';
      continue;
    }
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c". No "=" (-1) and
    // nothing before it (0) both leave the key empty and fail.
    const qsizetype equals = line.indexOf('=');
    const QStringView key = equals > 0 ? line.first(equals).trimmed() : QStringView();
    if (key.isEmpty()) return false;
    // A repeated key's last value wins in the map, whereas IniDocument::Value() gives none for it.
    map.insert(section + key.toString(), line.sliced(equals + 1).trimmed().toString());
  }
  return true;
}

bool WritePlainIni(QIODevice& device, const QSettings::SettingsMap& map) {
  // Keys without a section go before the first section header; QSettings' map is sorted
  // by key, so the keys of one section mostly follow each other (a section that comes
  // again simply gets its header again).
  QByteArray head, body;
  QString section;
  for (auto it = map.begin(); it != map.end(); ++it) {
    // Only the last "/" divides, since section names may hold slashes themselves:
    // "capture/card/yellow" is written as yellow under [capture/card].
    const qsizetype slash = it.key().lastIndexOf('/');
    const QString value = it.value().toString();
    if (!Clean(it.key()) || !Clean(value)) return false;
    const QByteArray line = it.key().sliced(slash + 1).toUtf8() + '=' + value.toUtf8() + '\n';
    if (slash < 0) {
      head += line;
      continue;
    }
    if (body.isEmpty() || it.key().first(slash) != section) {
      section = it.key().first(slash);
      body += (body.isEmpty() ? "[" : "\n[") + section.toUtf8() + "]\n";
    }
    body += line;
  }
  const QByteArray text = head + (head.isEmpty() || body.isEmpty() ? "" : "\n") + body;
  // A short write counts as a failure too.
  return device.write(text) == text.size();
}

IniDocument::IniDocument(const QByteArray& bytes) {
  QList<QByteArray> parts = bytes.split('\n');
  // split() leaves an empty part after a final newline: "a\nb\n" gives "a", "b" and "". That part
  // is no line, so it is dropped and remembered as a flag for Bytes(). Empty input thus gives no
  // lines at all.
  endsWithNewline_ = bytes.isEmpty() || bytes.endsWith('\n');
  if (endsWithNewline_) parts.removeLast();
  QString section;
  lines_.reserve(parts.size());
  for (const QByteArray& part : parts) {
    // A header that does not parse is Bad and leaves the running section as it was, so keys below
    // it count to the section before.
    lines_.push_back(Parse(part, section));
    if (lines_.back().kind == Kind::Section) section = lines_.back().section;
  }
  Examine();
}

// The rules of ReadPlainIni, line by line.
IniDocument::Line IniDocument::Parse(const QByteArray& bytes, const QString& section) {
  // The line starts as Bad, and every early return leaves it so. Its bytes are kept untrimmed,
  // with any \r, for writing back.
  Line line{bytes, Kind::Bad, section, {}, {}};
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(bytes);
  const QStringView text = QStringView(decoded).trimmed();
  if (utf8.hasError() || !Clean(text)) return line;
  if (text.isEmpty()) {
    line.kind = Kind::Blank;
  } else if (text.startsWith(';') || text.startsWith('#')) {
    line.kind = Kind::Comment;
  } else if (text.startsWith('[')) {
    if (text.size() < 2 || !text.endsWith(']')) return line;
    const QStringView name = text.sliced(1, text.size() - 2).trimmed();
    if (name.isEmpty() || name.contains(']')) return line;
    line.kind = Kind::Section;
    line.section = name.toString();
  } else {
    const qsizetype equals = text.indexOf('=');
    const QStringView key = equals > 0 ? text.first(equals).trimmed() : QStringView();
    if (key.isEmpty()) return line;
    line.kind = Kind::Key;
    line.key = key.toString();
    line.value = text.sliced(equals + 1).trimmed().toString();
  }
  return line;
}

void IniDocument::Examine() {
  damage_.clear();
  notes_.clear();
  std::map<std::pair<QString, QString>, int> seen;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    const QString number = QString::number(i + 1);
    if (line.kind == Kind::Bad && damage_.isEmpty()) damage_ = Said("řádek %1", "line %1").arg(number);
    if (line.kind != Kind::Key) continue;
    // The count is 1 only at the second occurrence, so a key given three times is noted once. The
    // arguments go into one arg() call because that replaces in a single pass: a "%1" inside a key
    // stays as it is.
    if (line.section.isEmpty())
      notes_ << Said("řádek %1: klíč „%2“ stojí mimo oddíl a nečte se",
                     "line %1: the key '%2' stands outside any section and is not read")
                    .arg(number, line.key);
    else if (seen[{line.section, line.key}]++ == 1)
      notes_ << Said("řádek %1: klíč „%2“ oddílu [%3] je uveden podruhé; nepoužije se žádná z jeho hodnot",
                     "line %1: the key '%2' of [%3] is given again; none of its values is used")
                    .arg(number, line.key, line.section);
  }
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  std::optional<QString> value;
  int count = 0;
  for (const Line& line : lines_)
    if (line.kind == Kind::Key && line.section == section && line.key == key) {
      value = line.value;
      ++count;
    }
  // Counting all matches, instead of stopping at the first, is what tells a repeated key from a
  // single one.
  return count == 1 ? value : std::nullopt;
}

void IniDocument::Set(const QString& section, const QString& key, const QString& value) {
  const QByteArray text = key.toUtf8() + '=' + value.toUtf8();
  bool done = false;
  std::size_t last = lines_.size();  // the section's last header or key line
  for (std::size_t i = 0; i < lines_.size();) {
    Line& line = lines_[i];
    // Blank lines and comments do not move `last`, so a new key goes right after the section's
    // last key, ahead of the blank line before the next header. If the section appears twice, the
    // later one gets it.
    if (line.section == section && (line.kind == Kind::Section || line.kind == Kind::Key)) last = i;
    if (line.kind == Kind::Key && line.section == section && line.key == key) {
      if (done) {
        // The next line moves into place i, so i must not advance here.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // The line is rebuilt from key and value; its old spacing and any \r are lost.
      line = Parse(text, section);
      done = true;
    }
    ++i;
  }
  if (!done && last < lines_.size()) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1, Parse(text, section));
  } else if (!done) {
    // A blank line sets the new section apart, unless the document is empty or already ends with
    // one.
    if (!lines_.empty() && lines_.back().kind != Kind::Blank)
      lines_.push_back(Parse({}, lines_.back().section));
    lines_.push_back(Parse('[' + section.toUtf8() + ']', {}));
    lines_.push_back(Parse(text, section));
    endsWithNewline_ = true;
  }
  Examine();
}

void IniDocument::Remove(const QString& section, const QString& key) {
  std::erase_if(lines_, [&](const Line& line) {
    return line.kind == Kind::Key && line.section == section && line.key == key;
  });
  // A comment counts to the header above it, even if it stands just before the next header, and so
  // keeps that section's header.
  const bool keepsSomething = std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
    return line.section == section && (line.kind == Kind::Key || line.kind == Kind::Comment);
  });
  // Takes the section's blank lines along with its header, and any Bad lines that stood in it.
  if (!keepsSomething) std::erase_if(lines_, [&](const Line& line) { return line.section == section; });
  Examine();
}

// Parsing the kept lines afresh also renumbers them, so the result's notes count lines in the
// shortened text.
IniDocument IniDocument::Readable() const {
  QByteArray text;
  for (const Line& line : lines_)
    if (line.kind != Kind::Bad) text += line.bytes + '\n';
  return IniDocument(text);
}

// The flag matters only for the last line; a document that was not edited gives back exactly the
// bytes it was made from.
QByteArray IniDocument::Bytes() const {
  QByteArray text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i].bytes;
    if (i + 1 < lines_.size() || endsWithNewline_) text += '\n';
  }
  return text;
}

}  // namespace instrument
