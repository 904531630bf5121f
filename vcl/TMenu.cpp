/*
 * Builds the menu bar and its submenus on Qt menus and actions, and hands out access keys.
 * TMainMenu::Add makes a title, which has a QMenu; TMenuItem::Add on that title adds its items,
 * and Qt's signals reach the OnClick handlers through Click. AssignAccessKeys then rewrites the
 * shown captions and leaves the stored ones as given.
 */
#include "vcl/TMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace vcl {

namespace {

// Gives every caption of one level an access key: its own "&" key where that is still
// free, else the first free letter or digit of the caption.
void AssignLevel(const std::vector<std::unique_ptr<TMenuItem>>& items,
                 const std::function<void(TMenuItem&, const QString&)>& show) {
  // Keys are compared in lower case, so F and f are the same. With "&File" then "&Format", the
  // first takes f; the second finds it used, skips its F and takes o, shown as "F&ormat".
  QSet<QChar> used;
  for (const auto& item : items) {
    QString plain = item->Caption();
    int marked = -1;
    for (int i = 0; i + 1 < plain.size(); ++i) {
      if (plain[i] == '&' && plain[i + 1] != '&') {
        marked = i;
        break;
      }
    }
    if (marked >= 0) plain.remove(marked, 1);
    int key = -1;
    if (marked >= 0 && !used.contains(plain[marked].toLower())) key = marked;
    for (int i = 0; key < 0 && i < plain.size(); ++i) {
      if (plain[i].isLetterOrNumber() && !used.contains(plain[i].toLower())) key = i;
    }
    QString shown = plain;
    if (key >= 0) {
      used.insert(plain[key].toLower());
      shown.insert(key, '&');
    }
    show(*item, shown);
  }
}

}  // namespace

TMenuItem::TMenuItem(TMenuItem* parent, const QString& caption) : parent_(parent), caption_(caption) {}

TMenuItem::~TMenuItem() = default;

QString TMenuItem::ShownCaption() const { return menu_ ? menu_->title() : action_->text(); }

void TMenuItem::SetShownCaption(const QString& shown) {
  if (menu_)
    menu_->setTitle(shown);
  else
    action_->setText(shown);
}

TMenuItem* TMenuItem::Add(const QString& caption) {
  auto item = std::make_unique<TMenuItem>(this, caption);
  // menu_ is set only for titles, so items can be added only to those.
  item->action_ = menu_->addAction(caption);
  TMenuItem* raw = item.get();
  // raw stays valid while items_ grows: the vector moves the unique_ptr, not the item.
  QObject::connect(raw->action_, &QAction::triggered, raw->action_, [raw] { raw->Click(); });
  items_.push_back(std::move(item));
  return raw;
}

void TMenuItem::SetDefault(bool value) {
  // The calls on siblings pass false and so go no further; a title has no parent and skips this
  // step.
  if (value && parent_) {
    for (const auto& sibling : parent_->items_) {
      if (sibling.get() != this && sibling->default_) sibling->SetDefault(false);
    }
  }
  if (default_ == value) return;
  default_ = value;
  QFont font = action_->font();
  font.setBold(value);
  action_->setFont(font);
}

void TMenuItem::Click() {
  if (OnClick) OnClick(action_);
}

TMainMenu::TMainMenu(QWidget* form) : bar_(new QMenuBar(form)) {}

TMainMenu::~TMainMenu() = default;

TMenuItem* TMainMenu::Add(const QString& caption) {
  auto item = std::make_unique<TMenuItem>(nullptr, caption);
  item->menu_ = bar_->addMenu(caption);
  item->action_ = item->menu_->menuAction();
  TMenuItem* raw = item.get();
  QObject::connect(raw->menu_, &QMenu::aboutToShow, raw->menu_, [raw] { raw->Click(); });
  items_.push_back(std::move(item));
  return raw;
}

void TMainMenu::AssignAccessKeys() {
  const auto show = [](TMenuItem& item, const QString& shown) { item.SetShownCaption(shown); };
  // Each level starts with no keys used, so a title and an item below it may share a letter.
  AssignLevel(items_, show);
  for (const auto& title : items_) AssignLevel(title->Items(), show);
}

}  // namespace vcl
