// DefWindowProc: the default handling of every message a window procedure
// passes on, and CallWindowProc.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "user/user_core.h"

namespace user {
namespace {

// WM_NCHITTEST: which part of the window a screen point lies on.
LRESULT HitTest(const Window& w, POINT p) {
  // The order of the tests matters: client area, scroll bars, menu and caption are ruled out
  // first, so what remains is frame. Right and bottom edges are exclusive throughout, so adjoining
  // parts do not overlap.
  RECT f = ScreenFrame(w);
  if (p.x < f.left || p.x >= f.right || p.y < f.top || p.y >= f.bottom) return HTNOWHERE;
  NonClient nc = NonClientOf(w);
  POINT c = ClientOrigin(w);
  int cr = c.x + w.clientCx, cb = c.y + w.clientCy;
  if (p.x >= c.x && p.x < cr && p.y >= c.y && p.y < cb) return HTCLIENT;
  // The vertical bar fills the strip between the client area and the right border, the horizontal
  // one the strip below. The corner where both meet belongs to neither and ends up as HTBORDER.
  if (p.y >= c.y && p.y < cb && p.x >= cr && p.x < f.right - nc.border) return HTVSCROLL;
  if (p.x >= c.x && p.x < cr && p.y >= cb && p.y < f.bottom - nc.borderY) return HTHSCROLL;
  // The top border is as thick as the sides, hence nc.border here; borderY is for the bottom
  // alone.
  int insideTop = f.top + nc.border;
  if (nc.menuBar && p.y >= insideTop + nc.caption && p.y < insideTop + nc.caption + nc.menuBar &&
      p.x >= f.left + nc.border && p.x < f.right - nc.border)
    return HTMENU;
  if (nc.caption && p.y >= insideTop && p.y < insideTop + nc.caption &&
      p.x >= f.left + nc.border && p.x < f.right - nc.border)
    return HTCAPTION;
  // Only a top-level window with a sizing frame reports the edge and corner codes that start a
  // resize.
  if (!(w.style & WS_THICKFRAME) || IsChildStyle(w)) return HTBORDER;
  bool left = p.x < f.left + nc.border, right = p.x >= f.right - nc.border;
  bool top = p.y < f.top + nc.border, bottom = p.y >= f.bottom - nc.borderY;
  // Corners come before plain edges. With a border of 4, a point 2 pixels from the left and 1 from
  // the top is HTTOPLEFT, not HTTOP or HTLEFT.
  if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTBORDER;
}

// SC_KEYMENU carries the character typed with Alt: a blank for the system
// menu, 0 for F10 and the menu bar.
LRESULT SystemCommand(HWND hwnd, WPARAM command, LPARAM character) {
  // The low four bits of a system command are reserved for the system's own use and must be masked
  // off before comparing: 0xF063 is still SC_CLOSE, 0xF060.
  switch (command & 0xFFF0) {
    case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_KEYMENU: {
      if (character != ' ') {
        OnMenuBarKey(hwnd);
        break;
      }
      // The system menu is requested at the top-left corner of the client area, converted to
      // screen coordinates.
      POINT p = {0, 0};
      ClientToScreen(hwnd, &p);
      OnSystemMenuRequested(hwnd, p);
      break;
    }
  }
  return 0;
}

// WM_MOUSEWHEEL: whole notches become line steps of the shown bar.
LRESULT WheelToLines(const Window& w, WPARAM wParam, LPARAM lParam) {
  // A window with both bars scrolls vertically.
  UINT scroll = (w.style & WS_VSCROLL) ? WM_VSCROLL : (w.style & WS_HSCROLL) ? WM_HSCROLL : 0;
  // A child without bars hands the wheel to its parent, so it climbs until a window scrolls or a
  // top-level window drops it.
  if (!scroll) return IsChildStyle(w) ? SendMessage(w.parent, WM_MOUSEWHEEL, wParam, lParam) : 0;
  // The division truncates toward zero: a signed delta of -240 gives -2, and 60 gives 0. Part
  // notches are dropped, not saved up for the next message.
  int notches = static_cast<int16_t>(wParam) / WHEEL_DELTA;
  if (notches == 0) return 0;
  // The steps are posted, not sent, so no scroll handler runs inside the loop and could destroy
  // the window w refers to.
  for (int i = 0; i < std::abs(notches); ++i)
    PostMessage(w.handle, scroll, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  PostMessage(w.handle, scroll, SB_ENDSCROLL, 0);
  return 0;
}

}  // namespace
}  // namespace user

using namespace user;

// DefWindowProc
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = CheckWindow(hwnd);
  if (!w) return 0;
  switch (message) {
    // A zero result here would make window creation fail.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty paint marks the update region as valid; without it WM_PAINT would keep coming
      // back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->wc.hbrBackground;
      // Without a class brush nothing is filled, and 0 reports that the background is still to be
      // erased.
      if (!brush) return 0;
      RECT client = {0, 0, static_cast<int16_t>(w->clientCx), static_cast<int16_t>(w->clientCy)};
      FillRect(static_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      // The core's copy is what WM_GETTEXT and WM_GETTEXTLENGTH answer from, so it is updated
      // together with the driver's title. Null text clears it.
      w->title = text ? text : "";
      Driver().SetTitle(hwnd, w->title.c_str());
      NoteShownText(IsChildStyle(*w) ? "text" : "title", w->title.c_str());
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      // wParam counts the terminator: a 10-byte title read with wParam 5 copies 4 bytes, adds the
      // zero and returns 4.
      size_t n = std::min(w->title.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(out, w->title.data(), n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
    case WM_SYSCOMMAND: return SystemCommand(hwnd, wParam, lParam);
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SYSKEYDOWN:
      // The keys become posted system commands, handled after this key message is done. The last
      // argument is what SystemCommand tells apart: a blank opens the system menu, 0 the menu bar.
      if (wParam == VK_F4) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (wParam == VK_SPACE) PostMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
      if (wParam == VK_F10) PostMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_MOUSEWHEEL: return WheelToLines(*w, wParam, lParam);
    case WM_ACTIVATE:
      // The high word is set for a minimized window, which does not take the focus when activated.
      if (wParam != WA_INACTIVE && !HIWORD(static_cast<DWORD>(lParam))) SetFocus(hwnd);
      return 0;
    case WM_NCHITTEST: {
      POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return HitTest(*w, p);
    }
    case WM_SETCURSOR: {
      // A child asks its parent first; the parent may set a cursor itself.
      if (IsChildStyle(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The parent's handler may have destroyed this window, so the earlier pointer cannot be used
      // and the handle is looked up again.
      w = GetWindow(hwnd);
      if (!w) return FALSE;
      if (LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT) {
        // A class without a cursor leaves the current shape alone, so one the program set itself
        // stays.
        if (w->cls->wc.hCursor) {
          SetCursor(w->cls->wc.hCursor);
          return TRUE;
        }
        return FALSE;
      }
      SetCursor(LoadCursor(0, IDC_ARROW));
      return FALSE;
    }
  }
  return 0;
}

// CallWindowProc
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null procedure counts as a message nobody handled.
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
