#include "ui/ScopeScreen.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "meters/Hue.h"
#include "ui/Rows.h"
#include "ui/ScopeSteps.h"

namespace ui {

namespace {

const QColor kBackground{12, 16, 20};
const QColor kGrid{58, 68, 78};
const QColor kFrame{110, 120, 130};
const QColor kTextColour{200, 205, 210};
const QColor kMessageColour{255, 170, 80};
const QColor kCursorColour{235, 235, 235};
const QColor kInstantColour{255, 140, 60};
constexpr int kMargin = 8;
// Up to this many samples a column the samples are joined by lines (each one a vertex: no
// peak lost); beyond it the envelope. From one sample a column on, an envelope column
// spans two or three samples and its neighbour shares one, so a steep edge would be drawn
// as a band two columns wide.
constexpr double kEnvelopeFrom = 2.5;

// The trace's colour: its row's hue at full level (ui/Rows.h), bright on the dark screen.
QColor TraceColour(int channel) {
  const instrument::Row row = channel == 0 ? instrument::Row::Yellow : instrument::Row::Blue;
  const vcl::TColor c = meters::Tone(MeterRows()[static_cast<std::size_t>(row)].hue, 255);
  return QColor(c.r, c.g, c.b);
}

// A trace's pen: one pixel wide whatever the transform, which Qt draws with its cosmetic
// stroker; a wider pen is stroked as a path, 50 times slower on an envelope's zigzag.
QPen Cosmetic(const QColor& colour) {
  QPen pen(colour, 1);
  pen.setCosmetic(true);
  return pen;
}

int TextBand(const QWidget& w) { return 2 * w.fontMetrics().height() + 8; }

}  // namespace

ScopeScreen::ScopeScreen(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(420, 360);
  setFocusPolicy(Qt::NoFocus);
  const QByteArray frames = qgetenv("KAVOLT_SCOPE_FRAMES");
  if (!frames.isEmpty()) frames_ = std::fopen(frames.constData(), "a");
}

ScopeScreen::~ScopeScreen() {
  if (frames_) std::fclose(frames_);
}

void ScopeScreen::Draw(const tools::Sweep* sweep, const ScopeView& view, const QString& state,
                       const QString& message) {
  sweep_ = sweep;
  view_ = view;
  state_ = state;
  message_ = message;
  Redraw();
}

double ScopeScreen::Row(int channel, double volts) const {
  const ScopeView::Channel& c = view_.channels[channel];
  return graticule_.center().y() - (volts / c.voltsPerDiv + c.positionDiv) * division_;
}

double ScopeScreen::Column(double seconds) const {
  return graticule_.left() + (view_.triggerDiv + seconds / view_.secondsPerDiv) * division_;
}

double ScopeScreen::FramesPerPixel() const {
  const double rate = sweep_ ? sweep_->frameRate : measure::kCaptureFrameRate;
  return division_ > 0 ? view_.secondsPerDiv * rate / division_ : 1;
}

QString ScopeScreen::DrawingText() const {
  if (FramesPerPixel() > kEnvelopeFrom) return QStringLiteral("obálka min/max");
  // A sample or more a pixel: sin(x)/x adds no point between them.
  return view_.sinc && FramesPerPixel() < 1 ? QStringLiteral("sin(x)/x") : QStringLiteral("lineárně");
}

void ScopeScreen::resizeEvent(QResizeEvent*) {
  MakeGraticule();
  Redraw();
}

void ScopeScreen::MakeGraticule() {
  const int band = TextBand(*this);
  division_ = std::max(4, std::min((width() - 2 * kMargin) / tools::kDivisionsX,
                                   (height() - 2 * kMargin - band) / tools::kDivisionsY));
  const double w = division_ * tools::kDivisionsX, h = division_ * tools::kDivisionsY;
  graticule_ = QRectF(std::floor((width() - w) / 2), kMargin, w, h);
  // The whole widget, so that one copy paints the background under the status line too.
  QImage graticule(size(), QImage::Format_RGB32);
  graticule.fill(kBackground);
  QPainter p(&graticule);
  const double left = graticule_.left() + 0.5, top = graticule_.top() + 0.5;
  p.setPen(QPen(kGrid, 1, Qt::DotLine));
  for (int i = 1; i < tools::kDivisionsX; ++i)
    p.drawLine(QPointF(left + i * division_, top), QPointF(left + i * division_, top + h));
  for (int i = 1; i < tools::kDivisionsY; ++i)
    p.drawLine(QPointF(left, top + i * division_), QPointF(left + w, top + i * division_));
  // Fifths of a division along the middle lines.
  p.setPen(QPen(kGrid, 1));
  const double cx = left + w / 2, cy = top + h / 2;
  for (int i = 1; i < 5 * tools::kDivisionsX; ++i)
    p.drawLine(QPointF(left + i * division_ / 5, cy - 3), QPointF(left + i * division_ / 5, cy + 3));
  for (int i = 1; i < 5 * tools::kDivisionsY; ++i)
    p.drawLine(QPointF(cx - 3, top + i * division_ / 5), QPointF(cx + 3, top + i * division_ / 5));
  p.setPen(QPen(kFrame, 1));
  p.drawRect(QRectF(left, top, w, h));
  p.end();
  graticulePixmap_ = QPixmap::fromImage(std::move(graticule));
}

void ScopeScreen::Redraw() {
  if (graticulePixmap_.size() != size()) MakeGraticule();
  ++framesDrawn_;
  for (int c = 0; c < 2; ++c) {
    drawn_[c].clear();
    spans_[c].clear();
  }
  peak_ = 0;
  envelope_ = sweep_ && !view_.xy && FramesPerPixel() > kEnvelopeFrom;
  if (sweep_ && view_.xy) XYPoints();
  if (sweep_ && !view_.xy)
    for (int channel : {0, 1})
      if (view_.channels[channel].on) envelope_ ? EnvelopePoints(channel) : TracePoints(channel);
  // The status line is shaped once while its text stays.
  const QStringList lines = StatusText().split('\n');
  bool statusChanged = false;
  for (int i = 0; i < 2; ++i) {
    const QString line = i < lines.size() ? lines[i] : QString();
    if (status_[i].text() == line) continue;
    status_[i].setText(line);
    status_[i].setTextFormat(Qt::PlainText);
    status_[i].prepare(QTransform(), font());
    statusChanged = true;
  }
  QRectF bounds;
  for (const QPolygonF& drawn : drawn_) bounds |= drawn.boundingRect();
  const QRect traces = bounds.toAlignedRect().adjusted(-2, -2, 2, 2);
  if (statusChanged || !(view_ == painted_) || message_ != paintedMessage_) {
    painted_ = view_;
    paintedMessage_ = message_;
    update();
  } else {
    update(QRegion(traces) | QRegion(traces_));
  }
  traces_ = traces;
}

QImage ScopeScreen::Picture() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(kBackground);
  QPainter p(&image);
  Paint(p);
  return image;
}

void ScopeScreen::Paint(QPainter& p) const {
  p.drawPixmap(0, 0, graticulePixmap_);
  p.save();
  p.setClipRect(graticule_.adjusted(1, 1, 0, 0));
  // Yellow over blue, aliased: a one-pixel trace is as sharp on the dark screen, and the
  // antialiased stroker took a fifth of the program's time with the scope open. An
  // envelope's columns are one call of lines (their square caps take in both end pixels).
  for (int channel : {1, 0})
    if (!spans_[channel].empty()) {
      p.setPen(Cosmetic(TraceColour(channel)));
      p.drawLines(spans_[channel].data(), static_cast<int>(spans_[channel].size()));
    }
  if (!envelope_)
    for (int channel : {1, 0})
      if (!drawn_[channel].isEmpty()) {
        p.setPen(Cosmetic(TraceColour(channel)));
        p.drawPolyline(drawn_[channel]);
      }
  p.setRenderHint(QPainter::Antialiasing);  // the marks' triangles
  DrawMarks(p);
  p.restore();
  if (!message_.isEmpty()) {
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    p.setFont(big);
    p.setPen(kMessageColour);
    p.drawText(graticule_, Qt::AlignCenter | Qt::TextWordWrap, message_);
    p.setFont(font());
  }
  p.setPen(kTextColour);
  const QPointF band(graticule_.left(), graticule_.bottom() + 4);
  p.drawStaticText(band, status_[0]);
  p.drawStaticText(band + QPointF(0, fontMetrics().lineSpacing()), status_[1]);
}

QString ScopeScreen::StatusText() const {
  QStringList settings;
  const char* names[] = {"žlutý", "modrý"};
  for (int c = 0; c < 2; ++c)
    settings << QStringLiteral("%1 %2/díl%3")
                    .arg(QString::fromUtf8(names[c]),
                         QString::fromUtf8(StepText(kVoltSteps, view_.channels[c].voltsPerDiv)),
                         view_.channels[c].on || view_.xy ? QString() : QStringLiteral(" (vypnut)"));
  settings << (view_.xy
                   ? QStringLiteral("XY: žlutý svisle, modrý vodorovně")
                   : QStringLiteral("%1/díl, %2")
                         .arg(QString::fromUtf8(StepText(kTimeSteps, view_.secondsPerDiv)), DrawingText()));
  return settings.join(QStringLiteral("   ")) + '\n' + state_;
}

ScopeScreen::Placement ScopeScreen::Placing(int channel) const {
  measure::Trace trace = sweep_->Channel(channel);
  const auto frames = static_cast<double>(trace.Frames());
  return {trace,
          frames,
          FramesPerPixel(),
          graticule_.left(),
          Column(0),
          static_cast<int>(std::lround(graticule_.width()))};
}

// A trace's row, held just outside the graticule where it leaves it.
double ScopeScreen::ClampedRow(int channel, double volts) const {
  return std::clamp(Row(channel, volts), graticule_.top() - 2, graticule_.bottom() + 2);
}

void ScopeScreen::TracePoints(int channel) {
  const auto [trace, frames, fpp, left, xTrig, columns] = Placing(channel);
  if (frames < 2) return;
  const auto y = [&](double volts) { return ClampedRow(channel, volts); };
  // Fewer samples than columns: the samples joined by lines, with sin(x)/x the waveform
  // between them at evenly spaced points (at least one a pixel apart, at most 16 a sample).
  const int perSample = view_.sinc ? std::clamp(static_cast<int>(std::ceil(1 / fpp)), 1, 16) : 1;
  const auto first = static_cast<std::size_t>(
      std::clamp(std::floor(sweep_->instant + (left - xTrig) * fpp), 0.0, frames - 1));
  const auto last = static_cast<std::size_t>(
      std::clamp(std::ceil(sweep_->instant + (left + columns - xTrig) * fpp), 0.0, frames - 1));
  measure::Upsample(trace, first, last, perSample, values_);
  QPolygonF& out = drawn_[channel];
  out.reserve(static_cast<qsizetype>(values_.size()));
  double peak = 0;
  for (std::size_t k = 0; k < values_.size(); ++k) {
    const double at = static_cast<double>(first) + static_cast<double>(k) / perSample;
    peak = std::max(peak, std::fabs(values_[k]));
    out << QPointF(xTrig + (at - sweep_->instant) / fpp, y(values_[k]));
  }
  if (channel == 0) peak_ = peak;
}

void ScopeScreen::EnvelopePoints(int channel) {
  const auto [trace, frames, fpp, left, xTrig, columns] = Placing(channel);
  if (frames < 2) return;
  const auto y = [&](double volts) { return ClampedRow(channel, volts); };
  // Inside the graticule's frame, as the painter's clip for the other traces.
  const int firstRow = static_cast<int>(graticule_.top()) + 1,
            lastRow = static_cast<int>(graticule_.bottom()) - 1;
  QPolygonF& out = drawn_[channel];
  out.reserve(2 * columns);
  std::vector<QLine>& spans = spans_[channel];
  spans.reserve(static_cast<std::size_t>(columns));
  // Many samples a column: its lowest and highest, the frames at its edges shared with
  // its neighbours so that the envelope stays joined; one span of pixels a column (filled
  // as a rectangle: a third of a line's time for the same pixels). The points run from the
  // end nearer the last column's.
  const auto* s = trace.samples.data() + trace.channel;
  double peak = 0, previous = 0;
  for (int c = 0; c < columns; ++c) {
    const double a = sweep_->instant + (left + c - xTrig) * fpp;
    const auto i0 = static_cast<long>(std::max(0.0, std::floor(a)));
    const auto i1 = static_cast<long>(std::min(frames - 1, std::ceil(a + fpp)));
    if (i0 > i1) continue;
    std::int32_t lo = s[2 * i0], hi = lo;
    for (long i = i0 + 1; i <= i1; ++i) {
      lo = std::min(lo, s[2 * i]);
      hi = std::max(hi, s[2 * i]);
    }
    const double yLo = y(lo * trace.voltsPerCount), yHi = y(hi * trace.voltsPerCount);
    peak = std::max({peak, std::fabs(lo * trace.voltsPerCount), std::fabs(hi * trace.voltsPerCount)});
    const double x = left + c + 0.5;
    const bool down = std::fabs(previous - yHi) < std::fabs(previous - yLo);
    out << QPointF(x, down ? yHi : yLo) << QPointF(x, down ? yLo : yHi);
    previous = down ? yLo : yHi;
    const int column = static_cast<int>(left) + c;
    if (column <= static_cast<int>(left) || column >= width()) continue;
    const int from = std::max(firstRow, static_cast<int>(std::lround(yHi)));
    const int to = std::min(lastRow, static_cast<int>(std::lround(yLo)));
    if (from <= to) spans.emplace_back(column, from, column, to);
  }
  if (channel == 0) peak_ = peak;
}

void ScopeScreen::XYPoints() {
  const measure::Trace yellow = sweep_->Channel(0), blue = sweep_->Channel(1);
  const double rate = sweep_->frameRate;
  const double first =
      std::max(0.0, std::ceil(sweep_->instant - view_.triggerDiv * view_.secondsPerDiv * rate));
  const double last =
      std::min(static_cast<double>(yellow.Frames()) - 1,
               sweep_->instant + (tools::kDivisionsX - view_.triggerDiv) * view_.secondsPerDiv * rate);
  const QRectF r = graticule_.adjusted(-2, -2, 2, 2);
  const ScopeView::Channel& h = view_.channels[1];
  QPolygonF& out = drawn_[0];
  for (double i = first; i <= last; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const double vy = yellow.Volts(n), vx = blue.Volts(n);
    peak_ = std::max(peak_, std::fabs(vy));
    out << QPointF(std::clamp(graticule_.center().x() + (vx / h.voltsPerDiv + h.positionDiv) * division_,
                              r.left(), r.right()),
                   std::clamp(Row(0, vy), r.top(), r.bottom()));
  }
}

void ScopeScreen::DrawMarks(QPainter& p) const {
  const double left = graticule_.left(), right = graticule_.right(), top = graticule_.top();
  const auto triangle = [&](QPointF tip, QPointF a, QPointF b, const QColor& colour) {
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(a);
    path.lineTo(b);
    path.closeSubpath();
    p.fillPath(path, colour);
  };
  if (!view_.xy) {
    // Each shown channel's 0 V on the left; the trigger's level on the right, its instant on top.
    for (int c = 0; c < 2; ++c) {
      if (!view_.channels[c].on) continue;
      const double y = Row(c, 0);
      if (y >= top && y <= graticule_.bottom())
        triangle({left + 9, y}, {left + 1, y - 5}, {left + 1, y + 5}, TraceColour(c));
    }
    const double level = std::clamp(Row(view_.triggerSource, view_.triggerLevel), top, graticule_.bottom());
    triangle({right - 9, level}, {right, level - 5}, {right, level + 5}, TraceColour(view_.triggerSource));
    const double x = Column(0);
    triangle({x, top + 9}, {x - 5, top + 1}, {x + 5, top + 1}, kInstantColour);
  }
  p.setPen(QPen(kCursorColour, 1, Qt::DashLine));
  if (view_.timeCursors && !view_.xy)
    for (double t : view_.times) p.drawLine(QPointF(Column(t), top), QPointF(Column(t), graticule_.bottom()));
  if (view_.voltCursors)
    for (double v : view_.volts) {
      const double y = Row(view_.voltCursorChannel, v);
      p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

void ScopeScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p);
  p.end();
  if (!frames_) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  auto [end, ec] =
      std::to_chars(line, line + 32, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  *end++ = ' ';
  end = std::to_chars(end, line + sizeof line - 1, peak_, std::chars_format::fixed, 6).ptr;
  *end++ = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(end - line), frames_);
  std::fflush(frames_);
}

}  // namespace ui
