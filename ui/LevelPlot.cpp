/*
 * Turns traces of bin levels into a plot with a cursor, doing the costly work on updates and
 * little of it on paints. SetAxes only stores the scale; SetTraces and a resize lead to Redraw,
 * which refreshes the grid image, the traces' polylines and the legend image. paintEvent then
 * combines these with the cursor line, so it calls no level function. Picture runs the same
 * drawing steps for an image of another size. Area, XOf and HzAt define the geometry shared by
 * drawing, keyboard and mouse.
 */
#include "ui/LevelPlot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>

namespace ui {

namespace {

// Margins in pixels around the grid. The left one holds the turned unit caption and the dB
// numbers; the bottom one holds the frequency labels (3 to 19 below the grid) and the axis title
// under them.
constexpr int kLeft = 58, kRight = 16, kTop = 10, kBottom = 40;
constexpr int kCaptionHeight = 34;

QString HzLabel(double hz) {
  return hz >= 1000 ? QString::number(hz / 1000) + QStringLiteral("k") : QString::number(hz);
}

}  // namespace

// Strong focus lets the plot receive the cursor keys, and mouse tracking delivers moves with no
// button held. The default conversion makes axes_.db callable before the first SetAxes.
LevelPlot::LevelPlot(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(640, 320);
  // The retained picture covers the whole plot: nothing behind it need be painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  axes_.db = [](double level) { return 10 * std::log10(level); };
}

// Marks the grid stale only if something it shows has changed. The db function can't be compared
// and leaves no mark on the grid; it is replaced regardless and used when the lines are next made.
// It must not be empty, since Lines calls it for positive levels.
void LevelPlot::SetAxes(const LevelAxes& axes) {
  if (axes.logarithmic != axes_.logarithmic || axes.topDb != axes_.topDb || axes.bottomDb != axes_.bottomDb ||
      axes.unit != axes_.unit || axes.fromHz != axes_.fromHz || axes.toHz != axes_.toHz)
    backgroundStale_ = true;
  axes_ = axes;
}

// The level functions are kept with the traces and called again by Picture, so whatever they refer
// to must live as long as the traces do.
void LevelPlot::SetTraces(std::vector<LevelTrace> traces, const QString& message) {
  traces_ = std::move(traces);
  message_ = message;
  Redraw();
}

// The comparison comes after the clamp, so pushing against an end of the axis neither repaints nor
// emits. The signal carries the clamped frequency.
void LevelPlot::SetCursorHz(double hz) {
  hz = std::clamp(hz, axes_.fromHz, axes_.toHz);
  if (hz == cursorHz_) return;
  cursorHz_ = hz;
  update();
  emit CursorMoved(hz);
}

// The lower limit of 10 pixels keeps the width and height positive for the scale divisions. A 640
// x 320 widget gives a grid of 566 x 270 at (58, 10).
QRect LevelPlot::Area(QSize size) const {
  return QRect(kLeft, kTop, std::max(size.width() - kLeft - kRight, 10),
               std::max(size.height() - kTop - kBottom, 10));
}

// Columns outside the area give the nearest end of the axis. Halfway along 10 .. 22000 Hz is about
// 469 Hz on the logarithmic axis and 11005 Hz on the linear one. The logarithmic form needs fromHz
// above zero.
double LevelPlot::HzAt(double x, QRect area) const {
  const double t = std::clamp((x - area.left()) / std::max(area.width() - 1, 1), 0.0, 1.0);
  if (axes_.logarithmic) return axes_.fromHz * std::pow(axes_.toHz / axes_.fromHz, t);
  return axes_.fromHz + t * (axes_.toHz - axes_.fromHz);
}

// The inverse of HzAt, but without its clamp: callers pass frequencies already within the axis.
// The factor width - 1 puts toHz exactly on the area's last column.
double LevelPlot::XOf(double hz, QRect area) const {
  const double t = axes_.logarithmic ? std::log(hz / axes_.fromHz) / std::log(axes_.toHz / axes_.fromHz)
                                     : (hz - axes_.fromHz) / (axes_.toHz - axes_.fromHz);
  return area.left() + t * (area.width() - 1);
}

double LevelPlot::HzAt(double x) const { return HzAt(x, Area(size())); }
double LevelPlot::XOf(double hz) const { return XOf(hz, Area(size())); }

void LevelPlot::DrawBackground(QPainter& painter, QRect area) const {
  painter.fillRect(painter.viewport(), Qt::white);
  // Maps topDb to the area's first row and bottomDb to its last; Lines repeats this mapping, and
  // the two must agree or the traces leave their grid.
  const double span = axes_.topDb - axes_.bottomDb;
  const auto yOf = [&](double db) {
    return area.top() +
           (axes_.topDb - std::clamp(db, axes_.bottomDb, axes_.topDb)) / span * (area.height() - 1);
  };
  const QColor minor(232, 232, 232), major(190, 190, 190);
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  // dB lines every 10 dB, labelled every 20.
  for (double db = std::ceil(axes_.bottomDb / 10) * 10; db <= axes_.topDb; db += 10) {
    // The absolute value matters below zero: fmod(-130, 20) is -10, which would pass the test and
    // label every line.
    const bool labelled = std::fmod(std::abs(db), 20) < 1e-9;
    painter.setPen(labelled ? major : minor);
    painter.drawLine(QPointF(area.left(), yOf(db)), QPointF(area.right(), yOf(db)));
    if (labelled) {
      painter.setPen(Qt::black);
      painter.drawText(QRectF(0, yOf(db) - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(db));
    }
  }
  // Frequency lines: 1 .. 9 x 10^n (logarithmic), every kHz (linear); labels at 1, 2, 5.
  std::vector<std::pair<double, bool>> lines;  // frequency, labelled
  if (axes_.logarithmic) {
    // Decades start at 1 Hz and the last one may overshoot; the range check in the drawing loop
    // drops what lies outside. Up to 22000 Hz, the decade of 10000 leaves only 10k and 20k.
    for (double decade = 1; decade <= axes_.toHz; decade *= 10)
      for (int m = 1; m <= 9; ++m) lines.push_back({m * decade, m == 1 || m == 2 || m == 5});
  } else {
    // Labels come every 2 kHz but not within 500 Hz of the end, where a label's box, 30 pixels to
    // each side, would pass the right margin of 16. On a 22 kHz axis the last label is 20k.
    for (double hz = 0; hz <= axes_.toHz; hz += 1000)
      lines.push_back({hz, std::fmod(hz, 2000) == 0 && hz < axes_.toHz - 500});
  }
  for (const auto& [hz, labelled] : lines) {
    if (hz < axes_.fromHz || hz > axes_.toHz) continue;
    const double x = XOf(hz, area);
    painter.setPen(labelled ? major : minor);
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    if (labelled) {
      painter.setPen(Qt::black);
      painter.drawText(QRectF(x - 30, area.bottom() + 3, 60, 16), Qt::AlignHCenter | Qt::AlignTop,
                       HzLabel(hz));
    }
  }
  painter.setPen(Qt::black);
  // drawRect's outline reaches one pixel beyond the given width and height, so the rectangle is
  // shrunk to keep the frame inside the area, which is what a traces-only update repaints.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  painter.drawText(QRectF(area.left(), area.bottom() + 20, area.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("kmitočet [Hz]"));
  // Turned so that the unit reads upwards. The restore is needed because Picture goes on drawing
  // with the same painter.
  painter.save();
  painter.translate(12, area.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-80, -10, 160, 20), Qt::AlignCenter, QStringLiteral("úroveň [%1]").arg(axes_.unit));
  painter.restore();
}

// Reduces each trace to at most one point per pixel column. Picture's area usually differs from
// the widget's, so its call refills the shared column cache and the next Redraw fills it again.
std::vector<LevelPlot::Line> LevelPlot::Lines(QRect area) const {
  const double span = axes_.topDb - axes_.bottomDb;
  const auto yOf = [&](double db) {
    return area.top() +
           (axes_.topDb - std::clamp(db, axes_.bottomDb, axes_.topDb)) / span * (area.height() - 1);
  };
  std::vector<Line> lines;
  // Held peaks first, under the traces; each column the largest level of its bins.
  for (bool held : {true, false})
    for (const LevelTrace& trace : traces_) {
      // Bin 0 is left out throughout, as zero frequency has no place on a logarithmic axis; a
      // trace with no other bin gives no line.
      if (trace.held != held || trace.bins <= 1) continue;
      // The bins' columns, kept while the axis and the bins stay (a logarithm per bin).
      BinColumns& xs = columns_;
      if (xs.area != area || xs.bins != trace.bins || xs.binHz != trace.binHz ||
          xs.logarithmic != axes_.logarithmic || xs.fromHz != axes_.fromHz || xs.toHz != axes_.toHz) {
        xs = {area, trace.bins, trace.binHz, axes_.logarithmic, axes_.fromHz, axes_.toHz, {}};
        // -1 can mark a bin outside the axis because real columns start at the left margin.
        xs.x.assign(static_cast<std::size_t>(trace.bins), -1);
        for (int k = 1; k < trace.bins; ++k)
          if (const double hz = k * trace.binHz; hz >= axes_.fromHz && hz <= axes_.toHz)
            xs.x[k] = XOf(hz, area);
      }
      Line line{held ? trace.colour.lighter(170) : trace.colour, !held, {}};
      int column = INT_MIN;
      double largest = 0, x = 0;
      // Closes the open column, if there is one. A level of zero has no logarithm and is put at
      // the bottom of the scale.
      const auto flush = [&] {
        if (column != INT_MIN)
          line.points << QPointF(x, yOf(largest > 0 ? axes_.db(largest) : axes_.bottomDb));
      };
      for (int k = 1; k < trace.bins; ++k) {
        const double at = xs.x[k];
        if (at < 0) continue;
        const int c = static_cast<int>(at);
        const double level = trace.level(k);
        // Bins at x = 100.2, 100.7 and 101.1 with levels 3, 5 and 2 give two points: level 5 at
        // 100.7 and level 2 at 101.1. The point keeps the x of its largest bin.
        if (c != column) {
          flush();
          column = c, largest = level, x = at;
        } else if (level > largest) {
          largest = level, x = at;
        }
      }
      // No later bin closes the last column, so it is closed here.
      flush();
      lines.push_back(std::move(line));
    }
  return lines;
}

void LevelPlot::DrawTraces(QPainter& painter, QRect area, const std::vector<Line>& lines) const {
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  if (traces_.empty()) {
    QFont big = font;
    big.setPixelSize(22);
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(area, Qt::AlignCenter, message_);
    painter.setFont(font);
    return;
  }
  // The second, shifted stroke of a bold line can fall one row below the area; the clip cuts it
  // off. It is lifted afterwards for what the callers draw outside the grid.
  painter.setClipRect(area);
  // Lines one pixel wide without antialiasing take the raster engine's fast path (a wide
  // or antialiased pen is stroked as a path: a fifth of a core at four updates a second);
  // a trace is drawn twice, a pixel apart, to stand out.
  for (const Line& line : lines) {
    painter.setPen(QPen(line.colour, 0));
    painter.drawPolyline(line.points);
    if (line.bold) painter.drawPolyline(line.points.translated(0, 1));
  }
  painter.setClipping(false);
}

// Counts 18 pixels for each trace that is not held, the same row height DrawLegend steps by. With
// held traces alone the rectangle is empty, and so is the legend image, which paintEvent checks
// for.
QRect LevelPlot::LegendRect(QRect area) const {
  const int entries = static_cast<int>(
      std::count_if(traces_.begin(), traces_.end(), [](const LevelTrace& t) { return !t.held; }));
  return QRect(area.right() - 114, area.top() + 7, 108, 18 * entries);
}

// Redraw passes the origin of the legend's own image, Picture the legend's corner within the plot.
void LevelPlot::DrawLegend(QPainter& painter, QPoint at) const {
  // Each channel's name in its hue, on white over the traces.
  QFont small = font();
  small.setPixelSize(12);
  painter.setFont(small);
  double y = at.y() + 1;
  for (const LevelTrace& trace : traces_) {
    if (trace.held) continue;
    const QRectF box(at.x() + 4, y, 100, 16);
    painter.fillRect(box.adjusted(-4, -1, 4, 1), Qt::white);
    painter.setPen(QPen(trace.colour, 2));
    painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.left() + 24, box.center().y()));
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, trace.name);
    y += 18;
  }
}

void LevelPlot::Redraw() {
  // The grid and labels are drawn again only when the axes or the size change.
  const bool fresh = background_.size() != size();
  if (fresh) background_ = QImage(size(), QImage::Format_RGB32);
  const bool axesDrawn = fresh || backgroundStale_;
  if (axesDrawn) {
    QPainter painter(&background_);
    DrawBackground(painter, Area(size()));
    backgroundStale_ = false;
  }
  lines_ = Lines(Area(size()));
  // The legend's text is drawn again only when the channels' names or hues change.
  QString legendKey;
  // Held traces are left out of the key, as they have no legend entry; switching them on or off
  // keeps the image.
  for (const LevelTrace& trace : traces_)
    if (!trace.held) legendKey += trace.name + trace.colour.name() + QLatin1Char('\n');
  if (legendKey != legendKey_ || legend_.size() != LegendRect(Area(size())).size()) {
    legendKey_ = legendKey;
    legend_ = QImage(LegendRect(Area(size())).size(), QImage::Format_RGB32);
    legend_.fill(Qt::white);
    QPainter painter(&legend_);
    DrawLegend(painter, {0, 0});
  }
  // Traces, legend, message and cursor all lie within the grid's frame: with the axes as
  // they were, only that is painted again and sent to the screen.
  if (axesDrawn)
    update();
  else
    update(Area(size()));
}

QImage LevelPlot::Picture(QSize size, const QString& caption) const {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(kLeft, 0, size.width() - kLeft - kRight, kCaptionHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, caption);
  // Viewport and window have the same size, so this only shifts the plot below the caption,
  // without scaling. The drawing methods can go on counting from a plot top of 0.
  painter.setViewport(0, kCaptionHeight, size.width(), size.height() - kCaptionHeight);
  painter.setWindow(0, 0, size.width(), size.height() - kCaptionHeight);
  DrawBackground(painter, Area(QSize(size.width(), size.height() - kCaptionHeight)));
  const QRect area = Area(QSize(size.width(), size.height() - kCaptionHeight));
  DrawTraces(painter, area, Lines(area));
  if (!traces_.empty()) DrawLegend(painter, LegendRect(area).topLeft());
  painter.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
  const double x = XOf(cursorHz_, area);
  painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  return image;
}

void LevelPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With the opaque attribute set, Qt clears nothing beforehand, so even this early exit must fill
  // the widget.
  if (background_.size() != size()) {  // resizeEvent draws it
    painter.fillRect(rect(), Qt::white);
    return;
  }
  painter.drawImage(0, 0, background_);
  const QRect area = Area(size());
  DrawTraces(painter, area, lines_);
  if (!traces_.empty() && !legend_.isNull()) painter.drawImage(LegendRect(area).topLeft(), legend_);
  painter.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
  const double x = XOf(cursorHz_, area);
  painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void LevelPlot::resizeEvent(QResizeEvent*) { Redraw(); }

// The step starts from the whole column nearest the cursor. At 640 pixels wide on the default
// axis, 1000 Hz lies at x = 396.08, so Right goes to column 397, about 1013 Hz. HzAt's clamp stops
// the steps at the ends.
void LevelPlot::keyPressEvent(QKeyEvent* event) {
  const QRect area = Area(size());
  const double x = XOf(cursorHz_, area);
  const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
  switch (event->key()) {
    case Qt::Key_Left:
      SetCursorHz(HzAt(std::round(x) - step, area));
      break;
    case Qt::Key_Right:
      SetCursorHz(HzAt(std::round(x) + step, area));
      break;
    case Qt::Key_Home:
      SetCursorHz(axes_.fromHz);
      break;
    case Qt::Key_End:
      SetCursorHz(axes_.toHz);
      break;
    default:
      // The base class ignores the event, which lets the parent widget have the key.
      QWidget::keyPressEvent(event);
  }
}

// Outside the grid the cursor stays where it was, rather than jumping to an end of the axis.
void LevelPlot::mouseMoveEvent(QMouseEvent* event) {
  if (Area(size()).contains(event->position().toPoint())) SetCursorHz(HzAt(event->position().x()));
}

// Handled as a move too, so a click places the cursor even if no move came before it.
void LevelPlot::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  mouseMoveEvent(event);
}

}  // namespace ui
