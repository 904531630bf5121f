#include "instrument/PlausibleFactor.h"

namespace instrument {

namespace {

// Volts as a Czech text: up to three significant decimals, a decimal comma ("0,29").
QString CzechVolts(double volts) { return QString::number(volts, 'g', volts >= 1 ? 4 : 3).replace('.', ','); }

QString CzechNumber(double value, int decimals) {
  return QString::number(value, 'f', decimals).replace('.', ',');
}

}  // namespace

QString ImplausibleFactorQuestion(double typedVolts, double readingVolts, double factor) {
  return QStringLiteral(
             "Zadali jste %1 V, přístroj ukazuje %2 V: činitel %3 leží mimo rozsah %4 až %5, "
             "který skutečné linkové vstupy a výstupy potřebují. Zkontrolujte zapojení, kanál a "
             "rozsah multimetru. Opravdu kalibrovat?")
      .arg(CzechVolts(typedVolts), CzechVolts(readingVolts), CzechNumber(factor, 4),
           CzechNumber(kLowestPlausibleFactor, 1), CzechNumber(kHighestPlausibleFactor, 0));
}

}  // namespace instrument
