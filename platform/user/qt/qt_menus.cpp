// Menu bars and popup menus over QMenuBar and QMenu.
//
// Menu mode: the first popup of the bar to open (or a command on the bar
// itself) starts it and sends WM_INITMENU through the core, before anything
// shows; it ends when no popup of the bar is open any more. Every popup is
// filled from the core's data when it is about to show, after
// WM_INITMENUPOPUP, so EnableMenuItem in either handler is what the user
// sees.
#include "qt_menus.h"

#include <QAbstractEventDispatcher>
#include <QMenu>
#include <QTimer>

#include <string>
#include <vector>

#include "host.h"

namespace qtdriver {
namespace {

QString MenuText(const char* text) {
  if (text == nullptr) return {};
  std::string utf8;
  if (!host::Utf8FromCp932(text, utf8)) return QString::fromLatin1(text);
  return QString::fromStdString(utf8);
}

bool Grayed(UINT flags) { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }

void SetAction(QAction* action, const user::MenuItemView& item) {
  action->setText(MenuText(item.text));
  action->setEnabled(!Grayed(item.flags));
  action->setCheckable((item.flags & MF_CHECKED) != 0);
  action->setChecked((item.flags & MF_CHECKED) != 0);
  action->setData(item.flags & MF_POPUP ? 0u : static_cast<unsigned>(item.id));
}

// The window a menu's popups report their opening to, and whether the menu
// is that window's system menu.
struct MenuContext {
  HWND hwnd;
  bool systemMenu;
};

void Fill(QMenu* qmenu, HMENU menu, const MenuContext& context);

QMenu* SubMenu(QMenu* parent, HMENU popup, int position, const user::MenuItemView& item,
               const MenuContext& context) {
  auto* sub = new QMenu(MenuText(item.text), parent);
  QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, position, context] {
    CallbackScope scope;
    user::OnPopupOpening(context.hwnd, popup, position, context.systemMenu);
    Fill(sub, popup, context);
  });
  return sub;
}

void Fill(QMenu* qmenu, HMENU menu, const MenuContext& context) {
  // The submenus of the last filling are hidden now: delete them directly.
  for (QMenu* old : qmenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete old;
  qmenu->clear();
  int count = user::MenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    user::MenuItemView item = {};
    if (!user::GetMenuItem(menu, i, &item)) continue;
    if (item.flags & MF_SEPARATOR) {
      qmenu->addSeparator();
    } else if (item.flags & MF_POPUP) {
      QMenu* sub = SubMenu(qmenu, static_cast<HMENU>(item.id), i, item, context);
      QAction* action = qmenu->addMenu(sub);
      SetAction(action, item);
    } else {
      SetAction(qmenu->addAction(QString()), item);
    }
  }
}

constexpr UINT kNotAPopup = 0xFFFF;  // a layout entry that is no popup

// The bar's layout: what kind of item sits at each position.
std::vector<UINT> BarLayout(HMENU menu) {
  std::vector<UINT> layout;
  int count = user::MenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    user::MenuItemView item = {};
    if (!user::GetMenuItem(menu, i, &item)) break;
    layout.push_back(item.flags & MF_POPUP ? item.id : kNotAPopup);
  }
  return layout;
}

std::vector<UINT> ShownLayout(QMenuBar* bar) {
  std::vector<UINT> layout;
  for (QAction* action : bar->actions())
    layout.push_back(action->menu() != nullptr
                         ? static_cast<UINT>(action->property("kovaPopup").toUInt())
                         : kNotAPopup);
  return layout;
}

void StartMenuMode(HostWindow* window) {
  if (window->menuMode) return;
  window->menuMode = true;
  CallbackScope scope;
  user::OnMenuModeStart(window->hwnd());
}

void EndMenuModeLater(HostWindow* window) {
  QTimer::singleShot(0, window, [window] {
    QMenuBar* bar = window->menuBar();
    if (bar != nullptr)
      for (QAction* action : bar->actions())
        if (action->menu() != nullptr && action->menu()->isVisible()) return;
    window->menuMode = false;
    if (window->menuRebuildPending) {
      window->menuRebuildPending = false;
      ShowMenuBar(window, window->menu);
    }
  });
}

void BuildBar(HostWindow* window, HMENU menu) {
  QMenuBar* bar = window->EnsureMenuBar();
  for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete old;
  bar->clear();
  int count = user::MenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    user::MenuItemView item = {};
    if (!user::GetMenuItem(menu, i, &item)) break;
    if (item.flags & MF_POPUP) {
      auto popup = static_cast<HMENU>(item.id);
      auto* qmenu = new QMenu(bar);
      QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [window, qmenu, popup, i] {
        StartMenuMode(window);
        {
          CallbackScope scope;
          user::OnPopupOpening(window->hwnd(), popup, i, false);
        }
        Fill(qmenu, popup, {window->hwnd(), false});
      });
      QObject::connect(qmenu, &QMenu::aboutToHide, qmenu, [window] { EndMenuModeLater(window); });
      QAction* action = bar->addMenu(qmenu);
      action->setProperty("kovaPopup", static_cast<unsigned>(popup));
      SetAction(action, item);
    } else if (item.flags & MF_SEPARATOR) {
      bar->addSeparator();
    } else {
      SetAction(bar->addAction(QString()), item);
    }
  }
  QObject::disconnect(bar, &QMenuBar::triggered, nullptr, nullptr);
  QObject::connect(bar, &QMenuBar::triggered, bar, [window, bar](QAction* action) {
    if (action->menu() != nullptr) return;
    UINT id = action->data().toUInt();
    HWND hwnd = window->hwnd();
    int position = static_cast<int>(bar->actions().indexOf(action));
    if (position >= 0) {
      // A command on the bar itself: menu mode starts and ends with it, and
      // WM_INITMENU may still gray it.
      StartMenuMode(window);
      window->menuMode = false;
      user::MenuItemView now = {};
      if (!user::GetMenuItem(window->menu, position, &now) || Grayed(now.flags)) return;
    }
    if (id != 0 && action->isEnabled()) user::OnMenuChosen(hwnd, id, false);
  });
}

}  // namespace

void ShowMenuBar(HostWindow* window, HMENU menu) {
  if (menu == 0) {
    window->menu = 0;
    if (window->menuMode)
      window->menuRebuildPending = true;  // a popup of the bar is open
    else
      window->RemoveMenuBar();
    return;
  }
  bool sameMenu = window->menu == menu && window->menuBar() != nullptr;
  window->menu = menu;
  if (sameMenu && BarLayout(menu) == ShownLayout(window->menuBar())) {
    // Same layout: texts and states only (safe while a popup is open).
    QList<QAction*> actions = window->menuBar()->actions();
    for (int i = 0; i < actions.size(); ++i) {
      user::MenuItemView item = {};
      if (user::GetMenuItem(menu, i, &item) && !(item.flags & MF_SEPARATOR))
        SetAction(actions[i], item);
    }
    return;
  }
  if (window->menuMode) {
    window->menuRebuildPending = true;
    return;
  }
  BuildBar(window, menu);
}

void OpenBarForKeyboard(HostWindow* window) {
  QMenuBar* bar = window->menuBar();
  if (bar == nullptr) return;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator() || !action->isEnabled()) continue;
    bar->setActiveAction(action);
    return;
  }
}

UINT RunPopup(HostWindow* owner, HMENU menu, QPoint screen) {
  MenuContext context = {owner != nullptr ? owner->hwnd() : HWND{0},
                         owner != nullptr && menu == user::SystemMenuOf(owner->hwnd())};
  // No parent: the owner may be destroyed while the menu runs.
  QMenu qmenu;
  Fill(&qmenu, menu, context);
  UINT chosen = 0;
  QObject::connect(&qmenu, &QMenu::triggered, &qmenu, [&chosen](QAction* action) {
    if (action->menu() == nullptr && action->isEnabled()) chosen = action->data().toUInt();
  });
  qmenu.popup(screen);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  while (qmenu.isVisible()) dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
  return chosen;
}

}  // namespace qtdriver
