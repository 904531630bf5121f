#include "instrument/SoundStatus.h"

namespace instrument {

bool InputLive(const SoundFacts& facts) {
  return facts.inputRunning && facts.inputBuffers > 0 && facts.inputAgeMs <= kStaleInputMs;
}

namespace {
QString Reason(const std::string& error) {
  return error.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(error));
}
}  // namespace

QString SoundProblem(const SoundFacts& facts) {
  if (!facts.inputRunning && !facts.outputRunning) {
    const QString reason = facts.inputError == facts.outputError
                               ? Reason(facts.inputError)
                               : Reason(facts.inputError + "; " + facts.outputError);
    return QStringLiteral("nelze otevřít zvukový vstup ani výstup%1, zkouším znovu").arg(reason);
  }
  QString problem;
  if (!facts.inputRunning)
    problem = QStringLiteral("nelze otevřít zvukový vstup%1, zkouším znovu").arg(Reason(facts.inputError));
  else if (facts.inputBuffers == 0 ? facts.inputAgeMs > kFirstDataMs : !InputLive(facts))
    problem = QStringLiteral("zvukový vstup nedodává data");
  if (!facts.outputRunning) {
    if (!problem.isEmpty()) problem += QStringLiteral("; ");
    problem += QStringLiteral("nelze otevřít zvukový výstup%1, zkouším znovu").arg(Reason(facts.outputError));
  }
  return problem;
}

bool WorthLogging(const SoundFacts& facts) { return !facts.inputRunning || !facts.outputRunning; }

}  // namespace instrument
