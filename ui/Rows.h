// The window's three instrument rows, one entry each: which instrument row it shows
// (instrument/Rows.h: measurement, calibration, log columns), which canvas it paints, in
// which hue, with which faces and needle, which panels show its numbers and turn red over
// range, which menu switches it, and which of the window's fields keep its drawing state.
// Ranging, drawing, the readouts, the commands and start-up all read a row from here.
//
// The entries are in the order the menu bar and the refresh pass take them: blue, yellow,
// source. On screen the yellow row is at the top, the blue one in the middle.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "instrument/Reading.h"
#include "meters/Face.h"
#include "meters/Hue.h"
#include "meters/Needle.h"
#include "meters/Ranging.h"

class QObject;
class TForm1;
namespace vcl {
class TImage;
class TMenuItem;
class TPanel;
}  // namespace vcl

namespace ui {

using Command = void (TForm1::*)(QObject*);

// One entry of a drop-down menu.
struct MenuCommand {
  vcl::TMenuItem* TForm1::*field;
  QString caption;  // with its leading and trailing spaces
  bool defaultAtLoad;
  Command click;  // nullptr: none
};

// A menu title and its entries.
struct RowMenu {
  vcl::TMenuItem* TForm1::*title;
  QString caption;
  Command click;  // nullptr: none
  std::vector<MenuCommand> items;
};

struct MeterRow {
  instrument::Row id;

  // Painting: the row's canvas, its colour and its faces and needle.
  vcl::TImage* TForm1::*canvas;
  vcl::TImage* TForm1::*rim;  // a strip painted with the case, or nullptr
  meters::Hue hue;
  const meters::FaceDesign& (*face)(meters::Range);  // called only with the ranges of `ranges`
  meters::NeedleRow needle;

  // Ranging state, kept in the window's named fields.
  std::span<const meters::RangeRow> ranges;
  double TForm1::*value;  // millivolts
  meters::Range TForm1::*faceShown;
  std::int32_t TForm1::*needleX;
  std::int32_t TForm1::*needleDrawnX;
  bool TForm1::*analogOff;

  // Panels: the readout that shows the row's value in digits, every digital readout the
  // row's commands can show, the unit box beside the needle meter and the unit label in it
  // that ranging rewrites (nullptr: the unit never changes).
  vcl::TPanel* TForm1::*readout;
  std::vector<vcl::TPanel * TForm1::*> readouts;
  vcl::TPanel* TForm1::*unitBox;
  vcl::TPanel* TForm1::*unitLabel;
  // The panels whose letters turn red while the card clips the row's input (none: the
  // row cannot be over range).
  std::vector<vcl::TPanel * TForm1::*> overRangeLetters;

  RowMenu menu;
};

// Shown in a row's digital readout while its input delivers nothing (the reading's text).
inline const QString kNoReading = QString::fromUtf8(instrument::kNoReading);

// The rows in the order the menu bar and the refresh pass take them.
std::span<const MeterRow> MeterRows();
const MeterRow& BlueRow();
const MeterRow& YellowRow();
const MeterRow& SourceRow();

// What a row does, on the window that holds its state.
void PaintCase(TForm1& form, const MeterRow& row);
void PaintFace(TForm1& form, const MeterRow& row, meters::Range range);
void PaintNeedle(TForm1& form, const MeterRow& row);
// An input row takes its value and readout text from the reading.
void Measure(TForm1& form, const MeterRow& row, const instrument::Reading& reading);
void Update(TForm1& form, const MeterRow& row);

}  // namespace ui
