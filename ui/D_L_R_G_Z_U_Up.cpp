#include "ui/D_L_R_G_Z_U_Up.h"

#include <QCloseEvent>
#include <cstdio>

#include "generator/Sine.h"
#include "meters/Case.h"
#include "meters/Face.h"
#include "meters/Needle.h"
#include "ui/CalibrationDialog.h"
#include "ui/CalibrationStore.h"
#include "ui/SoundStatus.h"
#include "vcl/TApplication.h"

TForm1* Form1 = nullptr;

using meters::Hue;
using meters::Range;

namespace {
const QString kCaption =
    QStringLiteral("přístroje ke zvukové kartě KAVOLT ( SAMOTNÁ ) vstup LineIn ( do 1 V )   TORVIK");
// Shown in a row's digital readout while its input delivers nothing.
const QString kNoReading = QStringLiteral("- - -");
// Said in the caption while factors stored for the devices in use apply.
const QString kCalibrated = QStringLiteral("   kalibrováno");
// A row's letters while the card clips its input: red, as a multimeter's overload.
const QColor kOverRange(255, 0, 0);
}  // namespace

TForm1::TForm1() {
  SetCaption(kCaption);
  CreateMenu();
  CreateControls();
  CreateAudio();
  YellowTextColour = Panel3->FontColor();
  BlueTextColour = Panel2->FontColor();
  SetClientSize(792, 539);
  FormCreate(this);
}

TForm1::~TForm1() {
  if (vcl::Application) vcl::Application->OnIdle = nullptr;
  AudioIn1.reset();
  AudioOut1.reset();
}

void TForm1::CreateAudio() {
  AudioIn1 = std::make_unique<audioio::TAudioIn>();
  AudioIn1->SetBufferSize(44100);
  AudioIn1->SetNumBuffers(2);
  AudioIn1->SetFrameRate(44100);
  AudioIn1->SetStereo(true);
  AudioIn1->SetQuantization(16);
  AudioIn1->OnBufferFilled = [this](void* buffer, int& size) { return AudioIn1BufferFilled(buffer, size); };
  AudioOut1 = std::make_unique<audioio::TAudioOut>();
  AudioOut1->SetFrameRate(22050);
  AudioOut1->OnFillBuffer = [this](void* buffer, int& size) { return AudioOut1FillBuffer(buffer, size); };
  SoundWatch = new QTimer(this);
  SoundWatch->setInterval(250);
  connect(SoundWatch, &QTimer::timeout, this, &TForm1::ShowSoundState);
}

namespace {
ui::SoundFacts Facts(const audioio::TAudioIn& in, const audioio::TAudioOut& out) {
  return {in.Running(), in.ErrorText(), static_cast<long long>(in.FilledBuffers()), in.LastBufferAgeMs(),
          out.Running(), out.ErrorText()};
}
}  // namespace

bool TForm1::InputLive() const { return ui::InputLive(Facts(*AudioIn1, *AudioOut1)); }

void TForm1::ShowSoundState() {
  const ui::SoundFacts facts = Facts(*AudioIn1, *AudioOut1);
  // A device that changed (another card, a stream moved) brings its own factors.
  if (QString::fromStdString(AudioIn1->DeviceName()) != CalibrationSource ||
      QString::fromStdString(AudioOut1->DeviceName()) != CalibrationSink)
    ReadCalibration();
  const QString problem = ui::SoundProblem(facts);
  const QString caption = Calibration.Any() ? kCaption + kCalibrated : kCaption;
  SetCaption(problem.isEmpty() ? caption : caption + QStringLiteral("   ⚠ ") + problem);
  // Standard error hears once of each new failure to open a device, not of waits.
  const QString line = ui::WorthLogging(facts) ? problem : QString();
  if (line != LoggedSoundProblem && !line.isEmpty()) std::fprintf(stderr, "kavolt: %s\n", line.toUtf8().constData());
  LoggedSoundProblem = line;
}

// Closing the window stops both streams and releases the sound devices.
void TForm1::closeEvent(QCloseEvent* event) {
  if (vcl::Application) vcl::Application->OnIdle = nullptr;
  SoundWatch->stop();
  AudioIn1->Stop();
  AudioOut1->Stop();
  event->accept();
}

void TForm1::FormCreate(QObject*) {
  DrawYellowCase();
  DrawBlueCase();
  DrawSourceCase();
  DrawSourceScale300mV();
  BlueAnalogOff = false;
  YellowAnalogOff = false;
  SourceAnalogOff = false;
  Edit2->SetVisible(true);
  DrawFooterStrip();
  BlueValue = 0;
  YellowValue = 0;
  SourceValue = 0;
  YellowFace = BlueFace = SourceFace = Range::None;
  YellowNeedleX = YellowNeedleDrawnX = 0;
  BlueNeedleX = BlueNeedleDrawnX = 0;
  SourceNeedleX = SourceNeedleDrawnX = 0;
  Frequency = 50;
  TrackBar1->SetPosition(3000);  // runs TrackBar1Change, which starts the output
  Amplitude = TrackBar1->Position();
  BlueGain = 1.62288;
  YellowGain = 0.066752;
  AudioIn1->Start();
  if (!AudioOut1->Start()) AudioOut1->Start();
  ReadCalibration();
  ShowSoundState();
  SoundWatch->start();
  if (vcl::Application) {
    vcl::Application->OnIdle = [this](QObject* sender, bool& done) { MyIdleEvent(sender, done); };
  }
}

namespace {

// Everything a refresh pass writes: the channels' pass memos (a memo that moved means the
// channel arrays and sums were rebuilt), the three values, the ranging state of the three
// meters and the captions the pass sets. A pass paints a face or a needle only when it
// also changes the face or needle state, so the canvases need no place here.
struct PassOutput {
  measure::PassMemo bluePass, yellowPass;
  double blueValue, yellowValue, sourceValue;
  Range blueFace, yellowFace, sourceFace;
  std::int32_t needles[6];
  QString panel2, panel3, panel11;
  bool yellowOver, blueOver;
  std::uint64_t measuredGeneration;
  bool operator==(const PassOutput&) const = default;
};

PassOutput OutputOf(const TForm1& f) {
  return {f.BluePass, f.YellowPass, f.BlueValue, f.YellowValue, f.SourceValue,
          f.BlueFace, f.YellowFace, f.SourceFace,
          {f.BlueNeedleX, f.BlueNeedleDrawnX, f.YellowNeedleX, f.YellowNeedleDrawnX,
           f.SourceNeedleX, f.SourceNeedleDrawnX},
          f.Panel2->Caption(), f.Panel3->Caption(), f.Panel11->Caption(),
          f.YellowOverRange, f.BlueOverRange, f.MeasuredGeneration};
}

}  // namespace

void TForm1::MyIdleEvent(QObject*, bool& Done) {
  const PassOutput before = OutputOf(*this);
  MeasureBlueChannel();
  MeasureYellowChannel();
  UpdateBlueMeter();
  UpdateYellowMeter();
  UpdateSourceMeter();
  ShowOverRange();
  if (SampleStore.generation != MeasuredGeneration && InputLive()) {
    MeasuredGeneration = SampleStore.generation;
    emit BufferMeasured();
  }
  // The loop may wait for the next message only after a pass that left everything it
  // writes as it was. A pass reads nothing but the window's state, so such a pass would be
  // repeated identically until a message (a capture buffer, an output request, a slider,
  // a menu command, a paint) changes that state: waiting skips only those repeats instead
  // of spinning a core on them. The pass after any message still runs before the next
  // message, and a pass that changed something is followed by one more, which confirms it.
  Done = OutputOf(*this) == before;
}

// Measurement.

bool TForm1::AudioIn1BufferFilled(void* Buffer, int& Size) {
  measure::CopyCapture(SampleStore, Buffer, Size);
  YellowOverRange = measure::OverRange(measure::kYellowChannel, SampleStore, AudioIn1->BufferSize());
  BlueOverRange = measure::OverRange(measure::kBlueChannel, SampleStore, AudioIn1->BufferSize());
  return true;
}

// While the input delivers nothing, a row shows no reading and its needle rests, so that
// an old value is never taken for a current one.
void TForm1::MeasureYellowChannel() {
  if (!InputLive()) {
    YellowValue = YellowRawValue = 0;
    Panel3->SetCaption(kNoReading);
    return;
  }
  YellowRawValue = measure::MeasureChannel(measure::kYellowChannel, SampleStore, AudioIn1->BufferSize(),
                                           YellowGain, YellowSamples, YellowSquareSums, YellowPass);
  YellowValue = measure::Calibrated(YellowRawValue, Calibration.yellow);
  Panel3->SetCaption(QString::fromStdString(measure::ReadoutText(measure::Readout::Millivolts, YellowValue)));
}

void TForm1::MeasureBlueChannel() {
  if (!InputLive()) {
    BlueValue = BlueRawValue = 0;
    Panel2->SetCaption(kNoReading);
    return;
  }
  BlueRawValue = measure::MeasureChannel(measure::kBlueChannel, SampleStore, AudioIn1->BufferSize(),
                                         BlueGain, BlueSamples, BlueSquareSums, BluePass);
  BlueValue = measure::Calibrated(BlueRawValue, Calibration.blue);
  Panel2->SetCaption(QString::fromStdString(measure::ReadoutText(measure::Readout::Volts, BlueValue)));
}

// Ranging: the three meters differ only in the data of this table.

struct MeterRow {
  std::span<const meters::RangeRow> ranges;
  double TForm1::*value;
  Range TForm1::*face;
  std::int32_t TForm1::*needleX;
  std::int32_t TForm1::*needleDrawnX;
  bool TForm1::*analogOff;
  void (TForm1::*faces[8])();  // by Range
  void (TForm1::*needle)();
  vcl::TPanel* TForm1::*unitLabel;  // nullptr: the unit never changes
  vcl::TImage* TForm1::*picture;
  vcl::TPanel* TForm1::*readout;    // its text is what the needle shows
};

namespace {

const MeterRow kYellowMeter{
    meters::kYellowRanges, &TForm1::YellowValue, &TForm1::YellowFace, &TForm1::YellowNeedleX,
    &TForm1::YellowNeedleDrawnX, &TForm1::YellowAnalogOff,
    {nullptr, &TForm1::DrawYellowScale10mV, &TForm1::DrawYellowScale30mV, &TForm1::DrawYellowScale300mV,
     &TForm1::DrawYellowScale1V, &TForm1::DrawYellowScale3V, &TForm1::DrawYellowScale10V,
     &TForm1::DrawYellowScale30V},
    &TForm1::DrawYellowNeedle, &TForm1::Panel11, &TForm1::Image1, &TForm1::Panel3};

const MeterRow kBlueMeter{
    meters::kVoltRanges, &TForm1::BlueValue, &TForm1::BlueFace, &TForm1::BlueNeedleX,
    &TForm1::BlueNeedleDrawnX, &TForm1::BlueAnalogOff,
    {nullptr, nullptr, nullptr, &TForm1::DrawBlueScale300mV, &TForm1::DrawBlueScale1V,
     &TForm1::DrawBlueScale3V, &TForm1::DrawBlueScale10V, &TForm1::DrawBlueScale30V},
    &TForm1::DrawBlueNeedle, nullptr, &TForm1::Image3, &TForm1::Panel2};

const MeterRow kSourceMeter{
    meters::kVoltRanges, &TForm1::SourceValue, &TForm1::SourceFace, &TForm1::SourceNeedleX,
    &TForm1::SourceNeedleDrawnX, &TForm1::SourceAnalogOff,
    {nullptr, nullptr, nullptr, &TForm1::DrawSourceScale300mV, &TForm1::DrawSourceScale1V,
     &TForm1::DrawSourceScale3V, &TForm1::DrawSourceScale10V, &TForm1::DrawSourceScale30V},
    &TForm1::DrawSourceNeedle, nullptr, &TForm1::Image2, &TForm1::Panel10};

// Carries an update's painting requests to the window's named operations.
class WindowPainter : public meters::MeterPainter {
 public:
  WindowPainter(TForm1& form, const MeterRow& row) : form_(form), row_(row) {}
  void PaintFace(Range range) override { (form_.*row_.faces[static_cast<int>(range)])(); }
  void DrawNeedle() override { (form_.*row_.needle)(); }
  void ShowUnit(const char* text) override {
    if (row_.unitLabel) (form_.*row_.unitLabel)->SetCaption(QString::fromLatin1(text));
  }

 private:
  TForm1& form_;
  const MeterRow& row_;
};

}  // namespace

void TForm1::UpdateMeter(const MeterRow& row) {
  WindowPainter painter(*this, row);
  meters::UpdateMeter(row.ranges, this->*row.value, this->*row.analogOff,
                      {this->*row.face, this->*row.needleX, this->*row.needleDrawnX}, painter);
  // A screen reader reads the needle as the row's readout text; a row that shows no
  // needle reads nothing.
  (this->*row.picture)->SetReading(this->*row.analogOff ? QString() : (this->*row.readout)->Caption());
}

void TForm1::UpdateYellowMeter() { UpdateMeter(kYellowMeter); }
void TForm1::UpdateBlueMeter() { UpdateMeter(kBlueMeter); }
void TForm1::UpdateSourceMeter() {
  SourceValue = measure::Calibrated(meters::SourceValue(Amplitude), Calibration.source);
  UpdateMeter(kSourceMeter);
}

// Cases, faces and needles.

void TForm1::DrawYellowCase() {
  Refresh();
  meters::DrawRowCase(Image1->Canvas(), Hue::Yellow);
}
void TForm1::DrawBlueCase() {
  Refresh();
  meters::DrawRowCase(Image3->Canvas(), Hue::Cyan);
}
void TForm1::DrawSourceCase() {
  Refresh();
  meters::DrawRowCase(Image2->Canvas(), Hue::Grey);
  meters::DrawRim(Image4->Canvas());
}
void TForm1::DrawFooterStrip() { meters::DrawFooter(Image5->Canvas()); }

void TForm1::DrawYellowScale10mV() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::mV10)); }
void TForm1::DrawYellowScale30mV() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::mV30)); }
void TForm1::DrawYellowScale300mV() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::mV300)); }
void TForm1::DrawYellowScale1V() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::V1)); }
void TForm1::DrawYellowScale3V() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::V3)); }
void TForm1::DrawYellowScale10V() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::V10)); }
void TForm1::DrawYellowScale30V() { meters::DrawFace(Image1->Canvas(), Hue::Yellow, meters::YellowFace(Range::V30)); }
void TForm1::DrawBlueScale300mV() { meters::DrawFace(Image3->Canvas(), Hue::Cyan, meters::BlueFace(Range::mV300)); }
void TForm1::DrawBlueScale1V() { meters::DrawFace(Image3->Canvas(), Hue::Cyan, meters::BlueFace(Range::V1)); }
void TForm1::DrawBlueScale3V() { meters::DrawFace(Image3->Canvas(), Hue::Cyan, meters::BlueFace(Range::V3)); }
void TForm1::DrawBlueScale10V() { meters::DrawFace(Image3->Canvas(), Hue::Cyan, meters::BlueFace(Range::V10)); }
void TForm1::DrawBlueScale30V() { meters::DrawFace(Image3->Canvas(), Hue::Cyan, meters::BlueFace(Range::V30)); }
void TForm1::DrawSourceScale300mV() { meters::DrawFace(Image2->Canvas(), Hue::Grey, meters::SourceFace(Range::mV300)); }
void TForm1::DrawSourceScale1V() { meters::DrawFace(Image2->Canvas(), Hue::Grey, meters::SourceFace(Range::V1)); }
void TForm1::DrawSourceScale3V() { meters::DrawFace(Image2->Canvas(), Hue::Grey, meters::SourceFace(Range::V3)); }
void TForm1::DrawSourceScale10V() { meters::DrawFace(Image2->Canvas(), Hue::Grey, meters::SourceFace(Range::V10)); }
void TForm1::DrawSourceScale30V() { meters::DrawFace(Image2->Canvas(), Hue::Grey, meters::SourceFace(Range::V30)); }

void TForm1::DrawYellowNeedle() {
  meters::DrawNeedle(Image1->Canvas(), meters::kYellowNeedle, YellowNeedleX, YellowNeedleDrawnX);
}
void TForm1::DrawBlueNeedle() {
  meters::DrawNeedle(Image3->Canvas(), meters::kBlueNeedle, BlueNeedleX, BlueNeedleDrawnX);
}
void TForm1::DrawSourceNeedle() {
  meters::DrawNeedle(Image2->Canvas(), meters::kSourceNeedle, SourceNeedleX, SourceNeedleDrawnX);
}

// Generator.

bool TForm1::AudioOut1FillBuffer(void* Buffer, int& Size) {
  generator::FillBuffer(Buffer, Size, AudioOut1->FilledCount(), AudioOut1->FrameRate(), Frequency, Amplitude);
  return true;
}

void TForm1::TrackBar1Change(QObject*) {
  Amplitude = TrackBar1->Position();
  const QString text = SourceText();
  Panel10->SetCaption(text);
  Panel6->SetCaption(text);
  AudioOut1->Start();
}

QString TForm1::SourceText() const {
  return QString::fromStdString(Calibration.source ? measure::SourceReadoutText(measure::Calibrated(
                                                         meters::SourceValue(Amplitude), Calibration.source))
                                                   : generator::AmplitudeText(Amplitude));
}

// Calibration.

void TForm1::ReadCalibration() {
  CalibrationSource = QString::fromStdString(AudioIn1->DeviceName());
  CalibrationSink = QString::fromStdString(AudioOut1->DeviceName());
  Calibration = ui::LoadCalibration(CalibrationSource, CalibrationSink);
  Panel10->SetCaption(SourceText());
  Panel6->SetCaption(SourceText());
}

void TForm1::ApplyCalibration() {
  ReadCalibration();
  ShowSoundState();
}

// The readout of a row whose newest buffer clipped turns red, and so do the unit letters
// beside its needle meter: the reading stays in view (it tells how far the signal is
// above range) but cannot pass for a true one. Screen readers find the same as the
// readout's description (the needle picture's description is its reading).
void TForm1::ShowOverRange() {
  const bool live = InputLive();
  const struct {
    bool over;
    QColor normal;
    std::array<vcl::TPanel*, 2> letters;
    vcl::TPanel* readout;
  } rows[] = {{YellowOverRange && live, YellowTextColour, {Panel3, Panel11}, Panel3},
              {BlueOverRange && live, BlueTextColour, {Panel2, Panel12}, Panel2}};
  for (const auto& row : rows) {
    const QColor colour = row.over ? kOverRange : row.normal;
    for (vcl::TPanel* panel : row.letters)
      if (panel->FontColor() != colour) panel->SetFont(panel->FontName(), panel->FontHeight(), panel->FontBold(), colour);
    const QString description = row.over ? QStringLiteral("přebuzeno") : QString();
    if (row.readout->accessibleDescription() != description) row.readout->setAccessibleDescription(description);
  }
}

void TForm1::kalibrace1Click(QObject*) { ui::OpenCalibrationDialog(*this); }

void TForm1::TrackBar2Change(QObject*) {
  Frequency = TrackBar2->Position();
  if (Frequency < generator::kMinFrequency) {
    Frequency = generator::kMinFrequency;
    TrackBar2->SetPosition(generator::kMinFrequency);
  }
  Panel5->SetCaption(QString::fromStdString(generator::FrequencyText(Frequency)));
  Panel18->SetCaption(QString::fromStdString(generator::FrequencyLabel(Frequency)));
}
