// The menu bar and the instrument selection commands.
#include <QFontMetrics>
#include <QMenuBar>

#include "vcl/Fonts.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using vcl::TMenuItem;

namespace {

QString Spaces(int n) { return QString(n, ' '); }

using Command = void (TForm1::*)(QObject*);

struct ItemEntry {
  TMenuItem* TForm1::*field;
  QString caption;  // with its leading and trailing spaces
  bool defaultAtLoad;
  Command click;    // nullptr: none
};

struct MenuEntry {
  TMenuItem* TForm1::*field;
  QString caption;
  Command click;
  std::vector<ItemEntry> items;
};

// Titles left to right: instructions, blue row, yellow row, source row.
const std::vector<MenuEntry>& Menus() {
  static const std::vector<MenuEntry> menus = {
      {&TForm1::nvod1, "návod", nullptr,
       {{&TForm1::propojtevstupLINEINaLINEOUTnamixnmpultunastavteWAVEMASTERLINEINnamaximum1,
         "na mixážním pultu nastavte posuvné regulátory WAVE a  VOLUME na maximum, zvolte vstup "
         "RECORD LINE IN a nastavte posuvným ovládačem maximum. ",
         false, nullptr},
        {&TForm1::kalibrace1, "kalibrace…", false, &TForm1::kalibrace1Click}}},
      {&TForm1::volba, "volba   &VOLTMETRU ( pravý kanál-modrý )" + Spaces(10), nullptr,
       {{&TForm1::rukovstejnosmrnvoltmetr1, "ručkový střídavý voltmetr ", true,
         &TForm1::rukovstejnosmrnvoltmetr1Click},
        {&TForm1::rukovstdavvoltmetr1, "digitální střídavý voltmetr ", false, &TForm1::rukovstdavvoltmetr1Click},
        {&TForm1::NEZOBRAZITVOLTMETR1, "NEZOBRAZIT VOLTMETR", false, &TForm1::NEZOBRAZITVOLTMETR1Click}}},
      {&TForm1::Volbamicchpstrojamprmetr1, "volba   &VOLTMETRU ( levý kanál-žlutý )" + Spaces(14), nullptr,
       {{&TForm1::rukovstejnosmrnamprmetr1, "ručkový střídavý voltmetr", true,
         &TForm1::rukovstejnosmrnamprmetr1Click},
        {&TForm1::digitlnstdavamprmetr50Hz1, "digitální střídavý voltmetr", false,
         &TForm1::digitlnstdavamprmetr50Hz1Click},
        {&TForm1::NEZOBRAZITAMPRMETR1, "NEZOBRAZIT VOLTMETR", false, &TForm1::NEZOBRAZITAMPRMETR1Click}}},
      {&TForm1::mixnpult1, Spaces(45) + "volba   &ZDROJE ", &TForm1::mixnpult1Click,
       {{&TForm1::zobrazitvoltmetrstejnosmrnhozdroje3, "ručkový voltmetr střídavého zdroje ", false,
         &TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click},
        {&TForm1::digitlnvoltmetrstejnosmrnhozdroje2, "digitální voltmetr střídavého zdroje ", false,
         &TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click},
        {&TForm1::digitlnvoltmetrstdavhozdroje50Hz1,
         "digitální voltmetr střídavého zdroje  a digitální měřič frekvence ", false,
         &TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click},
        {&TForm1::zobrazitvoltmetrstejnosmrnhozdroje4, "NEZOBRAZIT VOLTMETR ZDROJE", false,
         &TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click}}},
  };
  return menus;
}

}  // namespace

void TForm1::CreateMenu() {
  MainMenu1 = std::make_unique<vcl::TMainMenu>(this);
  setMenuBar(MainMenu1->Bar());
  for (const MenuEntry& menu : Menus()) {
    TMenuItem* title = MainMenu1->Add(menu.caption);
    this->*menu.field = title;
    if (menu.click) title->OnClick = [this, click = menu.click](QObject* s) { (this->*click)(s); };
    for (const ItemEntry& entry : menu.items) {
      TMenuItem* item = title->Add(entry.caption);
      this->*entry.field = item;
      item->SetDefault(entry.defaultAtLoad);
      if (entry.click) item->OnClick = [this, click = entry.click](QObject* s) { (this->*click)(s); };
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
