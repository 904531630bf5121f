#include "ui/D_L_R_G_Z_U_Up.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <cstdio>
#include <functional>

#include "common/Messages.h"
#include "generator/Sine.h"
#include "meters/Case.h"
#include "meters/Face.h"
#include "meters/Needle.h"
#include "ui/CalibrationDialog.h"
#include "ui/CalibrationStore.h"
#include "ui/MeasureLog.h"
#include "ui/Rows.h"
#include "ui/SoundStatus.h"
#include "vcl/TApplication.h"

TForm1* Form1 = nullptr;

using meters::Range;

namespace {
const QString kCaption =
    QStringLiteral("přístroje ke zvukové kartě KAVOLT ( SAMOTNÁ ) vstup LineIn ( do 1 V )   TORVIK");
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
  ConnectEvents();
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
  ui::SetUpCapture(*AudioIn1);
  AudioOut1 = std::make_unique<audioio::TAudioOut>();
  ui::SetUpOutput(*AudioOut1);
  SoundWatch = new QTimer(this);
  SoundWatch->setInterval(250);
}

// The idle handler is wired with the rest before start-up; the loop raises it only once
// the window is built and the loop runs.
void TForm1::ConnectEvents() {
  AudioIn1->OnBufferFilled = std::bind_front(&TForm1::AudioIn1BufferFilled, this);
  AudioOut1->OnFillBuffer = std::bind_front(&TForm1::AudioOut1FillBuffer, this);
  connect(SoundWatch, &QTimer::timeout, this, &TForm1::ShowSoundState);
  TrackBar1->OnChange = std::bind_front(&TForm1::TrackBar1Change, this);
  TrackBar2->OnChange = std::bind_front(&TForm1::TrackBar2Change, this);
  for (const ui::MeterRow& row : ui::MeterRows()) {
    if (row.menu.click) (this->*row.menu.title)->OnClick = std::bind_front(row.menu.click, this);
    for (const ui::MenuCommand& item : row.menu.items)
      (this->*item.field)->OnClick = std::bind_front(item.click, this);
  }
  kalibrace1->OnClick = std::bind_front(&TForm1::kalibrace1Click, this);
  if (vcl::Application) vcl::Application->OnIdle = std::bind_front(&TForm1::MyIdleEvent, this);
}

namespace {
ui::SoundFacts Facts(const audioio::TAudioIn& in, const audioio::TAudioOut& out) {
  return {in.Running(),         in.ErrorText(), static_cast<long long>(in.FilledBuffers()),
          in.LastBufferAgeMs(), out.Running(),  out.ErrorText()};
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
  // Standard error hears once of each new failure to open a device, not of waits, in
  // the locale's language.
  const QString line = ui::WorthLogging(facts) ? ui::SoundProblem(facts, kavolt::CzechLocale()) : QString();
  if (line != LoggedSoundProblem && !line.isEmpty())
    std::fprintf(stderr, "kavolt: %s\n", line.toUtf8().constData());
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
  BlueGain = measure::kBlueGain;
  YellowGain = measure::kYellowGain;
  AudioIn1->Start();
  if (!AudioOut1->Start()) AudioOut1->Start();
  ReadCalibration();
  ShowSoundState();
  SoundWatch->start();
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
  return {f.BluePass,
          f.YellowPass,
          f.BlueValue,
          f.YellowValue,
          f.SourceValue,
          f.BlueFace,
          f.YellowFace,
          f.SourceFace,
          {f.BlueNeedleX, f.BlueNeedleDrawnX, f.YellowNeedleX, f.YellowNeedleDrawnX, f.SourceNeedleX,
           f.SourceNeedleDrawnX},
          f.Panel2->Caption(),
          f.Panel3->Caption(),
          f.Panel11->Caption(),
          f.YellowOverRange,
          f.BlueOverRange,
          f.MeasuredGeneration};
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
  for (const ui::MeterRow& row : ui::MeterRows())
    if (row.channel)
      this->*row.overRange = measure::OverRange(*row.channel, SampleStore, AudioIn1->BufferSize());
  if (Log) Log->Add(*this);
  return true;
}

void TForm1::MeasureYellowChannel() { ui::Measure(*this, ui::YellowRow()); }
void TForm1::MeasureBlueChannel() { ui::Measure(*this, ui::BlueRow()); }

// Ranging.

void TForm1::UpdateYellowMeter() { ui::Update(*this, ui::YellowRow()); }
void TForm1::UpdateBlueMeter() { ui::Update(*this, ui::BlueRow()); }
void TForm1::UpdateSourceMeter() {
  SourceValue = measure::Calibrated(meters::SourceValue(Amplitude), Calibration.*ui::SourceRow().factor);
  ui::Update(*this, ui::SourceRow());
}

// Cases, faces and needles: the named operations that start-up and the commands call.

void TForm1::DrawYellowCase() { ui::PaintCase(*this, ui::YellowRow()); }
void TForm1::DrawBlueCase() { ui::PaintCase(*this, ui::BlueRow()); }
void TForm1::DrawSourceCase() { ui::PaintCase(*this, ui::SourceRow()); }
void TForm1::DrawFooterStrip() { meters::DrawFooter(Image5->Canvas()); }

void TForm1::DrawYellowScale10mV() { ui::PaintFace(*this, ui::YellowRow(), Range::mV10); }
void TForm1::DrawYellowScale30mV() { ui::PaintFace(*this, ui::YellowRow(), Range::mV30); }
void TForm1::DrawYellowScale300mV() { ui::PaintFace(*this, ui::YellowRow(), Range::mV300); }
void TForm1::DrawYellowScale1V() { ui::PaintFace(*this, ui::YellowRow(), Range::V1); }
void TForm1::DrawYellowScale3V() { ui::PaintFace(*this, ui::YellowRow(), Range::V3); }
void TForm1::DrawYellowScale10V() { ui::PaintFace(*this, ui::YellowRow(), Range::V10); }
void TForm1::DrawYellowScale30V() { ui::PaintFace(*this, ui::YellowRow(), Range::V30); }
void TForm1::DrawBlueScale300mV() { ui::PaintFace(*this, ui::BlueRow(), Range::mV300); }
void TForm1::DrawBlueScale1V() { ui::PaintFace(*this, ui::BlueRow(), Range::V1); }
void TForm1::DrawBlueScale3V() { ui::PaintFace(*this, ui::BlueRow(), Range::V3); }
void TForm1::DrawBlueScale10V() { ui::PaintFace(*this, ui::BlueRow(), Range::V10); }
void TForm1::DrawBlueScale30V() { ui::PaintFace(*this, ui::BlueRow(), Range::V30); }
void TForm1::DrawSourceScale300mV() { ui::PaintFace(*this, ui::SourceRow(), Range::mV300); }
void TForm1::DrawSourceScale1V() { ui::PaintFace(*this, ui::SourceRow(), Range::V1); }
void TForm1::DrawSourceScale3V() { ui::PaintFace(*this, ui::SourceRow(), Range::V3); }
void TForm1::DrawSourceScale10V() { ui::PaintFace(*this, ui::SourceRow(), Range::V10); }
void TForm1::DrawSourceScale30V() { ui::PaintFace(*this, ui::SourceRow(), Range::V30); }

void TForm1::DrawYellowNeedle() { ui::PaintNeedle(*this, ui::YellowRow()); }
void TForm1::DrawBlueNeedle() { ui::PaintNeedle(*this, ui::BlueRow()); }
void TForm1::DrawSourceNeedle() { ui::PaintNeedle(*this, ui::SourceRow()); }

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
  QStringList problems;
  Calibration = ui::LoadCalibration(CalibrationSource, CalibrationSink, &problems);
  // A damaged settings file is told once (standard error names each value), in a note
  // that does not stop the instruments.
  if (!problems.isEmpty()) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KAVOLT"),
                                QStringLiteral("Soubor s uloženou kalibrací je poškozený nebo nečitelný.\n"
                                               "Kde uloženou hodnotu nelze použít, přístroje měří "
                                               "s továrními konstantami."),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setObjectName(QStringLiteral("CalibrationFileError"));
    box->show();
  }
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
      if (panel->FontColor() != colour)
        panel->SetFont(panel->FontName(), panel->FontHeight(), panel->FontBold(), colour);
    const QString description = row.over ? QStringLiteral("přebuzeno") : QString();
    if (row.readout->accessibleDescription() != description)
      row.readout->setAccessibleDescription(description);
  }
}

void TForm1::kalibrace1Click(QObject*) { ui::OpenCalibrationDialog(*this); }

void TForm1::TrackBar2Change(QObject*) {
  Frequency = generator::LimitFrequency(TrackBar2->Position());
  if (TrackBar2->Position() != Frequency) TrackBar2->SetPosition(Frequency);
  Panel5->SetCaption(QString::fromStdString(generator::FrequencyText(Frequency)));
  Panel18->SetCaption(QString::fromStdString(generator::FrequencyLabel(Frequency)));
}
