/*
 * Turns one snapshot of the sound devices into a yes or no on live input and into Czech or English
 * texts. InputLive holds the test for fresh data, DeliversNothing adds the longer wait for the
 * first buffer, and both InputReason and SoundProblem build on that. Nothing is remembered between
 * calls: the caller supplies ages and buffer counts.
 */
#include "instrument/SoundStatus.h"

#include <QStringList>

#include "common/Messages.h"

namespace instrument {

bool InputLive(const SoundFacts& facts) {
  // Before the first buffer the age runs from the start, so a fresh start would look live without
  // the count. An age of exactly 1000 ms is still live.
  return facts.inputRunning && facts.inputBuffers > 0 && facts.inputAgeMs <= kStaleInputMs;
}

namespace {

// clang-format off
constexpr kavolt::Message kNeither{"nelze otevřít zvukový vstup ani výstup%1, zkouším znovu",
                                   "the sound input and output cannot be opened%1, trying again"};
constexpr kavolt::Message kNoInput{"nelze otevřít zvukový vstup%1, zkouším znovu",
                                   "the sound input cannot be opened%1, trying again"};
constexpr kavolt::Message kNoData{"zvukový vstup nedodává data", "the sound input delivers no data"};
constexpr kavolt::Message kNoOutput{"nelze otevřít zvukový výstup%1, zkouším znovu",
                                    "the sound output cannot be opened%1, trying again"};
constexpr kavolt::Message kSharedOutput{"na stejný výstup hraje i jiný KAVOLT (PID %1), generátory se sčítají",
                                        "another KAVOLT (PID %1) plays into the same output; the generators add up"};
// clang-format on

QString Text(const kavolt::Message& message, bool czech) {
  return QString::fromStdString(kavolt::In(message, czech));
}

QString Reason(const std::string& error) {
  return error.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(error));
}

// Running, but no data within the wait for the first or since the last buffer.
bool DeliversNothing(const SoundFacts& facts) {
  // With no buffer yet, 2500 ms after the start is neither live nor a problem; once buffers have
  // come, 1001 ms is enough. Callers test inputRunning first.
  return facts.inputBuffers == 0 ? facts.inputAgeMs > kFirstDataMs : !InputLive(facts);
}

}  // namespace

QString InputReason(const SoundFacts& facts, bool czech) {
  if (!facts.inputRunning) return QString::fromStdString(kavolt::AudioReason(facts.inputError, czech));
  return DeliversNothing(facts) ? Text(kNoData, czech) : QString();
}

QString OutputReason(const SoundFacts& facts, bool czech) {
  return facts.outputRunning ? QString()
                             : QString::fromStdString(kavolt::AudioReason(facts.outputError, czech));
}

QString SoundProblem(const SoundFacts& facts, bool czech) {
  const std::string inputError = kavolt::AudioReason(facts.inputError, czech);
  const std::string outputError = kavolt::AudioReason(facts.outputError, czech);
  if (!facts.inputRunning && !facts.outputRunning) {
    // One cause behind both failures is told once; two different ones are joined.
    const QString reason =
        inputError == outputError ? Reason(inputError) : Reason(inputError + "; " + outputError);
    // Other instances are left out here, as this output is not playing.
    return Text(kNeither, czech).arg(reason);
  }
  QString problem;
  if (!facts.inputRunning)
    problem = Text(kNoInput, czech).arg(Reason(inputError));
  else if (DeliversNothing(facts))
    problem = Text(kNoData, czech);
  if (!facts.outputRunning) {
    if (!problem.isEmpty()) problem += QStringLiteral("; ");
    problem += Text(kNoOutput, czech).arg(Reason(outputError));
  }
  // This part appears even when both devices run well.
  if (!facts.otherInstances.empty()) {
    if (!problem.isEmpty()) problem += QStringLiteral("; ");
    problem += SharedOutput(facts.otherInstances, czech);
  }
  return problem;
}

QString SharedOutput(const std::vector<long long>& otherInstances, bool czech) {
  QStringList pids;
  for (const long long pid : otherInstances) pids << QString::number(pid);
  return Text(kSharedOutput, czech).arg(pids.join(QStringLiteral(", ")));
}

// An input that runs without data does not count, nor does a shared output, though SoundProblem
// has text for both.
bool WorthLogging(const SoundFacts& facts) { return !facts.inputRunning || !facts.outputRunning; }

}  // namespace instrument
