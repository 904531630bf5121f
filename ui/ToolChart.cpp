/*
 * Builds the axes, lines and ring marks of a QChart, which owns them once added, and turns values
 * into text and text into files. The callers make the axes first, since both series builders
 * attach to existing ones.
 */
#include "ui/ToolChart.h"

#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>

#include "common/Numeric.h"

namespace ui {

QValueAxis* AddValueAxis(QChart& chart, const QString& title, Qt::Alignment side, const QColor& colour) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setTitleBrush(colour);
  axis->setLabelsColor(colour);
  axis->setLinePenColor(colour);
  axis->setLabelFormat(QStringLiteral("%g"));
  chart.addAxis(axis, side);
  return axis;
}

QLineSeries* AddLine(QChart& chart, const QString& name, const QColor& colour, QAbstractAxis* x,
                     QAbstractAxis* y) {
  auto* line = new QLineSeries;
  line->setName(name);
  line->setPen(QPen(colour, 2));
  // The series must be in the chart before attachAxis, which works only between members of the
  // same chart.
  chart.addSeries(line);
  line->attachAxis(x);
  line->attachAxis(y);
  return line;
}

QScatterSeries* AddOverRange(QChart& chart, const QString& name, QAbstractAxis* x, QAbstractAxis* y) {
  auto* marks = new QScatterSeries;
  marks->setName(name);
  marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  marks->setMarkerSize(14);
  marks->setColor(Qt::transparent);
  marks->setBorderColor(Qt::red);
  marks->setPen(QPen(Qt::red, 2));
  chart.addSeries(marks);
  marks->attachAxis(x);
  marks->attachAxis(y);
  return marks;
}

// A largest of 10 gives 0 to 11 before rounding to even ticks; zero, a negative or NaN gives 0 to
// 1.
void FitFromZero(QValueAxis& axis, double largest) {
  axis.setRange(0, largest > 0 ? largest * 1.1 : 1);
  axis.applyNiceNumbers();
}

QString Number(double value, int decimals, long double perUnit) {
  const std::string text = kavolt::CsvNumber(value, perUnit, decimals);
  return text.empty() ? QStringLiteral("--") : QString::fromStdString(text);
}

bool WriteFile(const QString& path, const std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // The write is buffered, so a full disk may show only at the flush; a short write counts as
  // failure too.
  return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
         file.flush();
}

}  // namespace ui
