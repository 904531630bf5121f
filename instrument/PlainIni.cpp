#include "instrument/PlainIni.h"

#include <QStringDecoder>

namespace instrument {

namespace {

// Text no line may hold: a control character (it cannot come from the program) or a
// line break inside a key or value (it would not read back).
bool Clean(QStringView text) {
  for (QChar c : text)
    if (c.category() == QChar::Other_Control && c != '\t') return false;
  return true;
}

}  // namespace

bool ReadPlainIni(QIODevice& device, QSettings::SettingsMap& map) {
  // One byte more than allowed tells a file that is too large, also where the device
  // cannot tell its size.
  const QByteArray bytes = device.read(kMostSettingsBytes + 1);
  if (bytes.size() > kMostSettingsBytes) return false;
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
    const qsizetype equals = line.indexOf('=');
    const QStringView key = equals > 0 ? line.first(equals).trimmed() : QStringView();
    if (key.isEmpty()) return false;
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
  return device.write(text) == text.size();
}

}  // namespace instrument
