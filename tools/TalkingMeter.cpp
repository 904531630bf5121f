/*
 * Speaks one row's readings through a speech-dispatcher connection that is open only while a row
 * is chosen. Take turns each reading into text, asks TalkingMeterDue whether to say it, and
 * remembers what was sent and when. The library's callback reports the end of a message through
 * `finished`, which Take compares with lastMessage_ to tell whether the voice is still busy.
 */
#include "tools/TalkingMeter.h"

#include <libspeechd.h>

#include <atomic>
#include <cstdlib>

#include "common/SpokenCzech.h"

namespace tools {

namespace {

// The message speech-dispatcher last finished or dropped (its thread writes it). One
// connection at a time is open, so one mark serves.
std::atomic<long long> finished{-1};

void Finished(size_t message, size_t, SPDNotificationType) {
  finished.store(static_cast<long long>(message));
}

SPDConnection* Of(void* connection) { return static_cast<SPDConnection*>(connection); }

}  // namespace

std::string TalkingMeterText(const instrument::Reading& reading, instrument::Row row) {
  const instrument::RowReading& r = reading.rows[row];
  std::string text = kavolt::SpokenCzech(r.text);
  // Being part of the compared text, this makes the start or end of clipping count as a change
  // even if the number stays the same.
  if (r.overRange) text += ", přebuzeno";
  return text;
}

bool TalkingMeterDue(const std::string& text, const std::string& said, long long sinceSaidMs, int everyMs,
                     bool speaking) {
  if (speaking) return false;  // the newest reading goes out with a later buffer
  if (sinceSaidMs < 0) return true;
  // A change that comes too early is not lost: 400 ms after the last message it is held back, and
  // `said` stays as it was, so a later reading that still differs is said from 1000 ms on.
  if (everyMs == TalkingMeter::kOnChange) return text != said && sinceSaidMs >= TalkingMeter::kMinimumGapMs;
  return sinceSaidMs >= everyMs;
}

TalkingMeter::TalkingMeter(QObject* parent) : QObject(parent) {}

TalkingMeter::~TalkingMeter() { Close(); }

bool TalkingMeter::Speak(std::optional<instrument::Row> row, int everyMs) {
  row_ = row;
  everyMs_ = everyMs;
  // Forgetting the last text and time makes the next reading due at once, unless a message on the
  // open connection is still being spoken.
  said_.clear();
  sinceSaid_.invalidate();
  if (!row_) {
    Close();
    return true;
  }
  return Open();
}

bool TalkingMeter::Open() {
  if (connection_) return true;
  char* error = nullptr;
  // The address comes from SPEECHD_ADDRESS, or the user's own server, started if needed.
  SPDConnection* connection =
      spd_open2("kavolt", "talking-meter", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  if (!connection) {
    error_ = QString::fromUtf8(error ? error : "speech-dispatcher neodpovídá");
    std::free(error);
    // With no row set, Take ignores readings after a failed connection and Row() reports silence.
    row_.reset();
    return false;
  }
  connection_ = connection;
  error_.clear();
  spd_set_language(connection, "cs");
  // Set before the notifications are turned on, so that no event finds a callback missing;
  // libspeechd delivers them only in threaded mode.
  connection->callback_end = connection->callback_cancel = &Finished;
  spd_set_notification_on(connection, SPD_END);
  spd_set_notification_on(connection, SPD_CANCEL);
  return true;
}

void TalkingMeter::Close() {
  if (!connection_) return;
  spd_close(Of(connection_));
  connection_ = nullptr;
  // Otherwise a new connection could wait for a message of the closed one.
  lastMessage_ = -1;
}

void TalkingMeter::Take(const instrument::Reading& reading) {
  if (!row_ || !connection_) return;
  const bool speaking = lastMessage_ >= 0 && finished.load() != lastMessage_;
  const std::string text = TalkingMeterText(reading, *row_);
  if (!TalkingMeterDue(text, said_, sinceSaid_.isValid() ? sinceSaid_.elapsed() : -1, everyMs_, speaking))
    return;
  const int message = spd_say(Of(connection_), SPD_TEXT, text.c_str());
  // A refused message leaves said_ and the timer alone, so the next reading tries again.
  if (message < 0) return;
  lastMessage_ = message;
  said_ = text;
  sinceSaid_.start();
}

}  // namespace tools
