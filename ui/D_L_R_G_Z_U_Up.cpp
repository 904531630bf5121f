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
  for (std::size_t i = 0; i < instrument::kRowCount; ++i) Rows.values[i].entry = &ui::MeterRows()[i];
  SetCaption(kCaption);
  CreateMenu();
  CreateControls();
  ConnectEvents();
  for (ui::WindowRow& row : Rows.values)
    if (instrument::Entry(row.entry->id).channel) row.textColour = row.readouts[0]->FontColor();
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
  connect(Engine.get(), &instrument::Instrument::CalibrationFileDamaged, this,
          &TForm1::TellDamagedCalibration);
  connect(Engine.get(), &instrument::Instrument::LogFailed, this, &TForm1::TellLogFailed);
  connect(Engine.get(), &instrument::Instrument::LogResumed, this, &TForm1::TellLogResumed);
  // A stream opens in the background: the caption follows as soon as it runs (queued: a
  // stream that runs at once within start-up is told of once start-up is done).
  for (audioio::TAudioIO* stream :
       {static_cast<audioio::TAudioIO*>(AudioIn1), static_cast<audioio::TAudioIO*>(AudioOut1)})
    connect(stream, &audioio::TAudioIO::StreamStarted, this, &TForm1::ShowSoundState, Qt::QueuedConnection);
  TrackBar1->OnChange = std::bind_front(&TForm1::TrackBar1Change, this);
  TrackBar2->OnChange = std::bind_front(&TForm1::TrackBar2Change, this);
  for (ui::WindowRow& row : Rows.values)
    for (std::size_t i = 0; i < row.entry->commands.size(); ++i)
      row.items[i]->OnClick = [this, &row, i](QObject*) { ui::Choose(*this, row, i); };
  mixnpult1->OnClick = std::bind_front(&TForm1::mixnpult1Click, this);
  if (vcl::Application) vcl::Application->OnIdle = std::bind_front(&TForm1::MyIdleEvent, this);
}

void TForm1::ShowSoundState() {
  const instrument::SoundFacts facts = Engine->Facts();
  SoundNow = facts;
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
  for (ui::WindowRow& row : Rows.values) ui::Start(*this, row);
  Edit2->SetVisible(true);
  DrawFooterStrip();
  Frequency = 50;
  TrackBar1->SetPosition(3000);  // runs TrackBar1Change, which starts the output
  Amplitude = TrackBar1->Position();
  AudioIn1->Start();
  // The slider's change has started the output; this start is refused while it runs or
  // opens, and tries once more where the first one failed at once.
  AudioOut1->Start();
  Engine->ReloadCalibration();
  ShowSoundState();
  SoundWatched = true;
}

namespace {

// Everything a refresh pass writes: the reading it showed and, in every row, its value,
// ranging state and the captions the pass sets. A pass paints a face or a needle only when
// it also changes the face or needle state, so the canvases need no place here.
struct PassOutput {
  instrument::Reading shown;
  instrument::RowValues<ui::PassState> rows;
  bool operator==(const PassOutput&) const = default;
};

PassOutput OutputOf(const TForm1& f) {
  PassOutput out{f.Shown, {}};
  for (const ui::WindowRow& row : f.Rows.values) out.rows[row.entry->id] = ui::StateOf(row);
  return out;
}

}  // namespace

void TForm1::MyIdleEvent(QObject*, bool& Done) {
  const PassOutput before = OutputOf(*this);
  Shown = Engine->Current();
  for (ui::WindowRow& row : Rows.values) ui::Measure(row, Shown);
  for (ui::WindowRow& row : Rows.values) ui::Lacks(row, Shown, SoundNow);
  for (ui::WindowRow& row : Rows.values) ui::Update(row);
  ShowOverRange();
  // The loop may wait for the next message only after a pass that left everything it
  // writes as it was. A pass reads nothing but the engine's reading and the window's
  // state, so such a pass would be repeated identically until a message (a capture
  // buffer, an output request, a slider, a menu command, a paint) changes that state:
  // waiting skips only those repeats instead of spinning a core on them. The pass after
  // any message still runs before the next message, and a pass that changed something is
  // followed by one more, which confirms it.
  Done = OutputOf(*this) == before;
}

// Measurement and ranging: the named steps of the pass, each one row's.

void TForm1::MeasureYellowChannel() { ui::Measure(Yellow(), Shown); }
void TForm1::MeasureBlueChannel() { ui::Measure(Blue(), Shown); }
void TForm1::UpdateYellowMeter() { ui::Update(Yellow()); }
void TForm1::UpdateBlueMeter() { ui::Update(Blue()); }
void TForm1::UpdateSourceMeter() {
  ui::Measure(Source(), Shown);
  ui::Update(Source());
}

// Cases, faces and needles, each one row's, under the window's names.

void TForm1::DrawYellowCase() { ui::PaintCase(*this, Yellow()); }
void TForm1::DrawBlueCase() { ui::PaintCase(*this, Blue()); }
void TForm1::DrawSourceCase() { ui::PaintCase(*this, Source()); }
void TForm1::DrawFooterStrip() { meters::DrawFooter(Image5->Canvas()); }

void TForm1::DrawSourceScale300mV() { ui::PaintFace(Source(), Range::mV300); }
void TForm1::DrawSourceNeedle() { ui::PaintNeedle(Source()); }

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
  for (const ui::WindowRow& row : Rows.values) {
    if (!instrument::Entry(row.entry->id).channel) continue;  // the generator is never over range
    const bool over = Shown.rows[row.entry->id].overRange;    // never while the input delivers nothing
    const QColor colour = over ? kOverRange : row.textColour;
    for (vcl::TPanel* panel : {row.readouts[0], row.unitLetters})
      if (panel->FontColor() != colour)
        panel->SetFont(panel->FontName(), panel->FontHeight(), panel->FontBold(), colour);
    vcl::TPanel* readout = row.readouts[0];
    const QString description = over ? QStringLiteral("přebuzeno") : QString();
    if (readout->accessibleDescription() != description) readout->setAccessibleDescription(description);
  }
}

void TForm1::ShowGeneratorSetting() {
  ShowSourceReadouts();
  ShowFrequency(Engine->Frequency());
}

void TForm1::ShowFrequency(int frequency) {
  Panel5->SetCaption(QString::fromStdString(generator::FrequencyText(frequency)));
}

void TForm1::TrackBar2Change(QObject*) {
  Frequency = generator::LimitFrequency(TrackBar2->Position());
  if (TrackBar2->Position() != Frequency) TrackBar2->SetPosition(Frequency);
  Engine->SetGenerator(Amplitude, Frequency);
  ShowFrequency(Frequency);
  Panel18->SetCaption(QString::fromStdString(generator::FrequencyLabel(Frequency)));
}
