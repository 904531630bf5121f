// The scope's screen: 10 × 8 square divisions on a dark graticule, the sweep
// (tools/Scope.h) drawn in the rows' hues (ui/Rows.h: yellow, and the blue row's cyan),
// the trigger's level and instant as marks, the cursors, and under the graticule a line
// saying the settings and the state. No measurement: only where the samples go.
//
// Draw keeps what a frame shows (the traces' points, an envelope's column spans, the
// status line laid out once while it stays the same) and asks for a paint; paintEvent
// paints it straight into the window's backing store: the graticule (a pixmap made when
// the size changes), the traces over it with a one-pixel cosmetic pen. No picture of the
// whole screen is kept, so a frame costs one copy of the graticule and the traces; the
// PNG export (Picture) runs the same painting into an image. While the settings, the
// message and the status line stay as they were, only where the traces were and are is
// painted again (the rest of the screen is as the last frame left it).
// Up to 2.5 samples a column: the samples joined by lines, with sin(x)/x (where a column
// holds less than a sample) the band-limited waveform between them (measure::Upsample,
// Trace.h's) at up to 16 points a sample and about one a pixel; where it holds more, the
// lowest and highest sample of each column (an envelope joined to its neighbours, so no
// peak is lost). A frame costs the
// samples shown and the columns, whatever came before.
//
// With KAVOLT_SCOPE_FRAMES naming a file, each painted frame appends
// "painted_ns peak_abs_V": CLOCK_MONOTONIC at the end of the paint, and the largest |yellow
// volts| on the trace drawn (0 without one).
//
// Window thread only.
#pragma once

#include <QImage>
#include <QLine>
#include <QPixmap>
#include <QPolygonF>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <vector>

#include "tools/Scope.h"

namespace ui {

// How the screen shows a sweep: the window's controls.
struct ScopeView {
  struct Channel {
    bool on = true;
    double voltsPerDiv = 0.5;
    double positionDiv = 0;  // the trace's 0 V, divisions above the middle
    bool operator==(const Channel&) const = default;
  };
  Channel channels[2];  // yellow, blue
  double secondsPerDiv = 1e-3;
  double triggerDiv = 5;
  bool xy = false;   // yellow vertical against blue horizontal
  bool sinc = true;  // between samples: sin(x)/x; otherwise the line between them
  int triggerSource = 0;
  double triggerLevel = 0;  // volts
  bool falling = false;
  bool timeCursors = false, voltCursors = false;
  double times[2] = {-1e-3, 1e-3};  // seconds from the trigger instant
  double volts[2] = {-0.5, 0.5};    // on the voltage cursors' channel
  int voltCursorChannel = 0;
  bool operator==(const ScopeView&) const = default;
};

class ScopeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ScopeScreen(QWidget* parent = nullptr);
  ~ScopeScreen() override;

  // Draws `sweep` (nullptr: no trace; it must stay until the next Draw) as `view` says, with `state` in the
  // status line and `message` (no data, waiting) across the graticule.
  void Draw(const tools::Sweep* sweep, const ScopeView& view, const QString& state, const QString& message);

  // The screen as it is shown: the same painting into an image of the widget's size.
  QImage Picture() const;
  // The whole screen painted by `painter` (paintEvent's painting, clipped to its region).
  void Paint(QPainter& painter) const;
  // Frames drawn so far.
  std::uint64_t Frames() const { return framesDrawn_; }
  // Where the graticule lies in the picture, and one division's pixels.
  QRectF Graticule() const { return graticule_; }
  double Division() const { return division_; }
  // What the last frame drew of yellow (0) and blue (1), in picture pixels: the trace's
  // points, or in XY the one figure (channel 0); empty where nothing was drawn.
  const QPolygonF& Drawn(int channel) const { return drawn_[channel]; }
  // The pixel row of `volts` on a channel's scale.
  double Row(int channel, double volts) const;
  // The pixel column of `seconds` from the trigger instant.
  double Column(double seconds) const;
  // How the trace is drawn between samples at this time base ("sin(x)/x", "lineárně",
  // "obálka min/max"): said in the status line.
  QString DrawingText() const;
  // The line under the graticule: the scales, the time base and its drawing (or XY), and
  // on a line of its own the state given to Draw.
  QString StatusText() const;

  QSize sizeHint() const override { return {820, 640}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void MakeGraticule();
  void Redraw();
  // Where a channel's sweep lies on the screen: its trace, its frames, frames a pixel,
  // the graticule's left edge, the trigger instant's column and the columns across.
  struct Placement {
    measure::Trace trace;
    double frames, fpp, left, xTrig;
    int columns;
  };
  Placement Placing(int channel) const;
  double ClampedRow(int channel, double volts) const;
  void TracePoints(int channel);
  void EnvelopePoints(int channel);
  void XYPoints();
  void DrawMarks(QPainter& painter) const;
  double FramesPerPixel() const;

  QPixmap graticulePixmap_;
  QRectF graticule_;
  double division_ = 0;
  const tools::Sweep* sweep_ = nullptr;  // the acquisition's, which outlives the screen's use
  ScopeView view_;
  QString state_, message_;
  QPolygonF drawn_[2];
  std::vector<QLine> spans_[2];  // an envelope's columns, top to bottom pixel
  bool envelope_ = false;
  QRect traces_;       // where the last frame's traces lie, with their pen's blur
  ScopeView painted_;  // the settings and the message of the last whole frame
  QString paintedMessage_;
  QStaticText status_[2];       // its two lines, laid out again only when their text changes
  std::vector<double> values_;  // a trace's points between samples, kept for the next frame
  double peak_ = 0;
  std::uint64_t framesDrawn_ = 0;
  std::FILE* frames_ = nullptr;
};

}  // namespace ui
