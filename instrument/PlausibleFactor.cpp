/*
 * Words the question that asks the user to confirm an unusual calibration factor, and formats its
 * numbers.
 */
#include "instrument/PlausibleFactor.h"

namespace instrument {

QString QuestionVolts(double volts, QChar decimal) {
  // 'g' counts significant digits and drops trailing zeros: 12.346 gives "12,35", 0.2949 gives
  // "0,295" and 5 gives "5".
  return QString::number(volts, 'g', volts >= 1 ? 4 : 3).replace('.', decimal);
}

QString QuestionFactor(double factor, QChar decimal) {
  return QString::number(factor, 'f', 4).replace('.', decimal);
}

QString ImplausibleFactorQuestion(double typedVolts, double readingVolts, double factor) {
  return QStringLiteral(
             "Zadali jste %1 V, přístroj ukazuje %2 V: činitel %3 leží mimo rozsah %4 až %5, "
             "který skutečné linkové vstupy a výstupy potřebují. Zkontrolujte zapojení, kanál a "
             "rozsah multimetru. Opravdu kalibrovat?")
      .arg(QuestionVolts(typedVolts), QuestionVolts(readingVolts), QuestionFactor(factor),
           QuestionVolts(kLowestPlausibleFactor), QuestionVolts(kHighestPlausibleFactor));
}

}  // namespace instrument
