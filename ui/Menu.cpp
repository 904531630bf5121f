// The menu bar and the instrument selection commands.
#include <QFontMetrics>
#include <QMenuBar>
#include <algorithm>

#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/ToolWindows.h"
#include "vcl/Fonts.h"

using vcl::TMenuItem;

namespace {

// The instructions menu, first on the bar, then the tools (ui/ToolWindows.h); the rows'
// menus follow it.
struct Entry {
  TMenuItem* TForm1::*field;
  QString caption;
};
const std::vector<Entry>& InstructionsMenu() {
  static const std::vector<Entry> entries{
      {&TForm1::propojtevstupLINEINaLINEOUTnamixnmpultunastavteWAVEMASTERLINEINnamaximum1,
       "na mixážním pultu nastavte posuvné regulátory WAVE a  VOLUME na maximum, zvolte vstup "
       "RECORD LINE IN a nastavte posuvným ovládačem maximum. "}};
  return entries;
}

}  // namespace

void TForm1::CreateMenu() {
  MainMenu1 = std::make_unique<vcl::TMainMenu>(this);
  setMenuBar(MainMenu1->Bar());
  nvod1 = MainMenu1->Add("návod");
  for (const Entry& entry : InstructionsMenu()) this->*entry.field = nvod1->Add(entry.caption);
  for (const ui::Tool& tool : ui::ToolTable()) {
    vcl::TMenuItem* item = this->*tool.item = nvod1->Add(tool.caption);
    item->OnClick = [this, &tool](QObject*) { ui::OpenTool(*this, tool); };
  }
  std::vector<ui::WindowRow*> onBar;
  for (ui::WindowRow& row : Rows.values) onBar.push_back(&row);
  std::ranges::sort(onBar, {}, [](const ui::WindowRow* row) { return row->entry->menuBarPlace; });
  for (ui::WindowRow* row : onBar) {
    row->title = MainMenu1->Add(row->entry->title);
    for (std::size_t i = 0; i < row->entry->commands.size(); ++i) {
      row->items[i] = row->title->Add(row->entry->commands[i].caption);
      row->items[i]->SetDefault(row->entry->commands[i].defaultAtLoad);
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

// The rows' commands, each the row's own (ui::Choose) under the name the window gives it.

void TForm1::rukovstejnosmrnamprmetr1Click(QObject*) { ui::Choose(*this, Yellow(), 0); }
void TForm1::digitlnstdavamprmetr50Hz1Click(QObject*) { ui::Choose(*this, Yellow(), 1); }
void TForm1::NEZOBRAZITAMPRMETR1Click(QObject*) { ui::Choose(*this, Yellow(), 2); }
void TForm1::rukovstejnosmrnvoltmetr1Click(QObject*) { ui::Choose(*this, Blue(), 0); }
void TForm1::rukovstdavvoltmetr1Click(QObject*) { ui::Choose(*this, Blue(), 1); }
void TForm1::NEZOBRAZITVOLTMETR1Click(QObject*) { ui::Choose(*this, Blue(), 2); }
// Opening the source's menu does nothing of its own.
void TForm1::mixnpult1Click(QObject*) {}
void TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click(QObject*) { ui::Choose(*this, Source(), 0); }
void TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click(QObject*) { ui::Choose(*this, Source(), 1); }
void TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click(QObject*) { ui::Choose(*this, Source(), 2); }
void TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click(QObject*) { ui::Choose(*this, Source(), 3); }
