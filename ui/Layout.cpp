// The window's controls: places, sizes, looks and captions at load.
#include <QColor>
#include <QString>
#include <optional>
#include <utility>

#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/ScreenReader.h"
#include "ui/Spaces.h"
#include "vcl/TPanel.h"

using namespace vcl;
using ui::Spaces;

namespace {

// Groups the four values SetFont takes for a panel. The speed buttons don't use it: CreatePanel
// gives them one fixed font.
struct FontLook {
  const char* face;
  int height;  // character height in pixels
  bool bold;
  TColor colour;
};

// One panel of the window: everything that differs between panels.
struct PanelLook {
  const char* name;
  // A pointer to member, so the static table can name a slot of the form before any form exists.
  // CreatePanel stores the new panel through it and also compares it with ButtonLook::box to find
  // the panel's button.
  TPanel* TForm1::*field;
  TPanel* TForm1::*parent;  // nullptr: the window's client area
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

// Panels in creation order. The unit boxes' children come with their box.
// One entry per line, so that the tables read as tables.
// clang-format off
const std::vector<PanelLook>& Panels() {
  // Built on the first call and then kept. Row order matters twice. A box must precede its
  // children, because CreatePanel reads the parent from the form. Among siblings, Qt puts the
  // later widget on top: Panel2 (176 to 625 across, 173 to 293 down) covers Panel9 (342 to 442,
  // 174 to 243) when it is shown.
  static const std::vector<PanelLook> panels = {
      {"Panel7", &TForm1::Panel7, nullptr, -12, 556, 801, 13, true,
       Spaces(130) + "REGULACE AMPLITUDY     GENERÁTORU   HARMONICKÉHO    NAPĚTÍ    ", taLeftJustify,
       bvNone, bvNone, 1, bsNone, std::nullopt, {"Small Fonts", 8, false, clBlack}},
      {"Panel8", &TForm1::Panel8, nullptr, 342, 10, 100, 69, true, "", taCenter, bvLowered, bvLowered, 3, bsNone,
       clBlack, {"Arial Narrow", 64, true, clYellow}},
      {"Panel11", &TForm1::Panel11, &TForm1::Panel8, 7, 5, 86, 40, true, "mA", taCenter, bvNone, bvNone, 1, bsNone,
       clBlack, {"Arial Black", 47, true, clYellow}},
      {"Panel15", &TForm1::Panel15, &TForm1::Panel8, 9, 48, 83, 14, true, "střídavý voltmetr", taCenter, bvNone,
       bvRaised, 1, bsNone, std::nullopt, {"Arial Narrow", 11, false, clBlack}},
      {"Panel9", &TForm1::Panel9, nullptr, 342, 174, 100, 69, true, "", taCenter, bvLowered, bvLowered, 3, bsNone,
       clBlack, {"Arial Black", 61, true, clAqua}},
      {"Panel12", &TForm1::Panel12, &TForm1::Panel9, 7, 5, 86, 43, true, "V", taCenter, bvNone, bvNone, 1, bsNone,
       clBlack, {"Arial Black", 48, true, clAqua}},
      {"Panel16", &TForm1::Panel16, &TForm1::Panel9, 9, 48, 83, 14, true, "střídavý voltmetr", taCenter, bvNone,
       bvRaised, 1, bsNone, std::nullopt, {"Arial Narrow", 11, false, clBlack}},
      {"Panel1", &TForm1::Panel1, nullptr, 348, 338, 100, 69, true, "", taCenter, bvLowered, bvLowered, 3, bsNone,
       clBlack, {"Arial Black", 48, true, clRed}},
      {"Panel13", &TForm1::Panel13, &TForm1::Panel1, 7, 5, 86, 43, true, "V", taCenter, bvNone, bvNone, 1, bsNone,
       clBlack, {"Arial Black", 47, true, clRed}},
      {"Panel17", &TForm1::Panel17, &TForm1::Panel1, 9, 48, 83, 14, true, "střídavý zdroj", taCenter, bvNone,
       bvRaised, 1, bsNone, std::nullopt, {"Arial Narrow", 11, false, clBlack}},
      {"Panel2", &TForm1::Panel2, nullptr, 176, 173, 449, 120, false, "3.28 V", taCenter, bvLowered, bvLowered, 4,
       bsSingle, clBlack, {"Arial Black", 87, true, clAqua}},
      {"Panel3", &TForm1::Panel3, nullptr, 176, 9, 449, 120, false, "123 mA", taCenter, bvLowered, bvLowered, 4,
       bsSingle, clBlack, {"Arial Black", 80, true, clYellow}},
      {"Panel6", &TForm1::Panel6, nullptr, 0, 337, 398, 128, false, " 0.00 V", taCenter, bvLowered, bvLowered, 4,
       bsSingle, clBlack, {"Arial Black", 87, true, clLime}},
      {"Panel5", &TForm1::Panel5, nullptr, 398, 337, 398, 128, false, " 50 Hz", taCenter, bvLowered, bvLowered, 4,
       bsSingle, clBlack, {"Arial Black", 87, true, clLime}},
      {"Panel10", &TForm1::Panel10, nullptr, 176, 337, 449, 120, false, " 0.00 V", taCenter, bvLowered, bvLowered, 4,
       bsSingle, clBlack, {"Arial Black", 87, true, clLime}},
  };
  return panels;
}

// Panels created after the frequency slider.
const std::vector<PanelLook>& LatePanels() {
  // Kept apart from Panels() because TrackBar2 is created between the two tables. The 50 in
  // Panel18's caption is the position TrackBar2 starts at, so change the two together.
  static const std::vector<PanelLook> panels = {
      {"Panel14", &TForm1::Panel14, nullptr, 0, 506, 65, 35, true, "amplituda", taCenter, bvLowered, bvRaised, 1,
       bsNone, std::nullopt, {"MS Sans Serif", 11, true, clWindowText}},
      {"Panel18", &TForm1::Panel18, nullptr, 368, 506, 121, 35, true, "frekvence [ 50Hz]" + Spaces(17),
       taLeftJustify, bvLowered, bvRaised, 1, bsNone, std::nullopt, {"MS Sans Serif", 11, true, clWindowText}},
  };
  return panels;
}

// The speed buttons, created first in their boxes.
struct ButtonLook {
  const char* name;
  TSpeedButton* TForm1::*field;
  // Must equal the `field` of a row in the panel tables; a button whose box matches no row would
  // never be created.
  TPanel* TForm1::*box;
  QString caption;
  bool visible;
};

const std::vector<ButtonLook>& Buttons() {
  static const std::vector<ButtonLook> buttons = {
      {"SpeedButton1", &TForm1::SpeedButton1, &TForm1::Panel8, "st ampérmetr", false},
      {"SpeedButton2", &TForm1::SpeedButton2, &TForm1::Panel9, "st.  voltmetr", true},
      {"SpeedButton3", &TForm1::SpeedButton3, &TForm1::Panel1, "st. zdroj ", true},
  };
  return buttons;
}
// clang-format on

void CreatePanel(TForm1& form, const PanelLook& look) {
  // Reads the parent from the form at this moment, so the parent's own row must already have been
  // handled.
  QWidget* parent = look.parent ? static_cast<QWidget*>(form.*look.parent) : form.Client();
  auto* panel = new TPanel(parent, look.left, look.top, look.width, look.height);
  panel->setObjectName(look.name);
  panel->SetCaption(look.caption);
  panel->SetAlignment(look.alignment);
  panel->SetBevels(look.outer, look.inner, look.bevelWidth);
  panel->SetBorderStyle(look.border);
  // The optional keeps "no colour given" apart from clBlack, which is a real choice here although
  // its VCL value is 0.
  panel->SetColor(look.colour ? QColorOf(*look.colour) : BtnFace());
  panel->SetFont(look.font.face, look.font.height, look.font.bold, QColorOf(look.font.colour));
  panel->SetVisible(look.visible);
  // Stored before the next row is handled, since rows for this panel's children look it up here.
  form.*look.field = panel;
  // A speed button comes first in its box, below the box's panels.
  for (const ButtonLook& b : Buttons()) {
    // Compares member pointers, not names: Panel8 gets SpeedButton1, while a panel that is not a
    // unit box matches no row and gets no button.
    if (b.box != look.field) continue;
    // One pixel wider on each side than the label panel that later covers it: the button spans 8
    // to 93, Panel15, Panel16 and Panel17 span 9 to 92, at the same top and height. Only the
    // button's edges stay in sight.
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

// Creation order is also stacking order, so the images come first and the panels and sliders lie
// over them. Moving an image below the panel loops would hide the unit boxes and readouts in its
// area.
void TForm1::CreateControls() {
  QWidget* client = Client();
  SetWindowFont("MS Sans Serif", 11);
  const auto image = [client](const char* name, int left, int top, int width, int height) {
    auto* control = new TImage(client, left, top, width, height);
    control->setObjectName(name);
    return control;
  };
  // The three canvases run down the window and share one pixel line at each joint: Image1 covers 0
  // to 165, Image3 starts at 164 and ends at 329, Image2 starts at 328. The one created later is
  // on top in the shared line.
  Image1 = image("Image1", -4, 0, 800, 165);
  // Takes no mouse input; it stays enabled, so that a screen reader can reach its reading.
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Image3 = image("Image3", -4, 164, 800, 165);
  Image2 = image("Image2", -4, 328, 800, 169);
  // Covers 502 to 512, so Image5, created next and starting at 504, lies over all but its top two
  // lines while visible.
  Image4 = image("Image4", 0, 502, 800, 10);
  Image5 = image("Image5", 0, 504, 800, 20);

  Edit2 = new TEdit(client, 56, 550, 149, 19);
  Edit2->setObjectName("Edit2");
  Edit2->SetText(" nastavení amplitudy");
  Edit2->SetReadOnly(true);
  Edit2->SetColor(QColorOf(clLime));
  Edit2->SetFont("MS Sans Serif", 13, true, QColorOf(clBlack));
  Edit2->SetVisible(false);

  // Builds both sliders with the same top, height, thumb and steps. `ticks` is the distance
  // between tick marks, as in the VCL's Frequency property, and has nothing to do with the
  // generator's frequency.
  const auto slider = [client](const char* name, int left, int width, int min, int max, int position,
                               int ticks) {
    auto* bar = new TTrackBar(client, left, 507, width, 30);
    bar->setObjectName(name);
    // The range goes in before the position, because a track bar limits its position to the range
    // in force; 1500 needs the 0 to 32767 range first.
    bar->SetRange(min, max);
    bar->SetPosition(position);
    bar->SetFrequency(ticks);
    bar->SetThumbLength(25);
    bar->SetLineSize(1);
    bar->SetPageSize(2);
    return bar;
  };
  // The upper end is the largest signed 16-bit value. The start at 1500 falls on the third tick
  // after zero.
  TrackBar1 = slider("TrackBar1", 64, 305, 0, 32767, 1500, 500);
  for (const PanelLook& look : Panels()) CreatePanel(*this, look);
  // Made between the two panel loops to keep the creation order. It starts at 50, the same figure
  // as in the load captions of Panel5 and Panel18.
  TrackBar2 = slider("TrackBar2", 488, 313, 20, 999, 50, 20);
  for (const PanelLook& look : LatePanels()) CreatePanel(*this, look);

  // Comes last because it works on the finished controls.
  ui::SetUpScreenReader(*this);  // names, descriptions and the keyboard's order
}
