// Accelerator tables: the program's tables by name, and the translation of
// a key-down message into the command its table names.
#include "resources.h"

namespace {

// Handles are the table's position plus one.
const AcceleratorResource* Table(HACCEL h) {
  std::span<const AcceleratorResource> list = ProgramResources().accelerators;
  if (h == 0 || h > list.size()) return nullptr;
  return &list[h - 1];
}

BYTE HeldShiftKeys() {
  BYTE held = 0;
  if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
  if (GetKeyState(VK_MENU) < 0) held |= FALT;
  return held;
}

constexpr BYTE kShiftKeys = FSHIFT | FCONTROL | FALT;
constexpr LPARAM kFromAccelerator = MAKELPARAM(0, 1);

}  // namespace

// LoadAccelerators
HACCEL LoadAccelerators(HINSTANCE, const char* name) {
  if (!name) return 0;
  std::span<const AcceleratorResource> list = ProgramResources().accelerators;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name && lstrcmpi(list[i].name, name) == 0) return static_cast<HACCEL>(i + 1);
  return 0;
}

// TranslateAccelerator
int TranslateAccelerator(HWND hwnd, HACCEL accelerators, const MSG* msg) {
  const AcceleratorResource* table = Table(accelerators);
  if (!table || !msg || !IsWindow(hwnd)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  const BYTE held = HeldShiftKeys();
  for (const ACCEL& key : table->keys) {
    if (key.key != msg->wParam || (key.fVirt & kShiftKeys) != held) continue;
    // The menu decides first, as it would for a click on the item.
    if (HMENU menu = GetMenu(hwnd); menu && GetMenuState(menu, key.cmd, MF_BYCOMMAND) != -1) {
      SendMessage(hwnd, WM_INITMENU, menu, 0);
      if (!IsWindow(hwnd)) return TRUE;
      if (GetMenuState(menu, key.cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return TRUE;
    }
    SendMessage(hwnd, WM_COMMAND, key.cmd, kFromAccelerator);
    return TRUE;
  }
  return FALSE;
}
