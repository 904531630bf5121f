// The window's instrument rows. Each row of the instrument's row table (instrument/Rows.h)
// has an entry here, which says what the row is on screen: in which hue it is painted,
// with which faces and needle, what its readouts are called for a screen reader, how its
// menu reads and what each command shows. The window holds one WindowRow per entry,
// indexed by instrument::Row: the row's controls (canvas, readouts, unit box, menu), the
// state of its needle meter, and what its commands do. Ranging, drawing, the readouts,
// the commands, the refresh pass, its rest check and start-up all go through these rows.
// Where a row's controls lie is the layout's (ui/Layout.cpp).
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "instrument/Reading.h"
#include "instrument/SoundStatus.h"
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

// The most digital readouts a row has (the source: amplitude twice and the frequency).
inline constexpr std::size_t kMaxReadouts = 3;
inline constexpr std::size_t kMaxCommands = 4;

// What a menu command shows in its row.
enum class Shows { Needle, Readouts, Nothing };

// One entry of a row's drop-down menu.
struct MenuCommand {
  QString caption;  // with its leading and trailing spaces
  bool defaultAtLoad;
  bool marksDefault;  // choosing it marks it as the menu's default entry
  Shows shows;
  std::array<bool, kMaxReadouts> readouts;  // Shows::Readouts: which of the row's readouts
};

// How the row's needle meter comes back when its command is chosen.
enum class NeedleReturn {
  Ranged,       // ranged again at once from the value it has
  FromZero,     // on a freshly painted case, from zero
  On300mVFace,  // on the 300 mV face, at the needle's last place, until the next pass
};

struct MeterRow {
  instrument::Row id;

  // Painting: the row's colour, its faces and needle.
  meters::Hue hue;
  const meters::FaceDesign& (*face)(meters::Range);  // called only with the ranges of `ranges`
  meters::NeedleRow needle;
  std::span<const meters::RangeRow> ranges;
  std::optional<meters::Range> faceAtStart;  // the face painted at start-up, before any ranging
  bool unitFollowsRange;                     // ranging rewrites the unit letters ("mV" / "V")
  NeedleReturn needleReturn;
  // The generator's controls (sliders, the amplitude note) are shown with the row's
  // instruments, and the footer strip takes its place while it shows nothing.
  bool generatorControls;

  // The instrument a screen reader names for each readout (the needle picture: the first).
  std::array<const char*, kMaxReadouts> spoken;

  // The menu: its title, where it stands on the menu bar after the instructions, its commands.
  QString title;
  int menuBarPlace;
  std::vector<MenuCommand> commands;
};

// The entries, one per row, in the order of instrument::Row.
std::span<const MeterRow> MeterRows();

// What a needle row says on its case while it lacks data: what is missing, and why.
struct Missing {
  QString what, reason;
  bool operator==(const Missing&) const = default;
};

// The window's part of one row: the controls the layout and the menu made for it and the
// state of its needle meter. The window's names of these (Image1, Panel3, YellowValue,
// BlueNeedleX, ...) are references into them.
struct WindowRow {
  const MeterRow* entry = nullptr;

  vcl::TImage* canvas = nullptr;
  vcl::TImage* rim = nullptr;  // a strip painted with the case, or nullptr
  // [0] shows the row's value in digits; the rest are the other readouts its commands
  // can show; nullptr after the last.
  std::array<vcl::TPanel*, kMaxReadouts> readouts{};
  vcl::TPanel* unitBox = nullptr;      // beside the needle meter
  vcl::TPanel* unitLetters = nullptr;  // the unit in it
  vcl::TMenuItem* title = nullptr;
  std::array<vcl::TMenuItem*, kMaxCommands> items{};

  // Ranging state.
  double value = 0;  // millivolts on the needle meter
  meters::Range face = meters::Range::None;
  std::int32_t needleX = 0, needleDrawnX = 0;
  bool analogOff = false;  // the needle meter is not shown
  // While the row lacks its data (an input row: the input delivers nothing; the source:
  // the output does not run), its needle meter shows this instead of a face and needle.
  std::optional<Missing> missing;
  std::optional<Missing> missingShown;  // what its canvas shows now
  QColor textColour;                    // the readout's letters while in range (input rows)
};

// Shown in a row's digital readout while its input delivers nothing (the reading's text).
inline const QString kNoReading = QString::fromUtf8(instrument::kNoReading);

// What a row does, on the window that holds it.
void PaintCase(TForm1& form, WindowRow& row);
void PaintFace(WindowRow& row, meters::Range range);
void PaintNeedle(WindowRow& row);
// Takes the row's value from the reading, and an input row's readout text.
void Measure(WindowRow& row, const instrument::Reading& reading);
// Whether the row lacks its data, from the reading and the sound's state.
void Lacks(WindowRow& row, const instrument::Reading& reading, const instrument::SoundFacts& facts);
void Update(WindowRow& row);
// Start-up: the row's case (and first face) painted, its state at rest.
void Start(TForm1& form, WindowRow& row);
// The row's menu command `index`.
void Choose(TForm1& form, WindowRow& row, std::size_t index);

// What a refresh pass writes in a row: the loop may rest after a pass that left all of
// it, in every row, as it was.
struct PassState {
  double value;
  meters::Range face;
  std::int32_t needleX, needleDrawnX;
  QString readout, unitLetters;
  std::optional<Missing> missing;
  bool operator==(const PassState&) const = default;
};
PassState StateOf(const WindowRow& row);

}  // namespace ui
