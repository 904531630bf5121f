#include "ui/ToolChart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "common/Numeric.h"

namespace ui {

namespace {

// "20", "500", "1k", "2.5k", "10k".
QString FrequencyLabel(double hz) {
  if (hz < 1000) return QString::number(std::lround(hz));
  return QString::fromStdString(kavolt::CsvNumber(hz / 1000, 1, std::fmod(hz, 1000) == 0 ? 0 : 1)) + "k";
}

}  // namespace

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
  chart.addSeries(line);
  line->attachAxis(x);
  line->attachAxis(y);
  return line;
}

QScatterSeries* AddMarks(QChart& chart, const QString& name, QScatterSeries::MarkerShape shape, double size,
                         const QColor& colour, bool filled, QAbstractAxis* x, QAbstractAxis* y) {
  auto* marks = new QScatterSeries;
  marks->setName(name);
  marks->setMarkerShape(shape);
  marks->setMarkerSize(size);
  marks->setColor(filled ? colour : QColor(Qt::transparent));
  marks->setBorderColor(colour);
  marks->setPen(QPen(colour, 2));
  chart.addSeries(marks);
  marks->attachAxis(x);
  marks->attachAxis(y);
  return marks;
}

FrequencyAxis AddFrequencyAxis(QChart& chart, const QString& title) {
  FrequencyAxis axis;
  axis.grid = new QLogValueAxis;
  axis.grid->setBase(10);
  axis.grid->setMinorTickCount(8);
  axis.grid->setLabelsVisible(false);
  axis.grid->setGridLineColor(QColor(150, 150, 150));
  axis.grid->setMinorGridLineColor(QColor(225, 225, 225));
  chart.addAxis(axis.grid, Qt::AlignBottom);
  axis.labels = new QCategoryAxis;
  axis.labels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis.labels->setGridLineVisible(false);
  axis.labels->setLineVisible(false);
  axis.labels->setTitleText(title);
  chart.addAxis(axis.labels, Qt::AlignBottom);
  return axis;
}

void FrequencyAxis::SetRange(double fromHz, double toHz) {
  grid->setRange(fromHz, toHz);
  const double low = std::log10(fromHz), high = std::log10(toHz);
  for (const QString& label : labels->categoriesLabels()) labels->remove(label);
  // A category ends at its label; the first starts a hair below the range so that a label
  // on the range's start has a category of its own.
  labels->setStartValue(low - 1e-9);
  for (double decade = 1; decade <= 1e5; decade *= 10)
    for (double step : {1.0, 2.0, 5.0}) {
      const double f = decade * step;
      if (std::log10(f) >= low - 1e-9 && std::log10(f) <= high + 1e-9)
        labels->append(FrequencyLabel(f), std::log10(f));
    }
  labels->setRange(low, high);
}

void FitFromZero(QValueAxis& axis, double largest) {
  axis.setRange(0, largest > 0 ? largest * 1.1 : 1);
  axis.applyNiceNumbers();
}

QString Number(double value, int decimals, long double perUnit) {
  const std::string text = kavolt::CsvNumber(value, perUnit, decimals);
  return text.empty() ? QStringLiteral("--") : QString::fromStdString(text);
}

QString SignificantNumber(double value, int digits) {
  if (!std::isfinite(value)) return Number(value, 0);
  const int magnitude = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return Number(value, std::clamp(digits - 1 - magnitude, 0, 12));
}

bool WriteFile(const QString& path, const std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
         file.flush();
}

}  // namespace ui
