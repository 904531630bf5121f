// The main menu: a bar of titles, each with a submenu of items.
//
// Captions keep their leading and trailing spaces. "&" marks an access key; items
// without one, and titles whose key an earlier title already uses, get the first free
// letter of their caption (automatic access keys). Within one submenu at most one item
// is the default item, shown in bold; making an item the default clears the others.
// A title's OnClick is raised when its submenu opens; an item's when it is chosen.
// Thread: window thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "vcl/Types.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vcl {

class TMenuItem {
 public:
  TMenuItem(TMenuItem* parent, const QString& caption);
  ~TMenuItem();
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  QString Caption() const { return caption_; }
  // The caption as shown, with the access key that was assigned to it.
  QString ShownCaption() const;
  bool Default() const { return default_; }
  void SetDefault(bool value);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  TMenuItem* Add(const QString& caption);

  // The item's action (for a title: its submenu's action) and, for a title, its menu.
  QAction* Action() const { return action_; }
  QMenu* Menu() const { return menu_; }

  // Simulates the user choosing the item (or opening the title's submenu).
  void Click();

  TNotifyEvent OnClick;

 private:
  friend class TMainMenu;
  void SetShownCaption(const QString& shown);

  TMenuItem* parent_;
  QString caption_;
  bool default_ = false;
  std::vector<std::unique_ptr<TMenuItem>> items_;
  QAction* action_ = nullptr;
  QMenu* menu_ = nullptr;
};

class TMainMenu {
 public:
  explicit TMainMenu(QWidget* form);
  ~TMainMenu();

  // Adds a title to the bar.
  TMenuItem* Add(const QString& caption);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  QMenuBar* Bar() const { return bar_; }

  // Assigns the automatic access keys; call after the last item was added.
  void AssignAccessKeys();

 private:
  QMenuBar* bar_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace vcl
