// How a program declares its resources: plain tables in C++, registered
// once at start with RegisterResources, before the first window is made.
// Names are the upper-case strings the program passes to LoadMenu,
// LoadIcon, LoadCursor, LoadAccelerators (and, later, FindResource and
// DialogBoxParam).
//
//   constexpr MenuItemResource kSettings[] = {
//       MenuItem(150, "Kova設定"),
//       MenuItem(151, "一覧表示設定"),
//   };
//   constexpr MenuItemResource kFile[] = {
//       MenuItem(101, "&O/オープン..."),
//       MenuSeparator(),
//       MenuPopup("&E/環境設定", kSettings),
//       MenuItem(124, "&T/上方に接続...", MF_GRAYED),
//   };
//   constexpr MenuItemResource kBar[] = {MenuPopup("&F/ﾌｧｲﾙ", kFile)};
//   constexpr MenuResource kMenus[] = {{"MENU_00000", kBar, std::size(kBar)}};
//   RegisterResources({.menus = kMenus, .icons = kIcons});
//
// Texts are CP932 ('&' marks the mnemonic). Icons and cursors are small
// pictures: rows of 0xAARRGGBB pixels, top row first (alpha 0 transparent),
// with a hot spot for cursors. Custom resources are raw bytes of any type
// by name (for example a whole BMP file of type "DIBITMAP").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "user.h"

// One menu item. A popup (MF_POPUP) has its own items; a separator has no
// text and no id.
struct MenuItemResource {
  const char* text;
  UINT id;
  UINT flags;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  const MenuItemResource* items;
  size_t itemCount;
};

constexpr MenuItemResource MenuItem(UINT id, const char* text, UINT flags = 0) {
  return {text, id, flags, nullptr, 0};
}
constexpr MenuItemResource MenuSeparator() { return {nullptr, 0, MF_SEPARATOR, nullptr, 0}; }
template <size_t N>
constexpr MenuItemResource MenuPopup(const char* text, const MenuItemResource (&items)[N],
                                     UINT flags = 0) {
  return {text, 0, static_cast<UINT>(flags | MF_POPUP), items, N};
}

// A menu bar (or popup) by name: its top-level items.
struct MenuResource {
  const char* name;
  const MenuItemResource* items;
  size_t itemCount;
};

// An icon or cursor picture: width x height pixels 0xAARRGGBB, top row first.
struct PictureResource {
  const char* name;
  int width;
  int height;
  int hotX;  // cursors: the point that is the cursor's position
  int hotY;
  const uint32_t* pixels;
};

// Raw bytes of a named resource of a named type.
struct CustomResource {
  const char* name;
  const char* type;
  const void* data;
  size_t size;
};

// An accelerator table by name: its keys (ACCEL, user.h).
struct AcceleratorResource {
  const char* name;
  std::span<const ACCEL> keys;
};

struct ResourceTable {
  std::span<const MenuResource> menus = {};
  std::span<const PictureResource> icons = {};
  std::span<const PictureResource> cursors = {};
  std::span<const CustomResource> custom = {};
  std::span<const AcceleratorResource> accelerators = {};
};

// Makes the table the program's resources. The table and everything it
// points to must stay alive (static data); a later call replaces it.
void RegisterResources(const ResourceTable& table);
// The registered table (empty before RegisterResources).
const ResourceTable& ProgramResources();
