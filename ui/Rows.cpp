/*
 * Ties the blue, yellow and source rows to the fields of the window and holds the functions that
 * paint, fill and refresh a row through that table. The entries store pointers to members of
 * TForm1, so the values, needle positions and shown faces live in the form that is passed in, not
 * here. Measure stores a reading's value and text in the form; Update then works from what is
 * stored there, handing the drawing state to the ranging code, whose painting requests come back
 * through RowPainter.
 */
#include "ui/Rows.h"

#include "meters/Case.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/Spaces.h"

using meters::Range;

namespace ui {

namespace {

// One entry per line, so that the tables read as tables.
// clang-format off
std::vector<MeterRow> MakeRows() {
  // BlueRow, YellowRow and SourceRow pick their entries by position, so moving an entry here means
  // changing them as well. The initialisers are positional too: the values must follow the field
  // order of MeterRow, and the last braces that of RowMenu and its MenuCommand items.
  return {
      {instrument::Row::Blue, &TForm1::Image3, nullptr, meters::Hue::Cyan, &meters::BlueFace, meters::kBlueNeedle,
       meters::kVoltRanges, &TForm1::BlueValue, &TForm1::BlueFace, &TForm1::BlueNeedleX,
       &TForm1::BlueNeedleDrawnX, &TForm1::BlueAnalogOff,
       &TForm1::Panel2, {&TForm1::Panel2}, &TForm1::Panel9, nullptr, {&TForm1::Panel2, &TForm1::Panel12},
       {&TForm1::volba, "volba   &VOLTMETRU ( pravý kanál-modrý )" + Spaces(10), nullptr,
        {{&TForm1::rukovstejnosmrnvoltmetr1, "ručkový střídavý voltmetr ", true,
          &TForm1::rukovstejnosmrnvoltmetr1Click},
         {&TForm1::rukovstdavvoltmetr1, "digitální střídavý voltmetr ", false,
          &TForm1::rukovstdavvoltmetr1Click},
         {&TForm1::NEZOBRAZITVOLTMETR1, "NEZOBRAZIT VOLTMETR", false, &TForm1::NEZOBRAZITVOLTMETR1Click}}}},
      {instrument::Row::Yellow, &TForm1::Image1, nullptr, meters::Hue::Yellow, &meters::YellowFace, meters::kYellowNeedle,
       meters::kYellowRanges, &TForm1::YellowValue, &TForm1::YellowFace, &TForm1::YellowNeedleX,
       &TForm1::YellowNeedleDrawnX, &TForm1::YellowAnalogOff,
       &TForm1::Panel3, {&TForm1::Panel3}, &TForm1::Panel8, &TForm1::Panel11, {&TForm1::Panel3, &TForm1::Panel11},
       {&TForm1::Volbamicchpstrojamprmetr1, "volba   &VOLTMETRU ( levý kanál-žlutý )" + Spaces(14), nullptr,
        {{&TForm1::rukovstejnosmrnamprmetr1, "ručkový střídavý voltmetr", true,
          &TForm1::rukovstejnosmrnamprmetr1Click},
         {&TForm1::digitlnstdavamprmetr50Hz1, "digitální střídavý voltmetr", false,
          &TForm1::digitlnstdavamprmetr50Hz1Click},
         {&TForm1::NEZOBRAZITAMPRMETR1, "NEZOBRAZIT VOLTMETR", false, &TForm1::NEZOBRAZITAMPRMETR1Click}}}},
      {instrument::Row::Source, &TForm1::Image2, &TForm1::Image4, meters::Hue::Grey, &meters::SourceFace, meters::kSourceNeedle,
       meters::kVoltRanges, &TForm1::SourceValue, &TForm1::SourceFace, &TForm1::SourceNeedleX,
       &TForm1::SourceNeedleDrawnX, &TForm1::SourceAnalogOff,
       &TForm1::Panel10, {&TForm1::Panel10, &TForm1::Panel6, &TForm1::Panel5}, &TForm1::Panel1, nullptr, {},
       {&TForm1::mixnpult1, Spaces(45) + "volba   &ZDROJE ", &TForm1::mixnpult1Click,
        {{&TForm1::zobrazitvoltmetrstejnosmrnhozdroje3, "ručkový voltmetr střídavého zdroje ", false,
          &TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click},
         {&TForm1::digitlnvoltmetrstejnosmrnhozdroje2, "digitální voltmetr střídavého zdroje ", false,
          &TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click},
         {&TForm1::digitlnvoltmetrstdavhozdroje50Hz1,
          "digitální voltmetr střídavého zdroje  a digitální měřič frekvence ", false,
          &TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click},
         {&TForm1::zobrazitvoltmetrstejnosmrnhozdroje4, "NEZOBRAZIT VOLTMETR ZDROJE", false,
          &TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click}}}},
  };
}
// clang-format on

// Carries an update's painting requests to the row's canvas and unit label.
class RowPainter : public meters::MeterPainter {
 public:
  // Keeps references only, so a painter must not outlive the form and row it was given; Update
  // makes one on the stack for a single pass.
  RowPainter(TForm1& form, const MeterRow& row) : form_(form), row_(row) {}
  void PaintFace(Range range) override { ui::PaintFace(form_, row_, range); }
  void DrawNeedle() override { PaintNeedle(form_, row_); }
  void ShowUnit(const char* text) override {
    // The blue and source rows have no unit label, so for them the request is dropped.
    if (row_.unitLabel) (form_.*row_.unitLabel)->SetCaption(QString::fromLatin1(text));
  }

 private:
  TForm1& form_;
  const MeterRow& row_;
};

}  // namespace

// The table is built on the first call and kept until the program ends. The vector is const and
// never grows, so spans and row references taken from it stay valid.
std::span<const MeterRow> MeterRows() {
  static const std::vector<MeterRow> rows = MakeRows();
  return rows;
}
const MeterRow& BlueRow() { return MeterRows()[0]; }
const MeterRow& YellowRow() { return MeterRows()[1]; }
const MeterRow& SourceRow() { return MeterRows()[2]; }

void PaintCase(TForm1& form, const MeterRow& row) {
  form.Refresh();
  meters::DrawRowCase((form.*row.canvas)->Canvas(), row.hue);
  // Just the source row has a rim, Image4; the other two hold nullptr here.
  if (row.rim) meters::DrawRim((form.*row.rim)->Canvas());
}

void PaintFace(TForm1& form, const MeterRow& row, Range range) {
  meters::DrawFace((form.*row.canvas)->Canvas(), row.hue, row.face(range));
}

void PaintNeedle(TForm1& form, const MeterRow& row) {
  // Passes the wanted position together with the recorded one of the needle already on the canvas,
  // so a caller that resets the record must also deal with the old needle.
  meters::DrawNeedle((form.*row.canvas)->Canvas(), row.needle, form.*row.needleX, form.*row.needleDrawnX);
}

// While the input delivers nothing, the reading has no value for the row and its needle
// rests, so that an old value is never taken for a current one.
void Measure(TForm1& form, const MeterRow& row, const instrument::Reading& reading) {
  const instrument::RowReading& r = reading.rows[row.id];
  // Nothing is drawn here. Update reads both this value and the readout's caption, so Measure has
  // to run first for the needle and the spoken text to belong to the same reading.
  form.*row.value = r.meterMv;
  (form.*row.readout)->SetCaption(QString::fromStdString(r.text));
}

void Update(TForm1& form, const MeterRow& row) {
  RowPainter painter(form, row);
  // The face shown and both needle positions are the form's own fields, which carry the drawing
  // state from one update to the next.
  meters::UpdateMeter(row.ranges, form.*row.value, form.*row.analogOff,
                      {form.*row.faceShown, form.*row.needleX, form.*row.needleDrawnX}, painter);
  // A screen reader reads the needle as the row's readout text; a row that shows no
  // needle reads nothing.
  (form.*row.canvas)->SetReading(form.*row.analogOff ? QString() : (form.*row.readout)->Caption());
}

}  // namespace ui
