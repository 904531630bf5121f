// The menu bar and the instrument selection commands.
#include <QFontMetrics>
#include <QMenuBar>

#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/Rows.h"
#include "vcl/Fonts.h"

using vcl::TMenuItem;

namespace {

// The instructions menu; the row menus come from the row table, in its order.
const ui::RowMenu& InstructionsMenu() {
  static const ui::RowMenu menu{
      &TForm1::nvod1,
      "návod",
      nullptr,
      {{&TForm1::propojtevstupLINEINaLINEOUTnamixnmpultunastavteWAVEMASTERLINEINnamaximum1,
        "na mixážním pultu nastavte posuvné regulátory WAVE a  VOLUME na maximum, zvolte vstup "
        "RECORD LINE IN a nastavte posuvným ovládačem maximum. ",
        false, nullptr},
       {&TForm1::kalibrace1, "kalibrace…", false, &TForm1::kalibrace1Click},
       {&TForm1::frekvenncharakteristika1, "frekvenční charakteristika…", false,
        &TForm1::frekvenncharakteristika1Click},
       {&TForm1::prbhmen1, "průběh měření…", false, &TForm1::prbhmen1Click},
       {&TForm1::hlasovvstup1, "hlasový výstup", false, &TForm1::hlasovvstup1Click}}};
  return menu;
}

}  // namespace

void TForm1::CreateMenu() {
  MainMenu1 = std::make_unique<vcl::TMainMenu>(this);
  setMenuBar(MainMenu1->Bar());
  std::vector<const ui::RowMenu*> menus{&InstructionsMenu()};
  for (const ui::MeterRow& row : ui::MeterRows()) menus.push_back(&row.menu);
  for (const ui::RowMenu* menu : menus) {
    TMenuItem* title = MainMenu1->Add(menu->caption);
    this->*menu->title = title;
    for (const ui::MenuCommand& entry : menu->items) {
      TMenuItem* item = title->Add(entry.caption);
      this->*entry.field = item;
      item->SetDefault(entry.defaultAtLoad);
    }
  }
  MainMenu1->AssignAccessKeys();
  FitMenuBar();
}

// Qt hides menu titles that do not fit the bar behind an overflow button; the titles
// here are long (their spaces spread them over the bar), so the bar's font is made
// just small enough for all four to stay in view at the designed width.
void TForm1::FitMenuBar() {
  QMenuBar* bar = MainMenu1->Bar();
  for (int height = 12; height >= 7; --height) {
    bar->setFont(vcl::FontByPixelHeight("MS Sans Serif", height, false));
    bar->resize(792, bar->sizeHint().height());
    bool allShown = true;
    for (const auto& title : MainMenu1->Items()) {
      const QRect place = bar->actionGeometry(title->Action());
      if (place.isEmpty() || place.right() >= 792) allShown = false;
    }
    if (allShown) return;
  }
}

// Yellow row.

void TForm1::rukovstejnosmrnamprmetr1Click(QObject*) {
  rukovstejnosmrnamprmetr1->SetDefault(true);
  Panel3->SetVisible(false);
  YellowFace = meters::Range::None;
  YellowNeedleDrawnX = 0;
  YellowNeedleX = 0;
  YellowAnalogOff = false;
  UpdateYellowMeter();
}

void TForm1::digitlnstdavamprmetr50Hz1Click(QObject*) {
  digitlnstdavamprmetr50Hz1->SetDefault(true);
  DrawYellowCase();
  Panel3->SetVisible(true);
  YellowAnalogOff = true;
}

void TForm1::NEZOBRAZITAMPRMETR1Click(QObject*) {
  NEZOBRAZITAMPRMETR1->SetDefault(true);
  Panel3->SetVisible(false);
  DrawYellowCase();
  YellowAnalogOff = true;
}

// Blue row.

void TForm1::rukovstejnosmrnvoltmetr1Click(QObject*) {
  rukovstejnosmrnvoltmetr1->SetDefault(true);
  // The command shows the needle at zero first, away from where it was drawn, and the
  // erase only looks around the recorded position that the reset just set to 0: the
  // case is repainted so that the old needle cannot stay beside the new one.
  DrawBlueCase();
  BlueValue = 0;
  BlueFace = meters::Range::None;
  BlueNeedleDrawnX = 0;
  BlueNeedleX = 0;
  BlueAnalogOff = false;
  UpdateBlueMeter();
  Panel2->SetVisible(false);
}

void TForm1::rukovstdavvoltmetr1Click(QObject*) {
  BlueAnalogOff = true;
  DrawBlueCase();
  Panel2->SetVisible(true);
  rukovstdavvoltmetr1->SetDefault(true);
}

void TForm1::NEZOBRAZITVOLTMETR1Click(QObject*) {
  Panel2->SetVisible(false);
  DrawBlueCase();
  BlueAnalogOff = true;
}

// Source row.

void TForm1::mixnpult1Click(QObject*) {}

void TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click(QObject*) {
  zobrazitvoltmetrstejnosmrnhozdroje3->SetDefault(true);
  Image5->SetVisible(false);
  Panel10->SetVisible(false);
  SourceAnalogOff = false;
  Panel5->SetVisible(false);
  Panel6->SetVisible(false);
  TrackBar1->SetVisible(true);
  Edit2->SetVisible(true);
  TrackBar2->SetVisible(true);
  SourceFace = meters::Range::None;
  SourceNeedleDrawnX = 0;
  DrawSourceScale300mV();
  DrawSourceNeedle();
}

void TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click(QObject*) {
  digitlnvoltmetrstejnosmrnhozdroje2->SetDefault(true);
  Image5->SetVisible(false);
  SourceAnalogOff = true;
  DrawSourceCase();
  TrackBar1->SetVisible(true);
  Edit2->SetVisible(true);
  TrackBar2->SetVisible(true);
  Panel5->SetVisible(false);
  Panel6->SetVisible(false);
  Panel10->SetVisible(true);
}

void TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click(QObject*) {
  digitlnvoltmetrstdavhozdroje50Hz1->SetDefault(true);
  Image5->SetVisible(false);
  Panel10->SetVisible(false);
  SourceAnalogOff = true;
  DrawSourceCase();
  TrackBar1->SetVisible(true);
  Edit2->SetVisible(true);
  TrackBar2->SetVisible(true);
  Panel5->SetVisible(true);
  Panel6->SetVisible(true);
}

void TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click(QObject*) {
  Panel5->SetVisible(false);
  Panel6->SetVisible(false);
  Panel10->SetVisible(false);
  Image5->SetVisible(true);
  DrawSourceCase();
  SourceAnalogOff = true;
}
