#include "ui/D_L_R_G_Z_U_Up.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <cstdio>
#include <functional>

#include "common/Messages.h"
#include "generator/Sine.h"
#include "meters/Case.h"
#include "ui/CalibrationDialog.h"
#include "ui/TalkingMeterDialog.h"
#include "ui/ToolWindows.h"
#include "ui/Rows.h"
#include "vcl/TApplication.h"

TForm1* Form1 = nullptr;

using instrument::Row;
using meters::Range;

namespace {
const QString kCaption =
    QStringLiteral("přístroje ke zvukové kartě KAVOLT ( SAMOTNÁ ) vstup LineIn ( do 1 V )   TORVIK");
// Said in the caption while factors stored for the devices in use apply.
const QString kCalibrated = QStringLiteral("   kalibrováno");
// A row's letters while the card clips its input: red, as a multimeter's overload.
const QColor kOverRange(255, 0, 0);
}  // namespace

TForm1::TForm1()
    : Engine(std::make_unique<instrument::Instrument>()),
      AudioIn1(&Engine->In()),
      AudioOut1(&Engine->Out()),
      SampleStore(Engine->Store()) {
  SetCaption(kCaption);
  CreateMenu();
  CreateControls();
  ConnectEvents();
  for (const ui::MeterRow& row : ui::MeterRows())
    if (row.overRangeLetters.size()) TextColours[row.id] = (this->*row.readout)->FontColor();
  SetClientSize(792, 539);
  FormCreate(this);
}

TForm1::~TForm1() {
  if (vcl::Application) vcl::Application->OnIdle = nullptr;
  Engine.reset();
}

// The idle handler is wired with the rest before start-up; the loop raises it only once
// the window is built and the loop runs.
void TForm1::ConnectEvents() {
  connect(Engine.get(), &instrument::Instrument::Watched, this, [this] {
    if (SoundWatched) ShowSoundState();
  });
  connect(Engine.get(), &instrument::Instrument::CalibrationChanged, this, &TForm1::ShowCalibration);
  connect(Engine.get(), &instrument::Instrument::CalibrationFileDamaged, this, &TForm1::TellDamagedCalibration);
  connect(Engine.get(), &instrument::Instrument::LogFailed, this, &TForm1::TellLogFailed);
  connect(Engine.get(), &instrument::Instrument::LogResumed, this, &TForm1::TellLogResumed);
  // A stream opens in the background: the caption follows as soon as it runs (queued: a
  // stream that runs at once within start-up is told of once start-up is done).
  for (audioio::TAudioIO* stream :
       {static_cast<audioio::TAudioIO*>(AudioIn1), static_cast<audioio::TAudioIO*>(AudioOut1)})
    connect(stream, &audioio::TAudioIO::StreamStarted, this, &TForm1::ShowSoundState, Qt::QueuedConnection);
  TrackBar1->OnChange = std::bind_front(&TForm1::TrackBar1Change, this);
  TrackBar2->OnChange = std::bind_front(&TForm1::TrackBar2Change, this);
  for (const ui::MeterRow& row : ui::MeterRows()) {
    if (row.menu.click) (this->*row.menu.title)->OnClick = std::bind_front(row.menu.click, this);
    for (const ui::MenuCommand& item : row.menu.items)
      (this->*item.field)->OnClick = std::bind_front(item.click, this);
  }
  kalibrace1->OnClick = std::bind_front(&TForm1::kalibrace1Click, this);
  frekvenncharakteristika1->OnClick = std::bind_front(&TForm1::frekvenncharakteristika1Click, this);
  prbhmen1->OnClick = std::bind_front(&TForm1::prbhmen1Click, this);
  hlasovvstup1->OnClick = std::bind_front(&TForm1::hlasovvstup1Click, this);
  if (vcl::Application) vcl::Application->OnIdle = std::bind_front(&TForm1::MyIdleEvent, this);
}

void TForm1::ShowSoundState() {
  const instrument::SoundFacts facts = Engine->Facts();
  const QString problem = instrument::SoundProblem(facts);
  const QString caption = instrument::AnyFactor(Engine->FactorsInUse()) ? kCaption + kCalibrated : kCaption;
  SetCaption(problem.isEmpty() ? caption : caption + QStringLiteral("   ⚠ ") + problem);
  // Standard error hears once of each new failure to open a device, not of waits, in
  // the locale's language.
  const QString line =
      instrument::WorthLogging(facts) ? instrument::SoundProblem(facts, kavolt::CzechLocale()) : QString();
  if (line != LoggedSoundProblem && !line.isEmpty())
    std::fprintf(stderr, "kavolt: %s\n", line.toUtf8().constData());
  LoggedSoundProblem = line;
}

// Closing the window stops both streams and releases the sound devices.
void TForm1::closeEvent(QCloseEvent* event) {
  if (vcl::Application) vcl::Application->OnIdle = nullptr;
  SoundWatched = false;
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
  AudioIn1->Start();
  if (!AudioOut1->Start()) AudioOut1->Start();
  Engine->ReloadCalibration();
  ShowSoundState();
  SoundWatched = true;
}

namespace {

// Everything a refresh pass writes: the reading it showed, the three values, the ranging
// state of the three meters and the captions the pass sets. A pass paints a face or a
// needle only when it also changes the face or needle state, so the canvases need no
// place here.
struct PassOutput {
  instrument::Reading shown;
  double blueValue, yellowValue, sourceValue;
  Range blueFace, yellowFace, sourceFace;
  std::int32_t needles[6];
  QString panel2, panel3, panel11;
  bool operator==(const PassOutput&) const = default;
};

PassOutput OutputOf(const TForm1& f) {
  return {f.Shown,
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
          f.Panel11->Caption()};
}

}  // namespace

void TForm1::MyIdleEvent(QObject*, bool& Done) {
  const PassOutput before = OutputOf(*this);
  Shown = Engine->Current();
  MeasureBlueChannel();
  MeasureYellowChannel();
  UpdateBlueMeter();
  UpdateYellowMeter();
  UpdateSourceMeter();
  ShowOverRange();
  // The loop may wait for the next message only after a pass that left everything it
  // writes as it was. A pass reads nothing but the engine's reading and the window's
  // state, so such a pass would be repeated identically until a message (a capture
  // buffer, an output request, a slider, a menu command, a paint) changes that state:
  // waiting skips only those repeats instead of spinning a core on them. The pass after any message still runs before the next
  // message, and a pass that changed something is followed by one more, which confirms it.
  Done = OutputOf(*this) == before;
}

// Measurement.

void TForm1::MeasureYellowChannel() { ui::Measure(*this, ui::YellowRow(), Shown); }
void TForm1::MeasureBlueChannel() { ui::Measure(*this, ui::BlueRow(), Shown); }

// Ranging.

void TForm1::UpdateYellowMeter() { ui::Update(*this, ui::YellowRow()); }
void TForm1::UpdateBlueMeter() { ui::Update(*this, ui::BlueRow()); }
void TForm1::UpdateSourceMeter() {
  SourceValue = Shown.rows[Row::Source].meterMv;
  ui::Update(*this, ui::SourceRow());
}

// Cases, faces and needles: the named operations that start-up and the commands call.

void TForm1::DrawYellowCase() { ui::PaintCase(*this, ui::YellowRow()); }
void TForm1::DrawBlueCase() { ui::PaintCase(*this, ui::BlueRow()); }
void TForm1::DrawSourceCase() { ui::PaintCase(*this, ui::SourceRow()); }
void TForm1::DrawFooterStrip() { meters::DrawFooter(Image5->Canvas()); }

void TForm1::DrawSourceScale300mV() { ui::PaintFace(*this, ui::SourceRow(), Range::mV300); }
void TForm1::DrawSourceNeedle() { ui::PaintNeedle(*this, ui::SourceRow()); }

// Generator.

void TForm1::TrackBar1Change(QObject*) {
  Amplitude = TrackBar1->Position();
  Engine->SetGenerator(Amplitude, Frequency);
  ShowSourceReadouts();
  AudioOut1->Start();
}

void TForm1::ShowSourceReadouts() {
  const QString text = QString::fromStdString(Engine->Current().rows[Row::Source].text);
  Panel10->SetCaption(text);
  Panel6->SetCaption(text);
}

// Calibration.

// During start-up the caption waits until both devices have been started.
void TForm1::ShowCalibration() {
  ShowSourceReadouts();
  if (SoundWatched) ShowSoundState();
}

// A damaged settings file is told once (standard error names each value), in a note that
// does not stop the instruments.
void TForm1::TellDamagedCalibration() {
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

// The measurement log (kavolt --log FILE) that cannot be written is told beside the window,
// and so is the count of lines missing once it is written again: one box at a time, a
// later change replaces the text of a box still open.
void TForm1::TellLog(const QString& text) {
  auto* box = findChild<QMessageBox*>(QStringLiteral("MeasureLogError"));
  if (!box) {
    box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KAVOLT"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setObjectName(QStringLiteral("MeasureLogError"));
  }
  box->setText(text);
  box->show();
}

void TForm1::TellLogFailed(const QString& error) {
  TellLog(QStringLiteral(
              "Záznam měření nelze zapsat: %1\nPřístroje měří dál bez záznamu, dokud ho nepůjde zapsat.")
              .arg(error));
}

void TForm1::TellLogResumed(long long missing) {
  TellLog(QStringLiteral("Záznam měření se opět zapisuje.\nChybějících řádků: %1").arg(missing));
}

// The readout of a row whose newest buffer clipped turns red, and so do the unit letters
// beside its needle meter: the reading stays in view (it tells how far the signal is
// above range) but cannot pass for a true one. Screen readers find the same as the
// readout's description (the needle picture's description is its reading).
void TForm1::ShowOverRange() {
  for (const ui::MeterRow& row : ui::MeterRows()) {
    if (row.overRangeLetters.empty()) continue;
    const bool over = Shown.rows[row.id].overRange;  // never while the input delivers nothing
    const QColor colour = over ? kOverRange : TextColours[row.id];
    for (vcl::TPanel* TForm1::*field : row.overRangeLetters) {
      vcl::TPanel* panel = this->*field;
      if (panel->FontColor() != colour)
        panel->SetFont(panel->FontName(), panel->FontHeight(), panel->FontBold(), colour);
    }
    vcl::TPanel* readout = this->*row.readout;
    const QString description = over ? QStringLiteral("přebuzeno") : QString();
    if (readout->accessibleDescription() != description) readout->setAccessibleDescription(description);
  }
}

void TForm1::kalibrace1Click(QObject*) { ui::OpenCalibrationDialog(this, *Engine); }
void TForm1::frekvenncharakteristika1Click(QObject*) { ui::OpenSweepWindow(*this); }
void TForm1::prbhmen1Click(QObject*) { ui::OpenTrendWindow(*this); }

void TForm1::hlasovvstup1Click(QObject*) { ui::OpenTalkingMeterDialog(*this); }

void TForm1::ShowGeneratorSetting() {
  ShowSourceReadouts();
  Panel5->SetCaption(QString::fromStdString(generator::FrequencyText(Engine->Frequency())));
}

void TForm1::TrackBar2Change(QObject*) {
  Frequency = generator::LimitFrequency(TrackBar2->Position());
  if (TrackBar2->Position() != Frequency) TrackBar2->SetPosition(Frequency);
  Engine->SetGenerator(Amplitude, Frequency);
  Panel5->SetCaption(QString::fromStdString(generator::FrequencyText(Frequency)));
  Panel18->SetCaption(QString::fromStdString(generator::FrequencyLabel(Frequency)));
}
