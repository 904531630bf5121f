// The scope window over a feed that plays signals computed here as Live blocks (and as
// capture buffers every 0.25 s, which the measurements read): a steady signal's crossing
// stands still on the screen, XY of a 90° pair is a circle and of a 0° pair a line, single
// shot catches a burst, Stop freezes the screen while the measurements go on, a no-data
// spell shows no trace and says so, the CSV holds the samples sent, and Tab reaches every
// control. The window opens from "návod". With KAVOLT_PICTURES set to a folder, pictures
// of the screen are saved there: a square wave through a first-order low-pass, an XY ellipse.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <ctime>
#include <functional>
#include <set>

#include "audioio/InProcessDevice.h"
#include "instrument/Reading.h"
#include "tests/QuietFeed.h"
#include "tests/TestMain.h"
#include "tools/Feed.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/ScopeSteps.h"
#include "ui/ScopeWindow.h"

namespace {

constexpr double kRate = 44100;
using Signal = std::function<std::pair<double, double>(double seconds)>;  // yellow, blue volts

double VoltsPerCount(instrument::Row row) { return instrument::ChannelTrace(row, {}, {}).voltsPerCount; }

// Plays signals as the engine hands the capture over: blocks of `block` frames, and every
// 11025 frames a capture buffer of the newest 11025 (with its reading).
class LiveFeed : public testfeed::QuietFeed {
 public:
  tools::Capture LastCapture() const override { return {capture, kRate, {}}; }
  void WantLive(bool want) override { wanting += want ? 1 : -1; }

  // `frames` frames of the signal from where the last one stopped; after each block `each`.
  void Play(const Signal& volts, double seconds, const std::function<void()>& each = {}, bool gap = false) {
    const auto frames = static_cast<int>(std::lround(seconds * kRate));
    const double yellow = VoltsPerCount(instrument::Row::Yellow), blue = VoltsPerCount(instrument::Row::Blue);
    for (int done = 0; done < frames; done += block) {
      std::vector<std::int16_t> samples;
      for (int n = 0; n < std::min(block, frames - done); ++n, ++frame) {
        const auto [y, b] = volts(static_cast<double>(frame) / kRate);
        samples.push_back(Count(y / yellow));
        samples.push_back(Count(b / blue));
        history.insert(history.end(), {samples[samples.size() - 2], samples.back()});
      }
      emit Live({samples, kRate, {}, gap});
      gap = false;
      if (history.size() >= 2 * 11025) {
        capture.assign(history.end() - 2 * 11025, history.end());
        history.clear();
        instrument::Reading r;
        r.live = true;
        emit Buffer(r);
      }
      if (each) each();
    }
  }
  void StopDelivering() {
    history.clear();
    emit Buffer(instrument::Reading{});
  }
  static std::int16_t Count(double counts) {
    return static_cast<std::int16_t>(std::clamp(std::lround(counts), -32768L, 32767L));
  }

  int block = 441;  // 10 ms
  int wanting = 0;
  std::uint64_t frame = 0;
  std::vector<std::int32_t> capture, history;
};

Signal Sines(double hz, double yellowV, double blueV, double degrees = 0) {
  return [=](double t) {
    return std::pair{yellowV * std::sin(2 * M_PI * hz * t + degrees * M_PI / 180),
                     blueV * std::sin(2 * M_PI * hz * t)};
  };
}
const Signal kSilence = [](double) { return std::pair{0.0, 0.0}; };

int Step(std::span<const ui::ScopeStep> steps, double value) {
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (std::fabs(steps[i].value / value - 1) < 1e-9) return static_cast<int>(i);
  return -1;
}

// A window shown at a fixed size, its time base and both channels' scales set.
struct Scope {
  LiveFeed feed;
  ui::ScopeWindow window{feed};
  Scope(double secondsPerDiv, double voltsPerDiv = 0.5) {
    window.timePerDiv->setCurrentIndex(Step(ui::kTimeSteps, secondsPerDiv));
    for (auto& c : window.channels) c.voltsPerDiv->setCurrentIndex(Step(ui::kVoltSteps, voltsPerDiv));
    window.resize(1180, 760);
    window.show();
    QTest::qWaitForWindowExposed(&window);
  }
  std::uint64_t Sweeps() const {
    return window.Acquisition().Shown() ? window.Acquisition().Shown()->number : 0;
  }
};

// Where the drawn trace crosses `row` (pixels) nearest to column `near`, on the slope given
// (rising volts: the row falls); NaN if it does not.
double CrossingNear(const QPolygonF& drawn, double row, bool rising, double near) {
  double best = NAN;
  for (qsizetype i = 1; i < drawn.size(); ++i) {
    const QPointF a = drawn[i - 1], b = drawn[i];
    const bool crosses = rising ? (a.y() > row && b.y() <= row) : (a.y() < row && b.y() >= row);
    if (!crosses) continue;
    const double x = a.x() + (b.x() - a.x()) * (row - a.y()) / (b.y() - a.y());
    if (std::isnan(best) || std::fabs(x - near) < std::fabs(best - near)) best = x;
  }
  return best;
}

bool HasTracePixels(const QImage& picture, const QRectF& graticule) {
  for (int y = static_cast<int>(graticule.top()) + 12; y < graticule.bottom() - 2; ++y)
    for (int x = static_cast<int>(graticule.left()) + 12; x < graticule.right() - 12; ++x) {
      const QColor c = picture.pixelColor(x, y);
      if ((c.red() > 200 && c.green() > 200 && c.blue() < 80) ||
          (c.red() < 80 && c.green() > 200 && c.blue() > 200))
        return true;
    }
  return false;
}

void SavePicture(const ui::ScopeWindow& window, const QString& name) {
  const QString folder = qEnvironmentVariable("KAVOLT_PICTURES");
  if (!folder.isEmpty()) QVERIFY(window.SavePng(folder + "/" + name));
}

}  // namespace

class ScopeWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { audioio::InProcessDevice::Install(); }

  void openedFromTheMenu() {
    TForm1 form;
    form.osciloskop1->Click();
    auto* scope = form.findChild<ui::ScopeWindow*>();
    QVERIFY(scope);
    QVERIFY(scope->isVisible());
  }

  // Frame after frame (a block each, starting at every phase of the signal) the crossing
  // drawn stands at the trigger's column within half a pixel.
  void triggerStandsStill_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("secondsPerDiv");
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("sinc");
    QTest::newRow("1 kHz, 100 µs, sin(x)/x") << 1000.3 << 100e-6 << 0.0 << true << 0 << true;
    QTest::newRow("4.1 kHz falling at 0.3 V, 20 µs") << 4123.7 << 20e-6 << 0.3 << false << 0 << true;
    QTest::newRow("blue, 440 Hz at -0.2 V, linear") << 440.1 << 500e-6 << -0.2 << true << 1 << false;
  }
  void triggerStandsStill() {
    QFETCH(double, hz);
    QFETCH(double, secondsPerDiv);
    QFETCH(double, level);
    QFETCH(bool, rising);
    QFETCH(int, source);
    QFETCH(bool, sinc);
    Scope scope(secondsPerDiv);
    ui::ScopeWindow& w = scope.window;
    w.level->setValue(level);
    w.slope->setCurrentIndex(rising ? 0 : 1);
    w.source->setCurrentIndex(source);
    w.interpolation->setCurrentIndex(sinc ? 0 : 1);
    scope.feed.block = 487;  // not a whole number of periods: each frame starts at another phase
    std::vector<double> crossings;
    std::uint64_t seen = w.screen->Frames();
    scope.feed.Play(Sines(hz, 0.8, 0.8), 0.6, [&] {
      if (w.screen->Frames() == seen) return;
      seen = w.screen->Frames();
      crossings.push_back(
          CrossingNear(w.screen->Drawn(source), w.screen->Row(source, level), rising, w.screen->Column(0)));
    });
    QVERIFY2(crossings.size() >= 20, qPrintable(QString::number(crossings.size())));
    for (double x : crossings)
      QVERIFY2(std::fabs(x - w.screen->Column(0)) <= 0.5, qPrintable(QString::number(x)));
    QCOMPARE(w.Acquisition().Current(), tools::ScopeAcquisition::State::Triggered);
  }

  // Auto with a signal that crosses the level: every sweep is triggered, at any time base
  // and block size; none runs free in between.
  void autoStaysTriggered_data() {
    QTest::addColumn<double>("secondsPerDiv");
    QTest::addColumn<int>("block");
    QTest::addColumn<double>("triggerDiv");
    QTest::newRow("20 µs, 10 ms blocks") << 20e-6 << 441 << 5.0;
    QTest::newRow("2 ms, 20 ms blocks") << 2e-3 << 882 << 5.0;
    QTest::newRow("50 ms, trigger at the left") << 50e-3 << 441 << 0.5;
    QTest::newRow("10 ms, whole capture buffers") << 10e-3 << 11025 << 5.0;
  }
  void autoStaysTriggered() {
    QFETCH(double, secondsPerDiv);
    QFETCH(int, block);
    QFETCH(double, triggerDiv);
    Scope scope(secondsPerDiv);
    scope.window.triggerPosition->setValue(triggerDiv);
    scope.feed.block = block;
    int free = 0, triggered = 0;
    scope.feed.Play(Sines(50.3, 0.5, 0.5), 2.0, [&] {
      const auto state = scope.window.Acquisition().Current();
      free += state == tools::ScopeAcquisition::State::FreeRun;
      triggered += state == tools::ScopeAcquisition::State::Triggered;
    });
    QCOMPARE(free, 0);
    QVERIFY(triggered > 0);
  }

  // When the signal stops crossing the level: auto shows the input untriggered (it is
  // there, below the level), normal keeps its last sweep and waits.
  void withoutCrossings_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("newSweeps");
    QTest::addColumn<int>("state");
    QTest::newRow("auto runs free") << 0 << true << int(tools::ScopeAcquisition::State::FreeRun);
    QTest::newRow("normal keeps the last") << 1 << false << int(tools::ScopeAcquisition::State::Triggered);
  }
  void withoutCrossings() {
    QFETCH(int, mode);
    QFETCH(bool, newSweeps);
    QFETCH(int, state);
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    w.mode->setCurrentIndex(mode);
    w.level->setValue(0.3);
    scope.feed.Play(Sines(1000, 0.5, 0.5), 0.2);
    QVERIFY(scope.Sweeps() > 0 && w.Acquisition().Shown()->triggered);
    // Below the level from now on; the last crossings before are shown once their sweep is whole.
    scope.feed.Play(Sines(1000, 0.2, 0.2), 0.02);
    const std::uint64_t last = scope.Sweeps();
    scope.feed.Play(Sines(1000, 0.2, 0.2), 0.3);
    QCOMPARE(scope.Sweeps() > last, newSweeps);
    QCOMPARE(int(w.Acquisition().Current()), state);
    QVERIFY(!w.screen->Drawn(0).isEmpty());
  }

  // Yellow up, blue across, on the same scale: 90° apart a circle, in phase a line.
  void xyFigure_data() {
    QTest::addColumn<double>("degrees");
    QTest::newRow("90°: a circle") << 90.0;
    QTest::newRow("0°: a line") << 0.0;
  }
  void xyFigure() {
    QFETCH(double, degrees);
    Scope scope(2e-3);
    scope.window.xy->setChecked(true);
    scope.feed.Play(Sines(1000, 0.9, 0.9, degrees), 0.3);
    const QPolygonF& figure = scope.window.screen->Drawn(0);
    QVERIFY(figure.size() > 400);
    const QRectF box = figure.boundingRect();
    const double radius = 0.9 / 0.5 * scope.window.screen->Division();
    QVERIFY2(std::fabs(box.width() / box.height() - 1) < 0.02,
             qPrintable(QString::number(box.width() / box.height())));
    QVERIFY(std::fabs(box.height() / 2 / radius - 1) < 0.02);
    const QPointF centre = scope.window.screen->Graticule().center();
    for (const QPointF& p : figure) {
      const double dx = p.x() - centre.x(), dy = centre.y() - p.y();
      if (degrees == 90)
        QVERIFY(std::fabs(std::hypot(dx, dy) / radius - 1) < 0.02);
      else
        QVERIFY(std::fabs(dx - dy) < 1.5);
    }
    SavePicture(scope.window, QStringLiteral("scope-xy-%1.png").arg(degrees));
  }

  // Armed, silence shows nothing and waits; the burst is caught and stays, later ones are not.
  void singleShotCatchesABurst() {
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    w.level->setValue(0.2);
    w.single->click();
    scope.feed.Play(kSilence, 0.3);
    QCOMPARE(w.Acquisition().Current(), tools::ScopeAcquisition::State::Waiting);
    QVERIFY(!w.Acquisition().Shown());
    const auto burst = [&](double volts) {
      const double start = static_cast<double>(scope.feed.frame) / kRate;
      return [=](double t) {
        const double v = t - start < 0.005 ? volts * std::sin(2 * M_PI * 1000 * (t - start)) : 0.0;
        return std::pair{v, 0.0};
      };
    };
    scope.feed.Play(burst(0.5), 0.1);
    QCOMPARE(w.Acquisition().Current(), tools::ScopeAcquisition::State::Captured);
    QVERIFY(!w.Acquisition().Running());
    const std::uint64_t caught = scope.Sweeps();
    double peak = 0;
    for (const QPointF& p : w.screen->Drawn(0)) peak = std::max(peak, w.screen->Row(0, 0) - p.y());
    QVERIFY(std::fabs(peak / w.screen->Division() - 1) < 0.05);  // 0.5 V at 0.5 V/div
    scope.feed.Play(burst(0.9), 0.1);
    QCOMPARE(scope.Sweeps(), caught);
    QCOMPARE(w.runStop->text(), QString("&Spustit"));
  }

  // The phase and the delay at fixed decimals: in phase they read 0.00° and 0.0000 ms, not
  // the noise of a zero in significant digits.
  void phaseReadsAtFixedDecimals_data() {
    QTest::addColumn<double>("degrees");
    QTest::newRow("in phase") << 0.0;
    QTest::newRow("90°") << 90.0;
    QTest::newRow("-45°") << -45.0;
  }
  void phaseReadsAtFixedDecimals() {
    QFETCH(double, degrees);
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    scope.feed.Play(Sines(1000, 0.5, 0.5, degrees), 0.3);
    QVERIFY(w.Measures());
    const QRegularExpression shape(QStringLiteral(
        "^fáze žlutého vůči modrému: (-?\\d+\\.\\d\\d)°, časový rozdíl (-?\\d+\\.\\d{4}) ms$"));
    const QRegularExpressionMatch m = shape.match(w.phase->text());
    QVERIFY2(m.hasMatch(), qPrintable(w.phase->text()));
    QVERIFY(std::fabs(std::fabs(m.captured(1).toDouble()) - std::fabs(degrees)) < 0.05);
    QVERIFY(std::fabs(std::fabs(m.captured(2).toDouble()) - std::fabs(degrees) / 360) < 2e-4);
    if (degrees == 0) QVERIFY(w.phase->text().endsWith(": 0.00°, časový rozdíl 0.0000 ms"));
  }

  // Stopped, the screen keeps its picture; the measurements follow the input.
  void stopFreezesWhileMeasuring() {
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    scope.feed.Play(Sines(1000, 0.5, 0.5), 0.3);
    QVERIFY(w.Measures());
    QVERIFY(std::fabs(w.Measures()->yellow.vpp - 1.0) < 0.01);
    w.runStop->click();
    QCOMPARE(w.Acquisition().Current(), tools::ScopeAcquisition::State::Stopped);
    const QImage frozen = w.screen->Picture();
    const QPolygonF drawn = w.screen->Drawn(0);
    scope.feed.Play(Sines(1000, 0.3, 0.3), 0.6);
    QCOMPARE(w.screen->Drawn(0), drawn);
    QCOMPARE(w.screen->Picture(), frozen);
    QVERIFY(std::fabs(w.Measures()->yellow.vpp - 0.6) < 0.01);
    QVERIFY(w.readings[0]->text().contains("0.6000 V špička-špička"));
    w.runStop->click();
    scope.feed.Play(Sines(1000, 0.3, 0.3), 0.05);
    QVERIFY(w.screen->Drawn(0) != drawn);
  }

  // The input stops delivering, or the capture has a gap: no trace (never a line at 0 V),
  // the message instead, and no numbers.
  void noDataShowsNoTrace_data() {
    QTest::addColumn<bool>("gap");
    QTest::addColumn<QString>("state");
    QTest::newRow("input stops") << false << "žádná data";
    QTest::newRow("gap") << true << "mezera v záznamu";
  }
  void noDataShowsNoTrace() {
    QFETCH(bool, gap);
    QFETCH(QString, state);
    Scope scope(5e-3);
    ui::ScopeWindow& w = scope.window;
    // Before the input's first data: waiting, not a fault.
    QVERIFY(w.screen->accessibleDescription().endsWith("\nčekám na zvuk…"));
    QVERIFY(w.readings[0]->text().endsWith("čekám na zvuk…"));
    scope.feed.Play(Sines(200, 0.5, 0.5), 0.3);
    QVERIFY(HasTracePixels(w.screen->Picture(), w.screen->Graticule()));
    if (gap) {
      scope.feed.Play(Sines(200, 0.5, 0.5), 0.01, {}, true);
    } else {
      scope.feed.StopDelivering();
      QVERIFY(w.readings[0]->text().endsWith("žádná data"));
      QVERIFY(w.phase->text().endsWith("žádná data"));
    }
    QVERIFY(w.screen->Drawn(0).isEmpty() && w.screen->Drawn(1).isEmpty());
    QVERIFY(!HasTracePixels(w.screen->Picture(), w.screen->Graticule()));
    QCOMPARE(w.status->text(), state);
    QVERIFY(w.screen->accessibleDescription().endsWith("\n" + state));
    QVERIFY(w.screen->accessibleDescription().startsWith("žlutý 500 mV/díl   modrý 500 mV/díl   5 ms/díl"));
  }

  // The CSV's rows are the samples sent, frame after frame: yellow a ramp that names its
  // frame, blue a sine of that frame, both in volts; the trigger instant at time 0.
  void csvHoldsTheSamples() {
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    w.source->setCurrentIndex(1);
    const double yellow = VoltsPerCount(instrument::Row::Yellow), blue = VoltsPerCount(instrument::Row::Blue);
    const auto ramp = [](double frame) { return std::fmod(frame, 20000) - 10000; };
    const auto sine = [](double frame) {
      return std::lround(20000 * std::sin(2 * M_PI * 997 * frame / kRate));
    };
    scope.feed.Play(
        [&](double t) {
          return std::pair{ramp(std::round(t * kRate)) * yellow, sine(std::round(t * kRate)) * blue};
        },
        0.3);
    const QStringList lines = QString::fromStdString(w.Csv()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines[0], QString("time_s,yellow_V,blue_V"));
    QVERIFY(std::abs(lines.size() - 1 - 441) <= 1);  // 10 ms
    double previousTime = NAN, firstFrame = NAN;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QStringList f = lines[i].split(',');
      QCOMPARE(f.size(), 3);
      const double t = f[0].toDouble(), y = f[1].toDouble(), b = f[2].toDouble();
      const double frame = std::round(y / yellow) + 10000;  // the ramp's frame, mod 20000
      if (i == 1) firstFrame = frame;
      QCOMPARE(frame, std::fmod(firstFrame + static_cast<double>(i - 1), 20000));
      QVERIFY(std::fabs(y - (frame - 10000) * yellow) <= 0.6e-7);
      // the frame's full number: the ramp's value within the sweep's reach of the newest
      const double whole =
          frame + 20000 * std::floor((static_cast<double>(scope.feed.frame) - frame) / 20000);
      QVERIFY(std::fabs(b - static_cast<double>(sine(whole)) * blue) <= 0.6e-7);
      if (!std::isnan(previousTime)) QVERIFY(std::fabs(t - previousTime - 1 / kRate) < 2e-9);
      previousTime = t;
    }
    QVERIFY(lines[1].split(',')[0].toDouble() < 0 && previousTime > 0);
    QTemporaryDir dir;
    QVERIFY(w.SaveCsv(dir.filePath("s.csv")));
    QVERIFY(w.SavePng(dir.filePath("s.png")));
    QCOMPARE(QImage(dir.filePath("s.png")).size(), w.screen->size());
  }

  // Tab walks every control of the window (the cursors' fields once the cursors are on),
  // and the measured readings.
  void keyboardReachesEveryControl() {
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    w.timeCursors->setChecked(true);
    w.voltCursors->setChecked(true);
    scope.feed.Play(Sines(1000, 0.5, 0.5), 0.3);
    std::set<QWidget*> wanted;
    for (QWidget* c : w.findChildren<QWidget*>())
      if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
          qobject_cast<QAbstractSpinBox*>(c))
        wanted.insert(c);
    for (QWidget* c : {static_cast<QWidget*>(w.readings[0]), static_cast<QWidget*>(w.readings[1]),
                       static_cast<QWidget*>(w.phase), static_cast<QWidget*>(w.cursorText)})
      wanted.insert(c);
    w.activateWindow();
    w.runStop->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    for (int i = 0; i < 100 && QApplication::focusWidget(); ++i) {
      reached.insert(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* c : wanted)
      QVERIFY2(reached.count(c), qPrintable(c->accessibleName() + " " + c->metaObject()->className()));
    QVERIFY(w.readings[0]->accessibleName().startsWith("žlutý: 1.000 V špička-špička"));
    // Alt with a letter: one control each.
    QStringList letters;
    for (QWidget* c : w.findChildren<QWidget*>()) {
      QString text;
      if (auto* label = qobject_cast<QLabel*>(c); label && label->buddy()) text = label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(c)) text = button->text();
      const qsizetype amp = text.indexOf('&');
      if (amp >= 0) letters << text.mid(amp + 1, 1).toLower();
    }
    QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
  }

  // With KAVOLT_SCOPE_FRAMES set, each painted frame is a line: the monotonic clock in ns
  // and the largest |yellow| drawn.
  void paintedFramesAreLogged() {
    QTemporaryDir dir;
    const QString log = dir.filePath("frames.txt");
    qputenv("KAVOLT_SCOPE_FRAMES", QFile::encodeName(log));
    {
      Scope scope(1e-3);
      qunsetenv("KAVOLT_SCOPE_FRAMES");
      scope.feed.Play(Sines(1000, 0.7, 0.2), 0.2, [&] { scope.window.screen->repaint(); });
    }
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 20);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const QStringList last = lines.back().split(' ');
    QCOMPARE(last.size(), 2);
    QVERIFY(std::fabs(last[0].toDouble() / 1e9 - (now.tv_sec + now.tv_nsec / 1e9)) < 5);
    QVERIFY(std::fabs(last[1].toDouble() - 0.7) < 0.01);
  }

  // Pictures to look at: a square wave through a first-order low-pass (yellow: the
  // capacitor's charging curve, blue: the square), and an ellipse of a 45° pair.
  void pictures() {
    if (qEnvironmentVariableIsEmpty("KAVOLT_PICTURES")) QSKIP("KAVOLT_PICTURES names no folder");
    Scope scope(1e-3);
    ui::ScopeWindow& w = scope.window;
    w.level->setValue(0.0);
    w.triggerPosition->setValue(1);
    w.source->setCurrentIndex(1);
    // A 400 Hz square of ±0.8 V as a card records it (its harmonics below 20 kHz), through
    // an RC of 0.3 ms: each harmonic k·400 Hz scaled by 1 / (1 + j·2π·k·400·RC).
    const double rc = 0.3e-3;
    const auto square = [&](double t) {
      double in = 0, out = 0;
      for (int k = 1; k * 400 < 20000; k += 2) {
        const double w = 2 * M_PI * k * 400, a = 0.8 * 4 / M_PI / k, g = 1 / std::hypot(1, w * rc);
        in += a * std::sin(w * t);
        out += a * g * std::sin(w * t - std::atan(w * rc));
      }
      return std::pair{out, in};
    };
    scope.feed.Play(square, 0.5);
    w.channels[1].position->setValue(-1);
    w.timeCursors->setChecked(true);
    w.times[0]->setValue(0);
    w.times[1]->setValue(0.3);
    SavePicture(w, "scope-rc-charging.png");
    if (const QString folder = qEnvironmentVariable("KAVOLT_PICTURES"); !folder.isEmpty())
      QVERIFY(w.grab().save(folder + "/scope-window.png"));
    // Two to three samples a column: the square's edges drawn once, not as a doubled band.
    w.timePerDiv->setCurrentIndex(Step(ui::kTimeSteps, 2e-3));
    scope.feed.Play(square, 0.3);
    SavePicture(w, "scope-rc-2ms.png");
    w.timePerDiv->setCurrentIndex(Step(ui::kTimeSteps, 1e-3));
    w.xy->setChecked(true);
    w.timeCursors->setChecked(false);
    w.channels[1].position->setValue(0);
    scope.feed.Play(Sines(500, 0.9, 0.9, 45), 0.3);
    SavePicture(w, "scope-xy-ellipse.png");
    // A slow time base: a column holds many samples, the envelope keeps a 0.2 ms spike.
    w.xy->setChecked(false);
    w.timePerDiv->setCurrentIndex(Step(ui::kTimeSteps, 20e-3));
    const double spikeAt = static_cast<double>(scope.feed.frame) / kRate + 0.3;
    scope.feed.Play(
        [&](double t) {
          const double spike = std::fabs(t - spikeAt) < 1e-4 ? 1.2 : 0;
          return std::pair{0.4 * std::sin(2 * M_PI * 1000 * t) + spike, 0.3 * std::sin(2 * M_PI * 50 * t)};
        },
        0.5);
    QCOMPARE(w.Acquisition().Current(), tools::ScopeAcquisition::State::Triggered);
    SavePicture(w, "scope-envelope.png");
  }
};

KAVOLT_TEST_MAIN(ScopeWindowTest)
#include "test_scope_window.moc"
