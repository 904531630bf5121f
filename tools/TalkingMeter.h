// The talking meter: one row's reading said aloud through speech-dispatcher, with no
// screen reader and wherever the focus is, for hands and eyes on the circuit. The text
// is Czech as a Czech speaker says it ("320 jedna celá 6 milivoltu", said
// "tři sta dvacet jedna celá šest"; "žádná data"; "přebuzeno"
// while the card clips), handed to the Czech voice where the system has one.
//
// Pace: "on change" says the reading when its text differs from the one last said, at
// most once a second; every 2/5/10 s says the current reading. The voice is never cut
// off: while it still speaks, nothing new is sent, and the newest reading goes out when
// it has finished (older ones are dropped).
// Thread: the window thread (or a run's main thread); speech-dispatcher's own thread
// only marks a message as finished.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "instrument/Reading.h"

namespace tools {

// What is said for `row` of `reading`.
std::string TalkingMeterText(const instrument::Reading& reading, instrument::Row row);

// Whether `text` is to be said now: nothing while the voice still speaks; on change
// (everyMs 0) a text other than the one last said, at most once a second; else once
// every `everyMs`. `sinceSaidMs` < 0: nothing said yet.
bool TalkingMeterDue(const std::string& text, const std::string& said, long long sinceSaidMs, int everyMs,
                     bool speaking);

class TalkingMeter : public QObject {
  Q_OBJECT
 public:
  static constexpr int kOnChange = 0;
  static constexpr int kMinimumGapMs = 1000;
  static constexpr int kIntervalsMs[] = {kOnChange, 2000, 5000, 10000};

  explicit TalkingMeter(QObject* parent = nullptr);
  ~TalkingMeter() override;

  // Says `row` from now on, at `everyMs` (kOnChange or an interval); no row: silent (the
  // connection to speech-dispatcher closes). Returns false, with Error(), when speech-
  // dispatcher cannot be reached.
  bool Speak(std::optional<instrument::Row> row, int everyMs);
  std::optional<instrument::Row> Row() const { return row_; }
  int EveryMs() const { return everyMs_; }
  QString Error() const { return error_; }

  // Each reading of the instrument, as it comes (connect it to Measured or Buffer).
  void Take(const instrument::Reading& reading);

 private:
  bool Open();
  void Close();

  void* connection_ = nullptr;  // libspeechd's SPDConnection (an unnamed struct)
  std::optional<instrument::Row> row_;
  int everyMs_ = kOnChange;
  QString error_;
  std::string said_;
  QElapsedTimer sinceSaid_;
  int lastMessage_ = -1;
};

}  // namespace tools
