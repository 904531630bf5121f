#include "ui/GeneratorWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "audioio/TAudioIO.h"
#include "instrument/Reading.h"
#include "tools/Feed.h"
#include "vcl/ScreenReaderEvents.h"

namespace ui {

namespace {

using generator::Waveform;

struct ShapeName {
  Waveform waveform;
  const char* name;  // in the list
};
constexpr ShapeName kShapes[] = {
    {Waveform::Sine, "sinus"},    {Waveform::Square, "obdélník"},     {Waveform::Triangle, "trojúhelník"},
    {Waveform::Sawtooth, "pila"}, {Waveform::WhiteNoise, "bílý šum"}, {Waveform::PinkNoise, "růžový šum"},
};

constexpr int kStartHz = 1000;
// Levels are typed to the millivolt.
constexpr int kDecimals = 3;

// The rate what plays is reckoned at before the output has said its own: the band limit
// (20 kHz) lies below half of it, so the harmonics, and the RMS, are the same at any rate
// a card plays at from 40 kHz on.
constexpr int kReckonedRate = audioio::TAudioIO::kAssumedDeviceRate;

QString Volts(double v) { return QLocale(QLocale::Czech).toString(v, 'f', kDecimals) + QStringLiteral(" V"); }

}  // namespace

int GeneratorWindow::SliderPosition(int hz) {
  const double span = std::log(double(generator::kMaxWaveformFrequency) / generator::kMinWaveformFrequency);
  const double at =
      std::log(std::clamp(hz, generator::kMinWaveformFrequency, generator::kMaxWaveformFrequency) /
               double(generator::kMinWaveformFrequency));
  return static_cast<int>(std::lround(at / span * kSliderSteps));
}

int GeneratorWindow::SliderFrequency(int position) {
  const double ratio = double(generator::kMaxWaveformFrequency) / generator::kMinWaveformFrequency;
  const double hz = generator::kMinWaveformFrequency *
                    std::pow(ratio, std::clamp(position, 0, kSliderSteps) / double(kSliderSteps));
  return std::clamp(static_cast<int>(std::lround(hz)), generator::kMinWaveformFrequency,
                    generator::kMaxWaveformFrequency);
}

GeneratorWindow::GeneratorWindow(tools::Feed& feed, QWidget* parent)
    : QWidget(parent, Qt::Window), feed_(feed), factor_(feed.LastCapture().factors[instrument::Row::Source]) {
  setObjectName(QStringLiteral("GeneratorWindow"));
  setWindowTitle(QStringLiteral("generátor"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // Each control is named by its label (its buddy), which a screen reader says with the
  // control's value ("průběh, sinus"); a list's own name is the choice shown.
  const auto row = [&](int at, const QString& text, QWidget* control, const QString& name) {
    auto* label = new QLabel(text);
    label->setBuddy(control);
    control->setObjectName(name);
    grid->addWidget(label, at, 0);
    grid->addWidget(control, at, 1);
  };

  waveform = new QComboBox;
  for (const ShapeName& s : kShapes) waveform->addItem(QString::fromUtf8(s.name));
  row(0, QStringLiteral("&průběh"), waveform, QStringLiteral("waveform"));

  frequency = new QSpinBox;
  frequency->setRange(generator::kMinWaveformFrequency, generator::kMaxWaveformFrequency);
  frequency->setSuffix(QStringLiteral(" Hz"));
  frequency->setValue(kStartHz);
  row(1, QStringLiteral("&kmitočet"), frequency, QStringLiteral("frequency"));

  slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, kSliderSteps);
  slider->setSingleStep(1);
  slider->setPageStep(kSliderSteps / 20);
  slider->setValue(SliderPosition(kStartHz));
  slider->setAccessibleName(QStringLiteral("kmitočet posuvníkem"));
  slider->setAccessibleDescription(QStringLiteral("%1 Hz").arg(kStartHz));
  slider->setMinimumWidth(320);
  vcl::SpeakChanges(*slider);  // heard by its frequency ("1000 Hz"), not by its position
  row(2, QStringLiteral("kmitočet p&osuvníkem"), slider, QStringLiteral("slider"));

  level = new QDoubleSpinBox;
  level->setLocale(QLocale(QLocale::Czech));
  level->setDecimals(kDecimals);
  level->setSingleStep(0.01);
  level->setSuffix(QStringLiteral(" V"));
  row(3, QStringLiteral("ú&roveň"), level, QStringLiteral("level"));

  levelKind = new QComboBox;
  levelKind->addItem(QStringLiteral("efektivní hodnota (RMS)"));
  levelKind->addItem(QStringLiteral("špičková hodnota"));
  row(4, QStringLiteral("úroveň &jako"), levelKind, QStringLiteral("levelKind"));

  playing = new QLabel;
  playing->setObjectName(QStringLiteral("playing"));
  playing->setWordWrap(true);
  playing->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  playing->setFocusPolicy(Qt::StrongFocus);  // reachable by Tab, so that a screen reader reads it
  vcl::SpeakChanges(*playing);               // its name is its text, read when it gets the focus
  layout->addWidget(playing);

  // What plays when the window opens, the sliders' sine, as an RMS voltage: the start.
  level->setRange(0, 32767 * MillivoltsPerCount() / 1000);
  level->setValue(feed.SliderAmplitude() / std::numbers::sqrt2 * MillivoltsPerCount() / 1000);

  for (QComboBox* list : {waveform, levelKind}) vcl::SpeakChoice(*list);
  // Escape closes it (and gives the sliders' sine back), as a dialog.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

  connect(waveform, &QComboBox::currentIndexChanged, this, &GeneratorWindow::Hold);
  connect(levelKind, &QComboBox::currentIndexChanged, this, &GeneratorWindow::Hold);
  connect(level, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::Hold);
  connect(frequency, &QSpinBox::valueChanged, this, &GeneratorWindow::FrequencyTyped);
  connect(slider, &QSlider::valueChanged, this, &GeneratorWindow::SliderMoved);
  connect(&feed_, &tools::Feed::Buffer, this, &GeneratorWindow::FactorMaybeChanged);
  Hold();
}

GeneratorWindow::~GeneratorWindow() {
  if (holding_) feed_.RestoreGenerator();
}

void GeneratorWindow::closeEvent(QCloseEvent* event) {
  if (holding_) feed_.RestoreGenerator();  // the sliders' sine plays again
  holding_ = false;
  QWidget::closeEvent(event);
}

generator::Waveform GeneratorWindow::Shape() const {
  return kShapes[std::clamp(waveform->currentIndex(), 0, int(std::size(kShapes)) - 1)].waveform;
}
int GeneratorWindow::FrequencyHz() const { return frequency->value(); }
generator::Level GeneratorWindow::LevelKind() const {
  return levelKind->currentIndex() == 1 ? generator::Level::Peak : generator::Level::Rms;
}
double GeneratorWindow::MillivoltsPerCount() const { return instrument::SourceMillivoltsPerCount(factor_); }
double GeneratorWindow::LevelCounts() const { return level->value() * 1000 / MillivoltsPerCount(); }

// The slider follows the typed frequency and the typed one the slider, each without
// moving the other back: a slider position covers several hertz up high.
void GeneratorWindow::FrequencyTyped(int hz) {
  const QSignalBlocker quiet(slider);
  slider->setValue(SliderPosition(hz));
  slider->setAccessibleDescription(QStringLiteral("%1 Hz").arg(hz));
  Hold();
}

void GeneratorWindow::SliderMoved(int position) {
  const int hz = SliderFrequency(position);
  {
    const QSignalBlocker quiet(frequency);
    frequency->setValue(hz);
  }
  slider->setAccessibleDescription(QStringLiteral("%1 Hz").arg(hz));
  Hold();
}

// A calibration of the output while the window is open: the same volts under the new
// factor are other counts.
void GeneratorWindow::FactorMaybeChanged(const instrument::Reading&) {
  const std::optional<double> now = feed_.LastCapture().factors[instrument::Row::Source];
  if (now == factor_) return;
  const double volts = level->value();
  factor_ = now;
  const QSignalBlocker quiet(level);
  level->setRange(0, 32767 * MillivoltsPerCount() / 1000);
  level->setValue(volts);
  Hold();
}

void GeneratorWindow::Hold() {
  // Noise has no frequency to set.
  frequency->setEnabled(!generator::IsNoise(Shape()));
  slider->setEnabled(!generator::IsNoise(Shape()));
  auto signal = std::make_unique<generator::HeldWaveform>(Shape(), FrequencyHz(), LevelCounts(), LevelKind());
  const double rms = signal->Rms(kReckonedRate), peak = signal->Peak(kReckonedRate);
  const double mvPerCount = MillivoltsPerCount();
  const double wanted = LevelKind() == generator::Level::Rms ? rms : peak;
  // Where the peak would pass the output's full scale the waveform plays smaller: said.
  const bool limited = LevelCounts() - wanted > 0.5;
  QString text = QStringLiteral("hraje %1 efektivně, špička %2")
                     .arg(Volts(rms * mvPerCount / 1000), Volts(peak * mvPerCount / 1000));
  if (limited) text += QStringLiteral(", omezeno plným rozsahem výstupu");
  text += factor_ ? QStringLiteral("; podle kalibrace zdroje")
                  : QStringLiteral("; bez kalibrace zdroje (výrobní převod)");
  playing->setText(text);
  playing->setAccessibleName(text);
  feed_.HoldSignal(static_cast<int>(std::lround(rms * std::numbers::sqrt2)), FrequencyHz(),
                   std::move(signal));
  holding_ = true;
}

}  // namespace ui
