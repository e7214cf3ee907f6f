// Input: what the host reports (mouse, keys, resizing, menus, scroll bars,
// activation) becomes posted or sent messages; capture, focus, the cursor
// and key state.
#include <algorithm>

#include "user/user_core.h"

namespace user {
namespace {

// Turns host reports into posted or sent window messages, and answers the program's calls for
// capture, focus, cursor and key state. Both sides share one static state: mouse input goes to the
// capture window if there is one, keys to the focus window, else to the active one. Sent messages
// run window procedures at once, and these may change that state or destroy windows, so handles
// and state are checked again after some sends.
struct InputState {
  HWND capture = 0;
  HWND focus = 0;
  HCURSOR cursor = 0;
};

InputState& In() {
  static InputState state;
  return state;
}

struct MouseMessages {
  UINT down, up, dblclk;
};
constexpr MouseMessages kLeft = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
constexpr MouseMessages kRight = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
constexpr MouseMessages kMiddle = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};

// Without CS_DBLCLKS the second press of a double click is delivered as another plain button-down,
// so the window still sees every press.
UINT MouseMessage(const Window& w, MouseAction action) {
  bool dbl = (w.cls->wc.style & CS_DBLCLKS) != 0;
  switch (action) {
    case MouseAction::kMove: return WM_MOUSEMOVE;
    case MouseAction::kLeftDown: return kLeft.down;
    case MouseAction::kLeftUp: return kLeft.up;
    case MouseAction::kLeftDouble: return dbl ? kLeft.dblclk : kLeft.down;
    case MouseAction::kRightDown: return kRight.down;
    case MouseAction::kRightUp: return kRight.up;
    case MouseAction::kRightDouble: return dbl ? kRight.dblclk : kRight.down;
    case MouseAction::kMiddleDown: return kMiddle.down;
    case MouseAction::kMiddleUp: return kMiddle.up;
    case MouseAction::kMiddleDouble: return dbl ? kMiddle.dblclk : kMiddle.down;
  }
  return WM_MOUSEMOVE;
}

// Climbs parents until a window without child style; gives 0 when hwnd or a parent on the way is
// unknown.
HWND TopLevel(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  while (w && IsChildStyle(*w)) w = GetWindow(w->parent);
  return w ? w->handle : 0;
}

// Key-message lParam: repeat count 1, Alt in bit 29, bits 30-31 on release.
constexpr DWORD kKeyAlt = 1u << 29;
constexpr DWORD kKeyReleased = 3u << 30;

}  // namespace

// Clears the capture and focus held by hwnd without sending it any message. The driver is told as
// well, so the host stops routing the mouse to this window.
void ForgetWindowInput(HWND hwnd) {
  InputState& s = In();
  if (s.capture == hwnd) {
    s.capture = 0;
    Driver().SetCapture(0);
  }
  if (s.focus == hwnd) s.focus = 0;
}

void SendCancelMode(HWND hwnd) { SendMessage(hwnd, WM_CANCELMODE, 0, 0); }

void OnMouse(HWND hwnd, MouseAction action, int x, int y, WPARAM keys) {
  if (!GetWindow(hwnd)) return;
  HWND target = In().capture ? In().capture : hwnd;
  POINT p = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  // The point arrives relative to hwnd and must be made relative to the capture window. With
  // client origins at screen (100,50) and (80,40), point (5,5) becomes (105,55) and then (25,15).
  if (target != hwnd) {
    ClientToScreen(hwnd, &p);
    ScreenToClient(target, &p);
  }
  Window* w = GetWindow(target);
  // A disabled window gets no mouse input, unless a capture is in force.
  if (!w || (!In().capture && (w->style & WS_DISABLED))) return;
  PostInput(MakeMsg(target, MouseMessage(*w, action), keys,
                    MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

void OnWheel(HWND hwnd, int delta) {
  Window* w = GetWindow(hwnd);
  if (!w || (w->style & WS_DISABLED)) return;
  // Limits delta to a signed 16-bit value: 40000 becomes 32767 and does not turn negative.
  delta = std::clamp(delta, -0x8000, 0x7FFF);
  if (delta == 0) return;
  // The wheel message carries the pointer in screen coordinates, unlike the button messages above.
  POINT p = Driver().CursorPos();
  PostInput(MakeMsg(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(delta),
                    MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

void OnKey(HWND hwnd, bool down, int vk, WORD ch, bool system) {
  HWND target = In().focus ? In().focus : GetActiveWindow();
  if (!target) target = TopLevel(hwnd);
  if (!GetWindow(target)) return;
  // With no focus window, the key goes out as a system key even when Alt is up.
  system = system || vk == VK_MENU || vk == VK_F10 || !In().focus;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // A plain press gives 1, its release 0xC0000001 and a press with Alt 0x20000001. F10 is a system
  // key but leaves the Alt bit clear.
  DWORD data = 1 | (system && vk != VK_F10 ? kKeyAlt : 0) | (down ? 0 : kKeyReleased);
  PostInput(MakeMsg(target, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(data)),
            down ? ch : 0);
}

void OnResized(HWND hwnd, int clientCx, int clientCy) {
  Window* w = GetWindow(hwnd);
  if (!w || IsChildStyle(*w) || w->minimized || clientCx < 0 || clientCy < 0) return;
  // A report that repeats the known size stops here, so it causes no repaint and no size message.
  if (clientCx == w->clientCx && clientCy == w->clientCy) return;
  NonClient nc = NonClientOf(*w);
  // Kept from before UpdateGeometry, to tell below which strips are new.
  int oldCx = w->clientCx, oldCy = w->clientCy;
  // The top-left corner stays put and the frame grows around the client: left 10, client width 200
  // and borders of 4 each give right 218.
  w->rect.right = static_cast<int16_t>(w->rect.left + clientCx + nc.left + nc.right);
  w->rect.bottom = static_cast<int16_t>(w->rect.top + clientCy + nc.top + nc.bottom);
  UpdateGeometry(*w);
  RECT all = {0, 0, static_cast<int16_t>(w->clientCx), static_cast<int16_t>(w->clientCy)};
  if (w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW)) {
    InvalidateClient(*w, all, true);
  } else {
    // Only the newly uncovered strips are repainted: growing from 100 to 120 wide invalidates x
    // from 100 to 120, and shrinking invalidates nothing.
    if (w->clientCx > oldCx) InvalidateClient(*w, {static_cast<int16_t>(oldCx), 0, all.right, all.bottom}, true);
    if (w->clientCy > oldCy) InvalidateClient(*w, {0, static_cast<int16_t>(oldCy), all.right, all.bottom}, true);
  }
  ReportSize(hwnd);
}

void OnMoved(HWND hwnd, int frameX, int frameY) {
  Window* w = GetWindow(hwnd);
  if (!w || IsChildStyle(*w) || w->minimized) return;
  int dx = frameX - w->rect.left, dy = frameY - w->rect.top;
  if (dx == 0 && dy == 0) return;
  // All four edges shift by the same amount, so the size is unchanged.
  w->rect = {static_cast<int16_t>(w->rect.left + dx), static_cast<int16_t>(w->rect.top + dy),
             static_cast<int16_t>(w->rect.right + dx), static_cast<int16_t>(w->rect.bottom + dy)};
  // WM_MOVE reports the client area's origin, not the frame corner the host gave.
  POINT o = ClientOrigin(*w);
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

void OnShowStateChanged(HWND hwnd, ShowState state) {
  Window* w = GetWindow(hwnd);
  if (!w) return;
  switch (state) {
    case ShowState::kHidden: ShowWindow(hwnd, SW_HIDE); break;
    case ShowState::kNormal:
      // ShowWindow is skipped when the core already has the reported state, so the same change is
      // not applied twice.
      if (w->minimized || w->maximized) ShowWindow(hwnd, SW_RESTORE);
      break;
    case ShowState::kMinimized:
      if (!w->minimized) ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case ShowState::kMaximized:
      // The maximized flag alone is not enough: if minimized is set too, the window still has to
      // be brought back.
      if (!w->maximized || w->minimized) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      break;
  }
}

void OnExposed(HWND hwnd, const RECT& rect) {
  if (Window* w = GetWindow(hwnd)) InvalidateClient(*w, rect, true);
}

void OnCloseRequested(HWND hwnd) {
  if (IsWindow(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void OnMenuModeStart(HWND hwnd) {
  if (HMENU bar = GetMenu(hwnd)) SendMessage(hwnd, WM_INITMENU, bar, 0);
}

void OnPopupOpening(HWND hwnd, HMENU popup, int position, bool systemMenu) {
  if (GetMenuRecord(popup))
    SendMessage(hwnd, WM_INITMENUPOPUP, popup,
                MAKELPARAM(static_cast<WORD>(position), systemMenu ? 1 : 0));
}

void OnMenuChosen(HWND hwnd, UINT id, bool systemMenu) {
  PostMessage(hwnd, systemMenu ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
}

void OnSystemMenuRequested(HWND hwnd, POINT screen) {
  HWND top = TopLevel(hwnd);
  Window* w = GetWindow(top);
  if (!w) return;
  HMENU menu = SystemMenuFor(*w);
  if (!menu) return;
  // Both messages go out before the menu runs, so the window can update its items first.
  SendMessage(top, WM_INITMENU, menu, 0);
  SendMessage(top, WM_INITMENUPOPUP, menu, MAKELPARAM(0, 1));
  // Either handler may have destroyed the window.
  if (!IsWindow(top)) return;
  if (UINT id = Driver().RunPopupMenu(top, menu, screen)) PostMessage(top, WM_SYSCOMMAND, id, 0);
}

void OnMenuBarKey(HWND hwnd) {
  HWND top = TopLevel(hwnd);
  if (!GetWindow(top)) return;
  if (GetMenu(top)) {
    Driver().OpenMenuBar(top);
    return;
  }
  // Without a menu bar the key opens the system menu at the client area's top-left corner.
  POINT p = {0, 0};
  ClientToScreen(top, &p);
  OnSystemMenuRequested(top, p);
}

void OnScroll(HWND hwnd, int bar, WPARAM code, int pos) {
  if (bar != SB_HORZ && bar != SB_VERT) return;
  PostMessage(hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, code,
              MAKELPARAM(static_cast<WORD>(pos), 0));
}

void OnActivated(HWND hwnd, bool active) {
  HWND top = TopLevel(hwnd);
  if (!top) return;
  if (active) {
    SetActiveWindow(top);
    return;
  }
  // A report about a window that is no longer active must not take focus or capture from the
  // current one.
  if (GetActiveWindow() != top) return;
  InputState& s = In();
  // Capture ends first, then focus, and only then is the window deactivated; both steps also cover
  // its descendants.
  if (s.capture && (s.capture == top || IsChild(top, s.capture))) OnCaptureLost(s.capture);
  if (s.focus && (s.focus == top || IsChild(top, s.focus))) SetFocus(0);
  DeactivateWindow(top);
}

void OnCaptureLost(HWND hwnd) {
  if (In().capture != hwnd) return;
  // Cleared before the message is sent, so a handler calling GetCapture already gets 0.
  In().capture = 0;
  SendCancelMode(hwnd);
}

}  // namespace user

using namespace user;

// SetCapture
HWND SetCapture(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  HWND old = In().capture;
  In().capture = hwnd;
  Driver().SetCapture(hwnd);
  // Passing 0 also ends up here, so unlike ReleaseCapture it sends WM_CANCELMODE to the former
  // holder.
  if (old && old != hwnd && IsWindow(old)) SendCancelMode(old);
  return old;
}

// ReleaseCapture
void ReleaseCapture() {
  if (!In().capture) return;
  In().capture = 0;
  Driver().SetCapture(0);
}

// GetCapture
HWND GetCapture() { return In().capture; }

// SetFocus
HWND SetFocus(HWND hwnd) {
  InputState& s = In();
  HWND old = s.focus;
  if (hwnd) {
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd)) return 0;
    if (hwnd == old) return old;
    HWND top = TopLevel(hwnd);
    if (top != GetActiveWindow()) {
      SetActiveWindow(top);  // its default handling focuses top
      // Activation may already have focused hwnd; going on would send it the focus messages twice.
      if (s.focus == hwnd) return old;
    }
  } else if (!old) {
    return 0;
  }
  // Activation can move the focus, so the window losing it now may differ from old, which is still
  // the value returned.
  HWND before = s.focus;
  s.focus = hwnd;
  if (before && IsWindow(before)) SendMessage(before, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; then hwnd must not be told it has
  // it.
  if (hwnd && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, before, 0);
  return old;
}

// GetFocus
HWND GetFocus() { return In().focus; }

// GetCursorPos
void GetCursorPos(POINT* point) {
  if (point) *point = Driver().CursorPos();
}

// SetCursorPos
void SetCursorPos(int x, int y) {
  Driver().SetCursorPos({static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

// GetAsyncKeyState
int16_t GetAsyncKeyState(int key) {
  // Only the top bit is reported, so a held key reads as a negative number.
  return Driver().KeyDown(key) ? static_cast<int16_t>(0x8000) : 0;
}

// GetKeyState: the physical state as well (the host reports no other).
int16_t GetKeyState(int key) { return GetAsyncKeyState(key); }

// SetCursor
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = In().cursor;
  PictureView view = {};
  // An unusable handle leaves the current cursor as it is, while 0 passes an empty picture to the
  // driver.
  if (cursor && !CursorPicture(cursor, &view)) return old;
  In().cursor = cursor;
  Driver().SetCursorShape(view);
  return old;
}
