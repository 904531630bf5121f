// What the sweep and trend windows' plots share: the rows' line colours, axes, lines,
// over-range marks, numbers with a decimal point whatever the locale, and file writing.
#pragma once

#include <QColor>
#include <QString>
#include <string>

class QAbstractAxis;
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace ui {

// Darker than the rows' hues, so that the lines stand out on a white plot.
inline const QColor kYellowLine{190, 150, 0};
inline const QColor kBlueLine{0, 130, 170};
inline const QColor kRatioLine{170, 0, 60};

QValueAxis* AddValueAxis(QChart& chart, const QString& title, Qt::Alignment side, const QColor& colour);
QLineSeries* AddLine(QChart& chart, const QString& name, const QColor& colour, QAbstractAxis* x,
                     QAbstractAxis* y);
// Red rings on the points read over range.
QScatterSeries* AddOverRange(QChart& chart, const QString& name, QAbstractAxis* x, QAbstractAxis* y);
// 0 .. a little above `largest` (at least a small span, so that an empty plot has one).
void FitFromZero(QValueAxis& axis, double largest);

// "12.35" for (12.345, 2): "." whatever the locale; "--" for no number.
QString Number(double value, int decimals);
bool WriteFile(const QString& path, const std::string& text);

}  // namespace ui
