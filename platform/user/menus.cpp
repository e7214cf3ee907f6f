// Menus as data: menu bars and popups behind HMENU handles, loaded from the
// program's resource tables or built with AppendMenu, and each window's own
// system menu. The driver shows them and reports choices (input.cpp).
#include <algorithm>
#include <cstring>

#include "kernel/handle_table.h"
#include "messages.h"
#include "resources.h"
#include "user/user_core.h"

namespace user {
namespace {

// Holds every menu record of the program. The table is made on first use, and the rest of the code
// reaches a record by its handle through GetMenuRecord.
HandleTable<Menu>& Menus() {
  static HandleTable<Menu> table;
  return table;
}

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED;
// The flag bits an item may store. Others, such as MF_BYPOSITION, are masked off before an item is
// added.
constexpr UINT kKeptFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                            MF_MENUBARBREAK | MF_MENUBREAK;

HMENU NewMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  return Menus().Add(std::move(m));
}

// Builds depth first: a popup's own menu is made before its item is added, and the item's id then
// holds that menu's handle instead of a command id. If a popup fails, destroying the half-built
// menu also frees the popups already attached to it.
HMENU Build(const MenuItemResource* items, size_t count, bool popup) {
  HMENU menu = NewMenu(popup);
  if (!menu) return 0;
  for (size_t i = 0; i < count; ++i) {
    const MenuItemResource& r = items[i];
    UINT flags = r.flags & kKeptFlags;
    UINT id = r.id;
    if (flags & MF_POPUP) {
      id = Build(r.items, r.items ? r.itemCount : 0, true);
      if (!id) {
        DestroyMenu(menu);
        return 0;
      }
    }
    if (flags & MF_SEPARATOR) id = 0;
    // Texts are shown in the user's language (messages.h).
    GetMenuRecord(menu)->items.push_back(
        {flags, id, r.text && !(flags & MF_SEPARATOR) ? Tr(r.text) : ""});
  }
  return menu;
}

// The item at a position, or with a command id in menu and its popups.
MenuEntry* FindItem(HMENU menu, UINT item, UINT flags) {
  Menu* m = GetMenuRecord(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
  // A command id is searched depth first, and the first match wins. A popup item is never matched
  // itself, since its id is a menu handle that could equal a command id by chance. The pointer
  // returned goes into the items vector, so it must not be kept across an AppendMenu to that menu.
  for (MenuEntry& it : m->items) {
    if (it.flags & MF_POPUP) {
      if (MenuEntry* found = FindItem(it.id, item, flags)) return found;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      return &it;
    }
  }
  return nullptr;
}

// A null text marks a separator.
struct SystemItem {
  WPARAM command;
  const char* text;
};
// The standard system menu of an overlapped window.
constexpr SystemItem kSystemItems[] = {
    {SC_RESTORE, "元のサイズに戻す(&R)"},
    {SC_MOVE, "移動(&M)"},
    {SC_SIZE, "サイズ変更(&S)"},
    {SC_MINIMIZE, "アイコン化(&N)"},
    {SC_MAXIMIZE, "最大表示(&X)"},
    {0, nullptr},
    {SC_CLOSE, "閉じる(&C)\tAlt+F4"},
};

}  // namespace

Menu* GetMenuRecord(HMENU menu) { return Menus().Get(menu); }

HMENU SystemMenuFor(Window& w) {
  if (IsChildStyle(w) || !(w.style & WS_SYSMENU)) return 0;
  // The menu is made on first request and reused while its handle is still live.
  if (GetMenuRecord(w.systemMenu)) return w.systemMenu;
  HMENU menu = NewMenu(true);
  if (!menu) return 0;
  for (const SystemItem& item : kSystemItems) {
    if (item.text)
      AppendMenu(menu, MF_STRING, item.command, Tr(item.text));
    else
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  }
  w.systemMenu = menu;
  return menu;
}

HMENU SystemMenuOf(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  return w ? SystemMenuFor(*w) : 0;
}

int MenuItemCount(HMENU menu) { return GetMenuItemCount(menu); }

// The text in view points into the item's own string and is null for a separator, so use it before
// the menu changes.
bool GetMenuItem(HMENU menu, int position, MenuItemView* view) {
  Menu* m = GetMenuRecord(menu);
  if (!m || !view || position < 0 || static_cast<size_t>(position) >= m->items.size()) return false;
  const MenuEntry& it = m->items[position];
  *view = {it.flags, it.id, (it.flags & MF_SEPARATOR) ? nullptr : it.text.c_str()};
  return true;
}

}  // namespace user

using namespace user;

// LoadMenu
HMENU LoadMenu(HINSTANCE, const char* name) {
  // Each load builds a fresh menu, so changes to one do not show in another loaded by the same
  // name. Names are compared without regard to case.
  if (!name) return 0;
  for (const MenuResource& r : ProgramResources().menus)
    if (r.name && lstrcmpi(r.name, name) == 0) return Build(r.items, r.items ? r.itemCount : 0, false);
  return 0;
}

// CreateMenu
HMENU CreateMenu() { return NewMenu(false); }

// CreatePopupMenu
HMENU CreatePopupMenu() { return NewMenu(true); }

// DestroyMenu
BOOL DestroyMenu(HMENU menu) {
  // The record leaves the table first, so the handle is already dead while the popups and windows
  // that refer to it are dealt with.
  std::unique_ptr<Menu> m = Menus().Remove(menu);
  if (!m) return FALSE;
  for (const MenuEntry& it : m->items)
    if (it.flags & MF_POPUP) DestroyMenu(it.id);
  for (HWND h : TopLevelWindows()) {
    Window* w = GetWindow(h);
    if (w->menu == menu) SetMenu(h, 0);
    if (w->systemMenu == menu) w->systemMenu = 0;
  }
  return TRUE;
}

// AppendMenu
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* text) {
  Menu* m = GetMenuRecord(menu);
  // With MF_POPUP, id must be the handle of a live menu other than this one; a menu holding itself
  // would make FindItem recurse without end.
  if (!m || ((flags & MF_POPUP) && (!GetMenuRecord(id) || id == menu))) return FALSE;
  bool separator = (flags & MF_SEPARATOR) != 0;
  m->items.push_back({static_cast<UINT>(flags & kKeptFlags), separator ? UINT{0} : id,
                      separator || !text ? std::string() : std::string(text)});
  return TRUE;
}

// GetMenu
HMENU GetMenu(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  return w && !IsChildStyle(*w) ? w->menu : 0;
}

// SetMenu
BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = CheckWindow(hwnd);
  if (!w || IsChildStyle(*w) || (menu && !GetMenuRecord(menu))) return FALSE;
  // The same handle again does nothing, so items changed in a shown menu need DrawMenuBar. A menu
  // that is replaced is not destroyed here.
  if (w->menu == menu) return TRUE;
  w->menu = menu;
  UpdateGeometry(*w);
  Driver().SetMenuBar(hwnd, menu);
  NoteShownMenu(menu);
  ReportSize(hwnd);
  return TRUE;
}

// GetSubMenu
HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = GetMenuRecord(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
  const MenuEntry& it = m->items[position];
  return (it.flags & MF_POPUP) ? it.id : 0;
}

// GetMenuItemCount
int GetMenuItemCount(HMENU menu) {
  Menu* m = GetMenuRecord(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// GetMenuItemID
UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = GetMenuRecord(menu);
  // 0xFFFF answers both a bad position and a popup item; a separator gives 0.
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFF;
  const MenuEntry& it = m->items[position];
  return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

// EnableMenuItem
int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuEntry* it = FindItem(menu, item, flags);
  if (!it) return -1;
  int old = it->flags & kStateFlags;
  // Both state bits are replaced together: MF_DISABLED on a grayed item clears MF_GRAYED, and
  // neither bit enables the item.
  it->flags = (it->flags & ~kStateFlags) | (flags & kStateFlags);
  return old;
}

// GetMenuState
int GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuEntry* it = FindItem(menu, item, flags);
  if (!it) return -1;
  if (it->flags & MF_POPUP) {
    Menu* sub = GetMenuRecord(it->id);
    // The count is capped to fit the eight bits above the flags: a plain popup of 3 items gives
    // 0x310, and one of 300 items reports 255.
    int count = sub ? static_cast<int>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
    return (count << 8) | (it->flags & 0xFF);
  }
  return it->flags;
}

// CheckMenuItem
int CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuEntry* it = FindItem(menu, item, flags);
  if (!it) return -1;
  int old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

// GetMenuString
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  MenuEntry* it = FindItem(menu, item, flags);
  if (!it) return 0;
  // Without a usable buffer the full length is returned. This test also keeps size - 1 below from
  // wrapping. With size 8, a text of 10 bytes is cut to 7 plus the terminator, and 7 is returned.
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  size_t n = std::min(it->text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, it->text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// GetSystemMenu
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = CheckWindow(hwnd);
  if (!w) return 0;
  if (revert) {
    if (w->systemMenu) DestroyMenu(w->systemMenu);
    // DestroyMenu clears this field only in top-level windows and for a live handle, so it is
    // cleared here too. The next call without revert builds the standard menu again.
    w->systemMenu = 0;
    return 0;
  }
  return SystemMenuFor(*w);
}

// DrawMenuBar
void DrawMenuBar(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (w && !IsChildStyle(*w)) Driver().SetMenuBar(hwnd, w->menu);
}

// TrackPopupMenu
BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*) {
  if (!GetMenuRecord(menu) || !IsWindow(owner)) return FALSE;
  SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
  // The owner's procedure has just run and may have destroyed the menu or the window, so both are
  // checked again.
  if (!GetMenuRecord(menu) || !IsWindow(owner)) return FALSE;
  NoteShownMenu(menu);
  // Coordinates are cut to signed 16 bits, so an x of 65535 becomes -1.
  UINT id = Driver().RunPopupMenu(owner, menu, {static_cast<int16_t>(x), static_cast<int16_t>(y)});
  // The command is posted, so the owner handles it after this call has returned. The result is
  // TRUE even when nothing was chosen.
  if (id) PostMessage(owner, WM_COMMAND, id, 0);
  return TRUE;
}
