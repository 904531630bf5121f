// What the sweep and trend windows' plots share: the rows' line colours, axes, lines,
// over-range marks, numbers with a decimal point whatever the locale, and file writing.
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "instrument/Rows.h"

class QAbstractAxis;
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace ui {

// A row's line (the row table's plot colour).
inline QColor LineColour(instrument::Row row) { return QColor::fromRgb(instrument::Entry(row).plotColour); }
inline const QColor kYellowLine = LineColour(instrument::Row::Yellow);
inline const QColor kBlueLine = LineColour(instrument::Row::Blue);
inline const QColor kRatioLine{170, 0, 60};

QValueAxis* AddValueAxis(QChart& chart, const QString& title, Qt::Alignment side, const QColor& colour);
QLineSeries* AddLine(QChart& chart, const QString& name, const QColor& colour, QAbstractAxis* x,
                     QAbstractAxis* y);
// Red rings on the points read over range.
QScatterSeries* AddOverRange(QChart& chart, const QString& name, QAbstractAxis* x, QAbstractAxis* y);
// 0 .. a little above `largest` (at least a small span, so that an empty plot has one).
void FitFromZero(QValueAxis& axis, double largest);

// "12.35" for (12.345, 2): "." whatever the locale; "--" for no number. A value in
// millivolts is written in a unit of `perUnit` millivolts: the CSV number writer's text.
QString Number(double value, int decimals, long double perUnit = 1);
bool WriteFile(const QString& path, const std::string& text);

}  // namespace ui
