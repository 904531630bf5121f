// What the sweep and trend windows' plots share: the rows' line colours, axes, lines,
// marks, numbers with a decimal point whatever the locale, and file writing.
#pragma once

#include <QColor>
#include <QScatterSeries>
#include <QString>
#include <string>

#include "instrument/Rows.h"

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QLogValueAxis;
class QLineSeries;
class QValueAxis;

namespace ui {

// A row's line (the row table's plot colour).
inline QColor LineColour(instrument::Row row) { return QColor::fromRgb(instrument::Entry(row).plotColour); }
inline const QColor kYellowLine = LineColour(instrument::Row::Yellow);
inline const QColor kBlueLine = LineColour(instrument::Row::Blue);
inline const QColor kRatioLine{170, 0, 60};
inline const QColor kReferenceLine{120, 120, 120};
inline const QColor kCornerMark{0, 140, 60};
inline const QColor kUnresolvedMark{60, 60, 150};

QValueAxis* AddValueAxis(QChart& chart, const QString& title, Qt::Alignment side, const QColor& colour);
QLineSeries* AddLine(QChart& chart, const QString& name, const QColor& colour, QAbstractAxis* x,
                     QAbstractAxis* y);
// Marks of one shape, size (pixels) and colour, hollow unless `filled`.
QScatterSeries* AddMarks(QChart& chart, const QString& name, QScatterSeries::MarkerShape shape, double size,
                         const QColor& colour, bool filled, QAbstractAxis* x, QAbstractAxis* y);
// A logarithmic frequency axis along the bottom: a grid line at every 1..9 × 10^n Hz, the
// decades darker, and labels at 1, 2 and 5 × 10^n Hz ("20", "50", "100", ..., "1k", "2k",
// ..., "10k"). Qt's logarithmic axis labels the decades only, so the labels are an axis of
// their own over log10(f), drawn under the grid's.
struct FrequencyAxis {
  QLogValueAxis* grid = nullptr;  // the axis the series attach to
  QCategoryAxis* labels = nullptr;
  void SetRange(double fromHz, double toHz);
};
FrequencyAxis AddFrequencyAxis(QChart& chart, const QString& title);

// 0 .. a little above `largest` (at least a small span, so that an empty plot has one).
void FitFromZero(QValueAxis& axis, double largest);

// "12.35" for (12.345, 2): "." whatever the locale; "--" for no number. A value in
// millivolts is written in a unit of `perUnit` millivolts: the CSV number writer's text.
QString Number(double value, int decimals, long double perUnit = 1);
// `value` to `digits` significant digits, "0.3341", "0.001000", "12.35": "." whatever the locale.
QString SignificantNumber(double value, int digits);
bool WriteFile(const QString& path, const std::string& text);

}  // namespace ui
