// The window's controls: places, sizes, looks and captions at load.
#include <QColor>
#include <QString>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "generator/Sine.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/ScreenReader.h"
#include "ui/Spaces.h"
#include "vcl/TPanel.h"

using namespace vcl;
using ui::Spaces;

namespace {

// Where each row lies: the rows stand one under the other in the order of
// instrument::Row, each `pitch` pixels below the one above it; the generator's controls
// lie below the last. Every other place of a row's controls is counted from its top.
struct RowPlace {
  instrument::Row row;
  int pitch;
  const char* canvas;
  int canvasHeight;
  const char* rim;  // a strip below the row, or nullptr
  int rimTop;
};

// clang-format off
constexpr RowPlace kRowPlaces[] = {
    {instrument::Row::Yellow, 164, "Image1", 165, nullptr, 0},
    {instrument::Row::Blue, 164, "Image3", 165, nullptr, 0},
    {instrument::Row::Source, 169, "Image2", 169, "Image4", 174},
};
// clang-format on
static_assert(std::size(kRowPlaces) == instrument::kRowCount);

int RowTop(instrument::Row row) {
  int top = 0;
  for (const RowPlace& place : kRowPlaces) {
    if (place.row == row) return top;
    top += place.pitch;
  }
  return top;
}
// The top of the generator's controls, below the rows.
int RowsBottom() { return RowTop(static_cast<instrument::Row>(instrument::kRowCount)); }

// Groups the four values SetFont takes for a panel. The speed buttons don't use it: CreatePanel
// gives them one fixed font.
struct FontLook {
  const char* face;
  int height;  // character height in pixels
  bool bold;
  TColor colour;
};

// What a panel is to its row.
enum class Part { None, UnitBox, UnitLetters, Readout0, Readout1, Readout2 };

// One panel of the window: everything that differs between panels. A panel of a row lies
// at `top` below the row's top; one in a unit box, at `top` in the box; one of the window's
// own, at `top` below the rows.
struct PanelLook {
  const char* name;
  TPanel* TForm1::*field;  // a panel that is no row's part, or nullptr
  std::optional<instrument::Row> row;
  Part part;
  const char* parent;  // nullptr: the window's client area
  // Counted from the parent's corner: Panel11 at 7, 5 inside Panel8 at 342, 10 starts at 349, 15
  // of the client area, and its width of 86 leaves 7 free on the right of the 100-wide box.
  int left, top, width, height;
  bool visible;
  QString caption;
  TAlignment alignment;
  TBevelCut outer, inner;
  int bevelWidth;
  TBorderStyle border;
  std::optional<TColor> colour;  // none: the button face colour
  FontLook font;
};

using instrument::Row;

// Panels in creation order. The unit boxes' children come with their box.
// One entry per line, so that the tables read as tables.
// clang-format off
const std::vector<PanelLook>& Panels() {
  static const std::vector<PanelLook> panels = {
      {"Panel7", &TForm1::Panel7, std::nullopt, Part::None, nullptr, -12, 59, 801, 13, true,
       Spaces(130) + "REGULACE AMPLITUDY     GENERÁTORU   HARMONICKÉHO    NAPĚTÍ    ", taLeftJustify,
       bvNone, bvNone, 1, bsNone, std::nullopt, {"Small Fonts", 8, false, clBlack}},
      {"Panel8", nullptr, Row::Yellow, Part::UnitBox, nullptr, 342, 10, 100, 69, true, "", taCenter, bvLowered,
       bvLowered, 3, bsNone, clBlack, {"Arial Narrow", 64, true, clYellow}},
      {"Panel11", nullptr, Row::Yellow, Part::UnitLetters, "Panel8", 7, 5, 86, 40, true, "mA", taCenter, bvNone,
       bvNone, 1, bsNone, clBlack, {"Arial Black", 47, true, clYellow}},
      {"Panel15", &TForm1::Panel15, Row::Yellow, Part::None, "Panel8", 9, 48, 83, 14, true, "střídavý voltmetr",
       taCenter, bvNone, bvRaised, 1, bsNone, std::nullopt, {"Arial Narrow", 11, false, clBlack}},
      {"Panel9", nullptr, Row::Blue, Part::UnitBox, nullptr, 342, 10, 100, 69, true, "", taCenter, bvLowered,
       bvLowered, 3, bsNone, clBlack, {"Arial Black", 61, true, clAqua}},
      {"Panel12", nullptr, Row::Blue, Part::UnitLetters, "Panel9", 7, 5, 86, 43, true, "V", taCenter, bvNone,
       bvNone, 1, bsNone, clBlack, {"Arial Black", 48, true, clAqua}},
      {"Panel16", &TForm1::Panel16, Row::Blue, Part::None, "Panel9", 9, 48, 83, 14, true, "střídavý voltmetr",
       taCenter, bvNone, bvRaised, 1, bsNone, std::nullopt, {"Arial Narrow", 11, false, clBlack}},
      {"Panel1", nullptr, Row::Source, Part::UnitBox, nullptr, 348, 10, 100, 69, true, "", taCenter, bvLowered,
       bvLowered, 3, bsNone, clBlack, {"Arial Black", 48, true, clRed}},
      {"Panel13", nullptr, Row::Source, Part::UnitLetters, "Panel1", 7, 5, 86, 43, true, "V", taCenter, bvNone,
       bvNone, 1, bsNone, clBlack, {"Arial Black", 47, true, clRed}},
      {"Panel17", &TForm1::Panel17, Row::Source, Part::None, "Panel1", 9, 48, 83, 14, true, "střídavý zdroj",
       taCenter, bvNone, bvRaised, 1, bsNone, std::nullopt, {"Arial Narrow", 11, false, clBlack}},
      {"Panel2", nullptr, Row::Blue, Part::Readout0, nullptr, 176, 9, 449, 120, false, "3.28 V", taCenter,
       bvLowered, bvLowered, 4, bsSingle, clBlack, {"Arial Black", 87, true, clAqua}},
      {"Panel3", nullptr, Row::Yellow, Part::Readout0, nullptr, 176, 9, 449, 120, false, "123 mA", taCenter,
       bvLowered, bvLowered, 4, bsSingle, clBlack, {"Arial Black", 80, true, clYellow}},
      {"Panel6", nullptr, Row::Source, Part::Readout1, nullptr, 0, 9, 398, 128, false, " 0.00 V", taCenter,
       bvLowered, bvLowered, 4, bsSingle, clBlack, {"Arial Black", 87, true, clLime}},
      {"Panel5", nullptr, Row::Source, Part::Readout2, nullptr, 398, 9, 398, 128, false, " 50 Hz", taCenter,
       bvLowered, bvLowered, 4, bsSingle, clBlack, {"Arial Black", 87, true, clLime}},
      {"Panel10", nullptr, Row::Source, Part::Readout0, nullptr, 176, 9, 449, 120, false, " 0.00 V", taCenter,
       bvLowered, bvLowered, 4, bsSingle, clBlack, {"Arial Black", 87, true, clLime}},
  };
  return panels;
}

// Panels created after the frequency slider.
const std::vector<PanelLook>& LatePanels() {
  static const std::vector<PanelLook> panels = {
      {"Panel14", &TForm1::Panel14, std::nullopt, Part::None, nullptr, 0, 9, 65, 35, true, "amplituda", taCenter, bvLowered, bvRaised, 1,
       bsNone, std::nullopt, {"MS Sans Serif", 11, true, clWindowText}},
      {"Panel18", &TForm1::Panel18, std::nullopt, Part::None, nullptr, 368, 9, 121, 35, true, "frekvence [ 50Hz]" + Spaces(17),
       taLeftJustify, bvLowered, bvRaised, 1, bsNone, std::nullopt, {"MS Sans Serif", 11, true, clWindowText}},
  };
  return panels;
}

// The speed buttons, created first in their boxes.
struct ButtonLook {
  const char* name;
  TSpeedButton* TForm1::*field;
  const char* box;
  QString caption;
  bool visible;
};

const std::vector<ButtonLook>& Buttons() {
  static const std::vector<ButtonLook> buttons = {
      {"SpeedButton1", &TForm1::SpeedButton1, "Panel8", "st ampérmetr", false},
      {"SpeedButton2", &TForm1::SpeedButton2, "Panel9", "st.  voltmetr", true},
      {"SpeedButton3", &TForm1::SpeedButton3, "Panel1", "st. zdroj ", true},
  };
  return buttons;
}
// clang-format on

void CreatePanel(TForm1& form, const PanelLook& look) {
  QWidget* parent =
      look.parent ? static_cast<QWidget*>(form.Client()->findChild<TPanel*>(look.parent)) : form.Client();
  const int top = look.top + (look.parent ? 0 : look.row ? RowTop(*look.row) : RowsBottom());
  auto* panel = new TPanel(parent, look.left, top, look.width, look.height);
  panel->setObjectName(look.name);
  panel->SetCaption(look.caption);
  panel->SetAlignment(look.alignment);
  panel->SetBevels(look.outer, look.inner, look.bevelWidth);
  panel->SetBorderStyle(look.border);
  panel->SetColor(look.colour ? QColorOf(*look.colour) : BtnFace());
  panel->SetFont(look.font.face, look.font.height, look.font.bold, QColorOf(look.font.colour));
  panel->SetVisible(look.visible);
  if (look.field) form.*look.field = panel;
  if (look.row) {
    ui::WindowRow& row = form.Rows[*look.row];
    switch (look.part) {
      case Part::None:
        break;
      case Part::UnitBox:
        row.unitBox = panel;
        break;
      case Part::UnitLetters:
        row.unitLetters = panel;
        break;
      case Part::Readout0:
      case Part::Readout1:
      case Part::Readout2:
        row.readouts[static_cast<std::size_t>(look.part) - static_cast<std::size_t>(Part::Readout0)] = panel;
        break;
    }
  }
  // A speed button comes first in its box, below the box's panels.
  for (const ButtonLook& b : Buttons()) {
    if (std::strcmp(b.box, look.name) != 0) continue;
    auto* button = new TSpeedButton(panel, 8, 48, 85, 14);
    button->setObjectName(b.name);
    button->SetCaption(b.caption);
    button->SetFont("Arial", 11, false);
    button->SetEnabled(false);
    button->SetVisible(b.visible);
    form.*b.field = button;
  }
}

}  // namespace

void TForm1::CreateControls() {
  QWidget* client = Client();
  SetWindowFont("MS Sans Serif", 11);
  const auto image = [client](const char* name, int left, int top, int width, int height) {
    auto* control = new TImage(client, left, top, width, height);
    control->setObjectName(name);
    return control;
  };
  for (const RowPlace& place : kRowPlaces)
    Rows[place.row].canvas = image(place.canvas, -4, RowTop(place.row), 800, place.canvasHeight);
  // Takes no mouse input; it stays enabled, so that a screen reader can reach its reading.
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (const RowPlace& place : kRowPlaces)
    if (place.rim) Rows[place.row].rim = image(place.rim, 0, RowTop(place.row) + place.rimTop, 800, 10);
  const int bottom = RowsBottom();
  Image5 = image("Image5", 0, bottom + 7, 800, 20);

  Edit2 = new TEdit(client, 56, bottom + 53, 149, 19);
  Edit2->setObjectName("Edit2");
  Edit2->SetText(" nastavení amplitudy");
  Edit2->SetReadOnly(true);
  Edit2->SetColor(QColorOf(clLime));
  Edit2->SetFont("MS Sans Serif", 13, true, QColorOf(clBlack));
  Edit2->SetVisible(false);

  const auto slider = [client, bottom](const char* name, int left, int width, int min, int max, int position,
                                       int ticks) {
    auto* bar = new TTrackBar(client, left, bottom + 10, width, 30);
    bar->setObjectName(name);
    bar->SetRange(min, max);
    bar->SetPosition(position);
    bar->SetFrequency(ticks);
    bar->SetThumbLength(25);
    bar->SetLineSize(1);
    bar->SetPageSize(2);
    return bar;
  };
  TrackBar1 = slider("TrackBar1", 64, 305, generator::kMinAmplitude, generator::kMaxAmplitude, 1500, 500);
  for (const PanelLook& look : Panels()) CreatePanel(*this, look);
  TrackBar2 = slider("TrackBar2", 488, 313, generator::kMinFrequency, generator::kMaxFrequency, 50, 20);
  for (const PanelLook& look : LatePanels()) CreatePanel(*this, look);

  ui::SetUpScreenReader(*this);  // names, descriptions and the keyboard's order
  SetClientSize(792, bottom + 42);
}
