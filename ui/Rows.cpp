#include "ui/Rows.h"

#include <cstdlib>

#include "meters/Case.h"
#include "meters/NoData.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/Spaces.h"

using meters::Range;

namespace ui {

namespace {

constexpr std::array<bool, kMaxReadouts> kNone{}, kFirst{true}, kSecondAndThird{false, true, true};

// One entry per line, so that the tables read as tables.
// clang-format off
std::vector<MeterRow> MakeRows() {
  return {
      {instrument::Row::Yellow, meters::Hue::Yellow, &meters::YellowFace, meters::kYellowNeedle, meters::kYellowRanges,
       std::nullopt, true, NeedleReturn::Ranged, false,
       {"žlutý voltmetr"},
       "volba   &VOLTMETRU ( levý kanál-žlutý )" + Spaces(14), 1,
       {{"ručkový střídavý voltmetr", true, true, Shows::Needle, kNone},
        {"digitální střídavý voltmetr", false, true, Shows::Readouts, kFirst},
        {"NEZOBRAZIT VOLTMETR", false, true, Shows::Nothing, kNone}}},
      {instrument::Row::Blue, meters::Hue::Cyan, &meters::BlueFace, meters::kBlueNeedle, meters::kVoltRanges,
       std::nullopt, false, NeedleReturn::FromZero, false,
       {"modrý voltmetr"},
       "volba   &VOLTMETRU ( pravý kanál-modrý )" + Spaces(10), 0,
       {{"ručkový střídavý voltmetr ", true, true, Shows::Needle, kNone},
        {"digitální střídavý voltmetr ", false, true, Shows::Readouts, kFirst},
        {"NEZOBRAZIT VOLTMETR", false, false, Shows::Nothing, kNone}}},
      {instrument::Row::Source, meters::Hue::Grey, &meters::SourceFace, meters::kSourceNeedle, meters::kVoltRanges,
       Range::mV300, false, NeedleReturn::On300mVFace, true,
       {"voltmetr zdroje", "voltmetr zdroje", "měřič frekvence"},
       Spaces(45) + "volba   &ZDROJE ", 2,
       {{"ručkový voltmetr střídavého zdroje ", false, true, Shows::Needle, kNone},
        {"digitální voltmetr střídavého zdroje ", false, true, Shows::Readouts, kFirst},
        {"digitální voltmetr střídavého zdroje  a digitální měřič frekvence ", false, true, Shows::Readouts,
         kSecondAndThird},
        {"NEZOBRAZIT VOLTMETR ZDROJE", false, false, Shows::Nothing, kNone}}},
  };
}
// clang-format on

// Carries an update's painting requests to the row's canvas and unit letters.
class RowPainter : public meters::MeterPainter {
 public:
  explicit RowPainter(WindowRow& row) : row_(row) {}
  void PaintFace(Range range) override { ui::PaintFace(row_, range); }
  void DrawNeedle() override { PaintNeedle(row_); }
  void ShowUnit(const char* text) override {
    if (row_.entry->unitFollowsRange) row_.unitLetters->SetCaption(QString::fromLatin1(text));
  }

 private:
  WindowRow& row_;
};

void ShowReadouts(WindowRow& row, const std::array<bool, kMaxReadouts>& shown) {
  for (std::size_t i = 0; i < kMaxReadouts; ++i)
    if (row.readouts[i]) row.readouts[i]->SetVisible(shown[i]);
}

// Ranging and painting of the needle meter from the row's value.
void Swing(WindowRow& row) {
  RowPainter painter(row);
  meters::UpdateMeter(row.entry->ranges, row.value, row.analogOff, {row.face, row.needleX, row.needleDrawnX},
                      painter);
}

void ShowGeneratorControls(TForm1& form) {
  form.TrackBar1->SetVisible(true);
  form.Edit2->SetVisible(true);
  form.TrackBar2->SetVisible(true);
}

}  // namespace

std::span<const MeterRow> MeterRows() {
  static const std::vector<MeterRow> rows = [] {
    std::vector<MeterRow> made = MakeRows();
    if (made.size() != instrument::kRowCount) std::abort();  // one entry per row
    for (std::size_t i = 0; i < made.size(); ++i)
      if (static_cast<std::size_t>(made[i].id) != i || made[i].commands.size() > kMaxCommands)
        std::abort();  // the table is in Row order, each menu within a WindowRow's items
    return made;
  }();
  return rows;
}

void PaintCase(TForm1& form, WindowRow& row) {
  form.Refresh();
  meters::DrawRowCase(row.canvas->Canvas(), row.entry->hue);
  if (row.rim) meters::DrawRim(row.rim->Canvas());
  row.missingShown.reset();
}

void PaintFace(WindowRow& row, Range range) {
  meters::DrawFace(row.canvas->Canvas(), row.entry->hue, row.entry->face(range));
}

void PaintNeedle(WindowRow& row) {
  meters::DrawNeedle(row.canvas->Canvas(), row.entry->needle, row.needleX, row.needleDrawnX);
}

// While the input delivers nothing, the reading has no value for an input row (and its
// needle meter shows none), so that an old value is never taken for a current one. The source's
// readouts follow the generator's setting (TForm1::ShowSourceReadouts), not the pass.
void Measure(WindowRow& row, const instrument::Reading& reading) {
  const instrument::RowReading& r = reading.rows[row.entry->id];
  row.value = r.meterMv;
  if (instrument::Entry(row.entry->id).channel) row.readouts[0]->SetCaption(QString::fromStdString(r.text));
}

// An input row lacks data while the input delivers nothing. The source's needle shows the
// generator's setting, which needs no input, but only while the output runs: otherwise
// nothing plays that voltage.
void Lacks(WindowRow& row, const instrument::Reading& reading, const instrument::SoundFacts& facts) {
  const bool input = instrument::Entry(row.entry->id).channel != nullptr;
  if (input ? reading.live : facts.outputRunning)
    row.missing.reset();
  else if (input)
    row.missing = Missing{QStringLiteral("žádná data"), instrument::InputReason(facts)};
  else
    row.missing = Missing{QStringLiteral("zdroj nehraje"), instrument::OutputReason(facts)};
}

void Update(WindowRow& row) {
  if (!row.analogOff && row.missing) {
    // No face and no needle, so that nothing on the case reads as a value; the needle's
    // state is that of a fresh case, from which the data's first pass ranges it.
    if (row.missingShown != row.missing) {
      meters::DrawNoData(row.canvas->Canvas(), row.entry->hue, row.missing->what.toStdString(),
                         row.missing->reason.toStdString());
      if (row.rim) meters::DrawRim(row.rim->Canvas());
      row.missingShown = row.missing;
    }
    row.face = Range::None;
    row.needleX = row.needleDrawnX = 0;
    // The unit letters stay those of the rest range, as beside a needle at rest.
    if (const char* unit = meters::FindRange(row.entry->ranges, 0).unit) RowPainter(row).ShowUnit(unit);
    row.canvas->SetReading(kNoReading);
    return;
  }
  if (!row.analogOff && row.missingShown) {
    // The data is back: the row comes back as from start-up, its needle at rest on its
    // face, and swings from there to the reading, as after any start.
    const double value = row.value;
    meters::DrawRowCase(row.canvas->Canvas(), row.entry->hue);
    if (row.rim) meters::DrawRim(row.rim->Canvas());
    if (row.entry->faceAtStart) PaintFace(row, *row.entry->faceAtStart);
    row.missingShown.reset();
    row.face = Range::None;
    row.needleX = row.needleDrawnX = 0;
    row.value = 0;
    Swing(row);
    row.value = value;
  }
  Swing(row);
  // A screen reader reads the needle as the row's readout text; a row that shows no
  // needle reads nothing.
  row.canvas->SetReading(row.analogOff ? QString() : row.readouts[0]->Caption());
}

void Start(TForm1& form, WindowRow& row) {
  PaintCase(form, row);
  if (row.entry->faceAtStart) PaintFace(row, *row.entry->faceAtStart);
  row.analogOff = false;
  row.value = 0;
  row.face = Range::None;
  row.needleX = row.needleDrawnX = 0;
}

void Choose(TForm1& form, WindowRow& row, std::size_t index) {
  const MeterRow& entry = *row.entry;
  const MenuCommand& command = entry.commands[index];
  if (command.marksDefault) row.items[index]->SetDefault(true);
  switch (command.shows) {
    case Shows::Needle:
      if (entry.generatorControls) form.Image5->SetVisible(false);
      ShowReadouts(row, kNone);
      if (entry.generatorControls) ShowGeneratorControls(form);
      // The erase only looks around the recorded position, which the reset sets to 0: a
      // needle shown from zero gets a fresh case, so that the old one cannot stay beside it.
      if (entry.needleReturn == NeedleReturn::FromZero) {
        PaintCase(form, row);
        row.value = 0;
      }
      row.face = Range::None;
      row.needleDrawnX = 0;
      if (entry.needleReturn != NeedleReturn::On300mVFace) row.needleX = 0;
      row.analogOff = false;
      if (entry.needleReturn == NeedleReturn::On300mVFace && !row.missing) {
        PaintFace(row, Range::mV300);
        PaintNeedle(row);
      } else {
        Update(row);
      }
      break;
    case Shows::Readouts:
      if (entry.generatorControls) form.Image5->SetVisible(false);
      row.analogOff = true;
      PaintCase(form, row);
      if (entry.generatorControls) ShowGeneratorControls(form);
      ShowReadouts(row, command.readouts);
      break;
    case Shows::Nothing:
      ShowReadouts(row, kNone);
      if (entry.generatorControls) form.Image5->SetVisible(true);
      PaintCase(form, row);
      row.analogOff = true;
      break;
  }
}

PassState StateOf(const WindowRow& row) {
  return {row.value,
          row.face,
          row.needleX,
          row.needleDrawnX,
          row.readouts[0]->Caption(),
          row.unitLetters ? row.unitLetters->Caption() : QString(),
          row.missing};
}

}  // namespace ui
