/*
 * Runs the oscilloscope window: its controls become the acquisition's settings and a ScopeView,
 * and the feed's sound becomes the drawn sweep and the measured numbers. Live blocks go into
 * acquisition_, which looks for the trigger, and Refresh hands its sweep to the screen at a
 * limited frame rate. Whole readings arrive apart from the blocks, through Measured, and fill only
 * the labels unless they fail, which also resets the acquisition. View is the one place where the
 * controls are read, so drawing, cursors and CSV agree on units. Until a first block or reading
 * arrives, silent_ makes the texts say that sound is awaited rather than missing.
 */
#include "ui/ScopeWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/Numeric.h"
#include "instrument/Reading.h"
#include "ui/ScopeSteps.h"
#include "ui/ToolChart.h"
#include "vcl/SpokenReading.h"

namespace ui {

namespace {

using State = tools::ScopeAcquisition::State;

const char* const kChannelNames[] = {"žlutý", "modrý"};
// The trigger's hysteresis, in divisions of its source's scale: noise of less does not
// fire it again.
constexpr double kHysteresisDiv = 0.2;

// Before anything has come from the input (its first data take up to 2 s on a sound server).
const QString kStarting = QStringLiteral("čekám na zvuk…");

// Index 0 is yellow and 1 blue, as in the arrays of controls, labels and measures. The names are
// UTF-8 bytes, hence fromUtf8.
QString ChannelName(int c) { return QString::fromUtf8(kChannelNames[c]); }

// The state in the status line and as said; the message across an empty screen.
QString StateText(State state) {
  // There is no default label, so a compiler can warn when a state is added without its text; the
  // empty string after the switch serves a value outside the enum.
  switch (state) {
    case State::NoData:
      return QStringLiteral("žádná data");
    case State::Gap:
      return QStringLiteral("mezera v záznamu");
    case State::Waiting:
      return QStringLiteral("čekám na spouštění");
    case State::Triggered:
      return QStringLiteral("běží, spuštěno");
    case State::FreeRun:
      return QStringLiteral("běží bez spouštění (auto)");
    case State::Captured:
      return QStringLiteral("jednorázově zachyceno, zastaveno");
    case State::Stopped:
      return QStringLiteral("zastaveno");
  }
  return {};
}
// Only the states that explain an empty screen have a message. Refresh uses it only while no sweep
// is shown, so the others may give an empty string.
QString Message(State state) {
  switch (state) {
    case State::NoData:
      return QStringLiteral("žádná data: vstup nedodává zvuk");
    case State::Gap:
      return QStringLiteral("mezera v záznamu: čekám na celý průběh");
    case State::Waiting:
      return QStringLiteral("čekám na spouštění");
    default:
      return {};
  }
}

QString Volts(double v) { return SignificantNumber(v, 4) + QStringLiteral(" V"); }
// A channel's volts to the resolution of its swing (four digits of its peak to peak), so
// that a mean of a few microvolts reads 0.000 V beside 1.558 V rather than its noise.
QString VoltsOf(double v, double vpp) {
  // The decimals follow from the swing's power of ten: 1.558 V gives magnitude 0 and 3 decimals,
  // 0.05 V gives -2 and 5 decimals, 20 V gives 1 and 2 decimals. The floor of 1e-4 keeps a flat
  // signal from taking log10 of zero, whose infinity cannot be converted to int; the clamp keeps
  // at least one decimal for large swings.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::max(vpp, 1e-4))));
  return Number(v, std::clamp(3 - magnitude, 1, 7)) + QStringLiteral(" V");
}
// The scale turns the stored unit into the shown one: a period of 0.001 s with scale 1000 reads as
// 1 ms. A missing value reads "--", so the line keeps its shape.
QString Optional(const std::optional<double>& v, double scale, int digits, const char* unit) {
  return v ? SignificantNumber(*v * scale, digits) + QString::fromUtf8(unit) : QStringLiteral("--");
}

// The phase and the delay at fixed decimals (as the sweep's phase): near 0° a reading
// stays "0.00°", not its noise in significant digits. The delay in tenths of a
// microsecond: 0.36° at 10 kHz, within what the phase itself is good for (half a degree).
constexpr int kPhaseDecimals = 2, kDelayDecimals = 4;
// Unlike Optional, the digits count from the decimal point: 2.5e-6 s with scale 1000 and 4
// decimals is 0.0025 ms.
QString Fixed(const std::optional<double>& v, double scale, int decimals, const char* unit) {
  return v ? Number(*v * scale, decimals) + QString::fromUtf8(unit) : QStringLiteral("--");
}

// The items keep the table's order and nothing is put before them, because View uses the chosen
// index directly on the same table. The box has no parent yet; it gets one when its layout is
// installed in the window.
QComboBox* Steps(std::span<const ScopeStep> steps, int chosen, const char* suffix) {
  auto* box = new QComboBox;
  for (const ScopeStep& s : steps) box->addItem(QString::fromUtf8(s.text) + QString::fromUtf8(suffix));
  box->setCurrentIndex(chosen);
  return box;
}

// Range and decimals must be set before the value, since setValue clamps and rounds to what holds
// at that moment: under the default range from 0, a start of -0.5 would become 0.
QDoubleSpinBox* Spin(double from, double to, double step, double value, int decimals, const QString& suffix) {
  auto* spin = new QDoubleSpinBox;
  spin->setRange(from, to);
  spin->setSingleStep(step);
  spin->setDecimals(decimals);
  spin->setValue(value);
  spin->setSuffix(suffix);
  spin->setLocale(QLocale::c());  // a decimal point, as every number in the window
  return spin;
}

}  // namespace

// The widgets are built with their starting values first and connected afterwards, so that no
// change signal reaches SettingsChanged while some of the controls it reads do not exist.
ScopeWindow::ScopeWindow(tools::Feed& feed, QWidget* parent) : QWidget(parent, Qt::Window), feed_(&feed) {
  setObjectName(QStringLiteral("ScopeWindow"));
  setWindowTitle(QStringLiteral("osciloskop"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  screen = new ScopeScreen;
  screen->setAccessibleName(QStringLiteral("obrazovka osciloskopu"));
  left->addWidget(screen, 1);
  auto* measured = new QGridLayout;
  for (int c = 0; c < 2; ++c) {
    readings[c] = new QLabel;
    readings[c]->setObjectName(QStringLiteral("%1Reading").arg(c == 0 ? "yellow" : "blue"));
    // Each spoken text is set apart from its label's, so whoever changes one must change the
    // other. The slots of spoken_ are 0 and 1 for the channels, 2 for the phase and 3 for the
    // cursors.
    spoken_[c] = new vcl::SpokenReading(*readings[c], QString(), {});
    measured->addWidget(readings[c], c, 0);
  }
  phase = new QLabel;
  phase->setObjectName(QStringLiteral("phase"));
  spoken_[2] = new vcl::SpokenReading(*phase, QString(), {});
  measured->addWidget(phase, 2, 0);
  left->addLayout(measured);
  layout->addLayout(left, 1);

  // The controls, in a column beside the screen, in the order Tab walks them.
  auto* side = new QGridLayout;
  int row = 0;
  // Puts one captioned control on the next row. It shares row with the lines that place full-width
  // controls, so both advance the same counter. The buddy lets the caption's Alt letter move the
  // focus to the control, which has no caption of its own.
  const auto add = [&](const QString& caption, QWidget* control, const QString& tip = {}) {
    if (!caption.isEmpty()) {
      auto* label = new QLabel(caption);
      label->setBuddy(control);
      side->addWidget(label, row, 0);
    }
    side->addWidget(control, row++, 1);
    if (!tip.isEmpty()) control->setToolTip(tip);
  };
  runStop = new QPushButton(QStringLiteral("&Stop"));
  runStop->setObjectName(QStringLiteral("runStop"));
  single = new QPushButton(QStringLiteral("&Jednorázově"));
  single->setObjectName(QStringLiteral("single"));
  single->setToolTip(QStringLiteral("Zachytí první spuštění a zastaví."));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(runStop);
  buttons->addWidget(single);
  side->addLayout(buttons, row++, 0, 1, 2);
  // The letter after & is the Alt shortcut. Each letter is used by one control in the window,
  // which is why many sit in mid-word; with a shared letter, Alt would only move the focus between
  // its owners.
  const char* mnemonicOn[] = {"žl&utý", "&modrý"};
  const char* mnemonicScale[] = {"žlutý V/&díl", "modrý V/dí&l"};
  const char* mnemonicPosition[] = {"žlutý p&osun", "modrý posu&n"};
  for (int c = 0; c < 2; ++c) {
    channels[c].on = new QCheckBox(QString::fromUtf8(mnemonicOn[c]));
    channels[c].on->setChecked(true);
    side->addWidget(channels[c].on, row++, 0, 1, 2);
    channels[c].voltsPerDiv = Steps(kVoltSteps, kDefaultVoltStep, "/díl");
    add(QString::fromUtf8(mnemonicScale[c]), channels[c].voltsPerDiv);
    // Four divisions either way reach from the bottom to the top edge of the 8 divisions.
    channels[c].position = Spin(-4, 4, 0.2, 0, 1, QStringLiteral(" díl"));
    add(QString::fromUtf8(mnemonicPosition[c]), channels[c].position,
        QStringLiteral("Kde je 0 V: dílky nad středem."));
  }
  timePerDiv = Steps(kTimeSteps, kDefaultTimeStep, "/díl");
  add(QStringLiteral("č&as/díl"), timePerDiv);
  triggerPosition = Spin(0, tools::kDivisionsX, 0.5, 5, 1, QStringLiteral(" díl"));
  add(QStringLiteral("s&pouštění na"), triggerPosition,
      QStringLiteral("Okamžik spouštění: dílky od levého okraje."));
  // View takes index 0 as sin(x)/x, so the order of these items carries meaning; likewise index 1
  // of the slope is falling.
  interpolation = new QComboBox;
  interpolation->addItems({QStringLiteral("sin(x)/x"), QStringLiteral("lineárně")});
  add(QStringLiteral("mezi &vzorky"), interpolation,
      QStringLiteral("Jak se kreslí průběh mezi vzorky při rychlé časové základně."));
  source = new QComboBox;
  source->addItems({ChannelName(0), ChannelName(1)});
  add(QStringLiteral("&zdroj spouštění"), source);
  level = Spin(-20, 20, 0.01, 0, 4, QStringLiteral(" V"));
  add(QStringLiteral("ú&roveň"), level,
      QStringLiteral("Úroveň spouštění; hystereze %1 dílku proti šumu.").arg(Number(kHysteresisDiv, 1)));
  slope = new QComboBox;
  slope->addItems({QStringLiteral("vzestupná"), QStringLiteral("sestupná")});
  add(QStringLiteral("&hrana"), slope);
  // The index is cast straight to tools::TriggerMode, and the single-shot button selects index 2,
  // so the items must stay in the enum's order.
  mode = new QComboBox;
  mode->addItems({QStringLiteral("auto"), QStringLiteral("normální"), QStringLiteral("jednorázový")});
  add(QStringLiteral("r&ežim"), mode);
  xy = new QCheckBox(QStringLiteral("&XY (žlutý svisle, modrý vodorovně)"));
  side->addWidget(xy, row++, 0, 1, 2);
  timeCursors = new QCheckBox(QStringLiteral("kurzor&y času"));
  side->addWidget(timeCursors, row++, 0, 1, 2);
  for (int i = 0; i < 2; ++i) {
    // The time cursors are edited in milliseconds, while ScopeView holds seconds; View converts.
    times[i] = Spin(-1000, 1000, 0.1, i == 0 ? -1 : 1, 4, QStringLiteral(" ms"));
    add(QStringLiteral("t&%1").arg(i + 1), times[i], QStringLiteral("Od okamžiku spouštění."));
    times[i]->setAccessibleName(QStringLiteral("kurzor času %1").arg(i + 1));
  }
  voltCursors = new QCheckBox(QStringLiteral("kurzory napě&tí"));
  side->addWidget(voltCursors, row++, 0, 1, 2);
  cursorChannel = new QComboBox;
  cursorChannel->addItems({ChannelName(0), ChannelName(1)});
  add(QStringLiteral("napětí &kanálu"), cursorChannel);
  for (int i = 0; i < 2; ++i) {
    volts[i] = Spin(-20, 20, 0.01, i == 0 ? -0.5 : 0.5, 4, QStringLiteral(" V"));
    add(QStringLiteral("U%1").arg(i + 1), volts[i]);
    volts[i]->setAccessibleName(QStringLiteral("kurzor napětí %1").arg(i + 1));
  }
  cursorText = new QLabel;
  cursorText->setObjectName(QStringLiteral("cursorText"));
  cursorText->setWordWrap(true);
  spoken_[3] = new vcl::SpokenReading(*cursorText, QString(), {});
  side->addWidget(cursorText, row++, 0, 1, 2);
  savePng = new QPushButton(QStringLiteral("uložit o&brázek…"));
  saveCsv = new QPushButton(QStringLiteral("uložit &CSV…"));
  auto* files = new QHBoxLayout;
  files->addWidget(savePng);
  files->addWidget(saveCsv);
  side->addLayout(files, row++, 0, 1, 2);
  status = new vcl::TNotice(QStringLiteral("stav"));
  status->setObjectName(QStringLiteral("status"));
  status->setWordWrap(true);
  side->addWidget(status, row++, 0, 1, 2);
  // By now row is the first unused row. It takes the spare height, so the controls stay together
  // at the top.
  side->setRowStretch(row, 1);
  layout->addLayout(side);

  for (QComboBox* box : {channels[0].voltsPerDiv, channels[1].voltsPerDiv, timePerDiv, interpolation, source,
                         slope, mode, cursorChannel}) {
    vcl::SpeakChoice(*box);  // heard with its choice, and again when it changes
    // Every settings control leads to the same slot, which reads them all again. The call is
    // direct, so a change made by code, as by the single-shot button, is already in the
    // acquisition when setCurrentIndex returns.
    connect(box, &QComboBox::currentIndexChanged, this, &ScopeWindow::SettingsChanged);
  }
  for (QDoubleSpinBox* spin : {channels[0].position, channels[1].position, triggerPosition, level, times[0],
                               times[1], volts[0], volts[1]})
    connect(spin, &QDoubleSpinBox::valueChanged, this, &ScopeWindow::SettingsChanged);
  for (QCheckBox* box : {channels[0].on, channels[1].on, xy, timeCursors, voltCursors})
    connect(box, &QCheckBox::toggled, this, &ScopeWindow::SettingsChanged);
  connect(runStop, &QPushButton::clicked, this, [this] {
    // Three cases: a running scope stops; a stopped one in single mode is armed for another
    // capture; otherwise it runs on. Refresh then updates the caption, since no settings signal
    // comes from here.
    if (acquisition_.Running())
      acquisition_.SetRunning(false);
    else if (acquisition_.Settings().mode == tools::TriggerMode::Single)
      acquisition_.Arm();
    else
      acquisition_.SetRunning(true);
    Refresh();
  });
  connect(single, &QPushButton::clicked, this, [this] {
    mode->setCurrentIndex(2);  // the settings follow (and the list's spoken choice)
    // Armed explicitly, because in single mode already the index does not change and no signal
    // follows. It comes after the mode change, so that the arming happens under the single mode.
    acquisition_.Arm();
    Refresh();
  });
  connect(savePng, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("uložit obrázek"), QStringLiteral("osciloskop.png"),
                                     QStringLiteral("PNG (*.png)"));
    // An empty path means the dialog was cancelled, which needs no notice.
    if (!path.isEmpty() && !SavePng(path)) status->Say(QStringLiteral("Soubor nelze zapsat: ") + path);
  });
  connect(saveCsv, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("uložit CSV"), QStringLiteral("osciloskop.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty() && !SaveCsv(path)) status->Say(QStringLiteral("Soubor nelze zapsat: ") + path);
  });
  connect(&feed, &tools::Feed::Live, this, [this](const tools::LiveBlock& block) {
    silent_ = false;
    // Taken before Add, so that a change of state can be noticed even when the block completes no
    // sweep.
    const State before = acquisition_.Current();
    const bool sweep = acquisition_.Add(block.samples, block.frameRate, block.factors, block.gap);
    // A frame is two samples, one a channel: 960 samples at 48000 frames a second add 480 / 48000
    // = 0.01 s. A block without a rate adds no time, which avoids dividing by zero.
    if (block.frameRate > 0) sinceDrawn_ += static_cast<double>(block.samples.size() / 2) / block.frameRate;
    // The small tolerance accepts a sum of block lengths that rounding left just under a frame.
    // Time also gathers while no sweep completes; after three frames' worth, two would remain, and
    // the cap leaves one, so a long wait for the trigger is not followed by a burst of redraws.
    if (sweep && sinceDrawn_ >= kFrameS - 1e-9) {
      // What came over a frame's time counts towards the next, so that blocks of any size
      // give 1 / kFrameS frames a second on average, none later than a block after its due.
      sinceDrawn_ = std::min(sinceDrawn_ - kFrameS, kFrameS);
      Refresh();
    } else if (acquisition_.Current() != before) {
      // A new state is shown at once, even before a frame is due, and leaves the gathered time as
      // it is.
      Refresh();
    }
  });
  connect(&feed, &tools::Feed::Buffer, this, &ScopeWindow::Measured);

  resize(1180, 720);
  // Hands the controls' starting values to the acquisition, sets the steps and enabled states and
  // draws the first screen. It reads every control, so it must come after all of them are made.
  SettingsChanged();
  ShowMeasures();
}

// Withdraws the request for live blocks if the window is destroyed while shown; after a hide it
// does nothing.
ScopeWindow::~ScopeWindow() { Want(false); }

void ScopeWindow::Want(bool want) {
  // Passes on only real changes, so each request to the feed is withdrawn once, however show, hide
  // and destruction follow one another.
  if (want == wanting_) return;
  wanting_ = want;
  // Shown again: what came before the blocks stopped does not continue into the new ones
  // (their first is marked a gap); the screen starts afresh, not with a fault.
  if (want) acquisition_.NoData();
  // The reset above comes first, so that it cannot wipe out anything the new request brings.
  if (feed_) feed_->WantLive(want);
}

// Live blocks are wanted only while the window is shown. The connection to Buffer is not affected,
// so Measured still runs for a hidden window.
void ScopeWindow::showEvent(QShowEvent*) { Want(true); }
void ScopeWindow::hideEvent(QHideEvent*) { Want(false); }

// A snapshot of the controls in volts, seconds and divisions. It is taken afresh at each use
// rather than stored, so it cannot lag behind the controls.
ScopeView ScopeWindow::View() const {
  ScopeView v;
  for (int c = 0; c < 2; ++c) {
    v.channels[c].on = channels[c].on->isChecked();
    // The box was filled from this table in order, so its default index 8 gives 0.5 V.
    v.channels[c].voltsPerDiv = kVoltSteps[channels[c].voltsPerDiv->currentIndex()].value;
    v.channels[c].positionDiv = channels[c].position->value();
  }
  v.secondsPerDiv = kTimeSteps[timePerDiv->currentIndex()].value;
  v.triggerDiv = triggerPosition->value();
  v.xy = xy->isChecked();
  v.sinc = interpolation->currentIndex() == 0;
  v.triggerSource = source->currentIndex();
  v.triggerLevel = level->value();
  v.falling = slope->currentIndex() == 1;
  v.timeCursors = timeCursors->isChecked();
  v.voltCursors = voltCursors->isChecked();
  for (int i = 0; i < 2; ++i) {
    v.times[i] = times[i]->value() / 1000;
    v.volts[i] = volts[i]->value();
  }
  v.voltCursorChannel = cursorChannel->currentIndex();
  return v;
}

void ScopeWindow::SettingsChanged() {
  const ScopeView v = View();
  // Starts from the current settings, so that a field without a control here keeps its value.
  tools::ScopeSettings s = acquisition_.Settings();
  s.secondsPerDiv = v.secondsPerDiv;
  s.triggerDiv = v.triggerDiv;
  s.trigger.level = v.triggerLevel;
  s.trigger.slope = v.falling ? measure::Slope::Falling : measure::Slope::Rising;
  s.trigger.source = v.triggerSource == 1 ? measure::TriggerSource::Blue : measure::TriggerSource::Yellow;
  // In volts, from the trigger source's own scale: at 0.5 V a division it is 0.2 × 0.5 = 0.1 V. A
  // change of that scale or of the source therefore changes the triggering too, not only the
  // picture.
  s.trigger.hysteresis = kHysteresisDiv * v.channels[v.triggerSource].voltsPerDiv;
  s.mode = static_cast<tools::TriggerMode>(mode->currentIndex());
  acquisition_.SetSettings(s);
  // The arrow keys step the level and the cursors by a tenth of a division of their scale.
  level->setSingleStep(v.channels[v.triggerSource].voltsPerDiv / 10);
  for (int i = 0; i < 2; ++i) {
    // Enabling a box or changing its step emits no valueChanged, so this slot does not call
    // itself.
    times[i]->setEnabled(v.timeCursors);
    times[i]->setSingleStep(v.secondsPerDiv * 1000 / 10);
    volts[i]->setEnabled(v.voltCursors);
    volts[i]->setSingleStep(v.channels[v.voltCursorChannel].voltsPerDiv / 10);
  }
  cursorChannel->setEnabled(v.voltCursors);
  ShowCursors();
  Refresh();
}

void ScopeWindow::Refresh() {
  const State state = acquisition_.Current();
  const ScopeView v = View();
  // Before anything has come, NoData is the normal start and not a fault, so it gets the waiting
  // text and is not announced below.
  const bool starting = silent_ && state == State::NoData;
  const QString text = starting ? kStarting : StateText(state);
  screen->Draw(acquisition_.Shown(), v, text,
               acquisition_.Shown() ? QString()
               : starting           ? text
                                    : Message(state));
  // The caption names what a click will do, so it is set from the acquisition on each refresh: the
  // state can change without a click.
  runStop->setText(acquisition_.Running() ? QStringLiteral("&Stop") : QStringLiteral("&Spustit"));
  // The screen is described as its status line says it (scales, drawing, state).
  if (const QString said = screen->StatusText(); screen->accessibleDescription() != said)
    screen->setAccessibleDescription(said);
  // state_ is the state last spoken, so a state lasting many frames is said once. While starting
  // it is left alone.
  if (state != state_ && !starting) {
    state_ = state;
    status->Say(text);
  }
}

void ScopeWindow::ShowCursors() {
  const ScopeView v = View();
  QStringList parts;
  if (v.timeCursors) {
    // Second minus first, with its sign: cursors at -1 and 1 ms give 2 ms and 500 Hz; swapped, -2
    // ms but still 500 Hz. Cursors at the same instant have no frequency, so that part is left
    // out.
    const double dt = v.times[1] - v.times[0];
    parts << QStringLiteral("Δt %1 ms").arg(SignificantNumber(dt * 1000, 4)) +
                 (dt != 0 ? QStringLiteral(" (1/Δt %1 Hz)").arg(SignificantNumber(1 / std::fabs(dt), 4))
                          : QString());
  }
  if (v.voltCursors)
    parts
        << QStringLiteral("ΔU %1 (%2)").arg(Volts(v.volts[1] - v.volts[0]), ChannelName(v.voltCursorChannel));
  // With both kinds of cursor off the text is empty, which clears the label and the spoken
  // reading.
  const QString text =
      parts.isEmpty() ? QString() : QStringLiteral("kurzory: ") + parts.join(QStringLiteral(", "));
  cursorText->setText(text);
  spoken_[3]->Set(text);
}

void ScopeWindow::Measured(const instrument::Reading& reading) {
  // Even a reading that is not live ends the starting phase. This comes first because Refresh and
  // ShowMeasures below choose their texts by it.
  silent_ = false;
  if (reading.live) {
    // The numbers come from the feed's whole last capture, not from the drawn sweep, so time base
    // and trigger do not affect them.
    const tools::Capture capture = feed_->LastCapture();
    measures_ = instrument::WaveformReading(capture.samples, capture.factors);
  } else {
    // Old values are dropped along with the sweep, so that neither labels nor screen go on showing
    // a signal that has ended.
    measures_.reset();
    acquisition_.NoData();
    Refresh();
  }
  ShowMeasures();
}

void ScopeWindow::ShowMeasures() {
  for (int c = 0; c < 2; ++c) {
    QString text = ChannelName(c) + QStringLiteral(": ");
    if (!measures_) {
      text += silent_ ? kStarting : QStringLiteral("žádná data");
    } else {
      const measure::ChannelMeasures& m = c == 0 ? measures_->yellow : measures_->blue;
      // RMS and mean take their decimals from the peak-to-peak value too, so the three voltages
      // line up in resolution.
      text += QStringLiteral("%1 špička-špička, %2 efektivně, střední %3, f %4, perioda %5")
                  .arg(VoltsOf(m.vpp, m.vpp), VoltsOf(m.rms, m.vpp), VoltsOf(m.mean, m.vpp),
                       Optional(m.frequencyHz, 1, 6, " Hz"), Optional(m.periodS, 1000, 5, " ms"));
    }
    readings[c]->setText(text);
    spoken_[c]->Set(text);
  }
  QString text = QStringLiteral("fáze žlutého vůči modrému: ");
  if (!measures_)
    text += silent_ ? kStarting : QStringLiteral("žádná data");
  else
    text += Fixed(measures_->phase.degrees, 1, kPhaseDecimals, "°") + QStringLiteral(", časový rozdíl ") +
            Fixed(measures_->phase.seconds, 1000, kDelayDecimals, " ms");
  phase->setText(text);
  spoken_[2]->Set(text);
}

// Writes the samples within the screen's width, one row a frame, with time counted from the
// trigger instant. Without a sweep only the header is returned, so a save then gives a file with
// no rows.
std::string ScopeWindow::Csv() const {
  std::string csv = "time_s,yellow_V,blue_V\n";
  const tools::Sweep* sweep = acquisition_.Shown();
  if (!sweep) return csv;
  const ScopeView v = View();
  const measure::Trace yellow = sweep->Channel(0), blue = sweep->Channel(1);
  const double rate = sweep->frameRate;
  // The instant may fall between frames. With it at 1000.4, the trigger at 5 divisions, 1 ms a
  // division and 48000 frames a second, 240 frames lie on each side: rows run from 761 to 1240,
  // the first at -239.4 / 48000 = -0.0049875 s. Starting no lower than 0 also keeps the later
  // conversion to an unsigned index valid.
  const double first = std::max(0.0, std::ceil(sweep->instant - v.triggerDiv * v.secondsPerDiv * rate));
  // The last frame bounds the end where the sweep is shorter than the screen; an empty trace gives
  // -1 and the loop does not run.
  const double last = std::min(static_cast<double>(yellow.Frames()) - 1,
                               sweep->instant + (tools::kDivisionsX - v.triggerDiv) * v.secondsPerDiv * rate);
  // A channel switched off leaves its field empty but keeps its comma, so each row has three
  // columns. XY needs both channels, so it writes both whatever their boxes say.
  const bool shown[2] = {v.channels[0].on || v.xy, v.channels[1].on || v.xy};
  for (double i = first; i <= last; ++i) {
    const auto n = static_cast<std::size_t>(i);
    csv += kavolt::CsvNumber((i - sweep->instant) / rate, 1, 9) + ',';
    if (shown[0]) csv += kavolt::CsvNumber(yellow.Volts(n), 1, 7);
    csv += ',';
    if (shown[1]) csv += kavolt::CsvNumber(blue.Volts(n), 1, 7);
    csv += '\n';
  }
  return csv;
}

bool ScopeWindow::SaveCsv(const QString& path) const { return WriteFile(path, Csv()); }

// The format is named, so the file is a PNG whatever extension the user typed. Picture paints the
// screen anew at the widget's current size.
bool ScopeWindow::SavePng(const QString& path) const { return screen->Picture().save(path, "PNG"); }

}  // namespace ui
