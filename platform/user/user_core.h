// The user core's own records: classes, windows, menus, cursors and the
// program's message queue, shared by the user sources. No host here: the
// host is reached through Driver() (driver.h).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "user.h"
#include "user/driver.h"

namespace user {

struct WindowClass {
  WNDCLASS wc;
  std::string name;
  std::string menuName;  // empty: no class menu
  bool removed = false;  // unregistered; the entry stays so atoms keep their values
};

// Whether a bar is shown is the window's WS_HSCROLL / WS_VSCROLL style.
struct ScrollBar {
  int16_t minPos = 0, maxPos = 0, pos = 0;
};

struct Window {
  HWND handle = 0;
  const WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  HWND parent = 0;  // WS_CHILD: the parent
  HWND owner = 0;   // top-level: the owner
  HINSTANCE instance = 0;
  UINT id = 0;  // children: the id passed as the menu
  HMENU menu = 0;
  HMENU systemMenu = 0;
  std::string title;
  std::vector<LONG_PTR> words;  // one per 4 bytes of cbWndExtra
  ScrollBar bars[2];

  // Children: in parent-client coordinates; top-level: screen coordinates
  // of the outer frame.
  RECT rect = {};
  RECT restoreRect = {};  // the normal frame while minimised or maximised
  bool minimized = false, maximized = false;
  int clientCx = 0, clientCy = 0;        // current client size
  int reportedCx = -1, reportedCy = -1;  // size of the last WM_SIZE

  bool hasUpdate = false;
  bool erasePending = false;
  RECT update = {};  // bounding box of the update region, client coordinates

  HBITMAP surface = 0;
  bool surfaceDrawn = false;  // a DC drew into the surface: it is not all zeros
  std::vector<HWND> children;  // bottom to top
  bool destroying = false;
  bool native = false;
};

Window* GetWindow(HWND hwnd);
// Every live window, oldest first.
std::vector<HWND> AllWindows();
std::vector<HWND> TopLevelWindows();
inline bool IsChildStyle(const Window& w) { return (w.style & WS_CHILD) != 0; }
// The outer frame's top-left in screen coordinates and the client origin.
POINT FrameOrigin(const Window& w);
POINT ClientOrigin(const Window& w);
// The screen rectangle of the outer frame.
RECT ScreenFrame(const Window& w);
// Non-client thicknesses of w: left/top of the client inside the frame.
struct NonClient {
  int left, top, right, bottom;  // frame border + caption + menu bar + bars
  int border;                    // frame border alone, left, right and top
  int borderY;                   // frame border alone, bottom
  int caption;
  int menuBar;
};
NonClient NonClientOf(const Window& w);
// Recomputes the client size from rect and the style; tells the driver;
// resizes the surface. Returns true when the client size changed.
bool UpdateGeometry(Window& w);
// Sends WM_SIZE when the client size differs from the last one reported.
void ReportSize(HWND hwnd);
WPARAM SizeType(const Window& w);
// The host deactivated top: WM_ACTIVATE(WA_INACTIVE), nothing is active.
void DeactivateWindow(HWND top);

// ---- Painting ----
void ResizeSurface(Window& w);
void FreeSurface(Window& w);
void InvalidateClient(Window& w, const RECT& rect, bool erase);
// The next window (of hwnd's tree, or any with hwnd 0) needing WM_PAINT.
HWND WindowNeedingPaint(HWND filter);

// ---- Queue ----
struct QueuedMessage {
  MSG msg;
  WORD ch = 0;  // WM_KEYDOWN: the character the key types
};
void PostInput(const MSG& msg, WORD ch = 0);
// Drops queued messages and timers of a destroyed window.
void ForgetWindowMessages(HWND hwnd);
void ForgetWindowTimers(HWND hwnd);
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Input ----
void ForgetWindowInput(HWND hwnd);
void SendCancelMode(HWND hwnd);
// F10 (SC_KEYMENU without a character): the top-level window's menu bar
// opens for the keyboard; a window without one shows its system menu.
void OnMenuBarKey(HWND hwnd);

// ---- Menus ----
struct MenuEntry {
  UINT flags = 0;
  UINT id = 0;      // MF_POPUP: the popup's HMENU
  std::string text;
};
struct Menu {
  bool popup = false;
  std::vector<MenuEntry> items;
};
Menu* GetMenuRecord(HMENU menu);
HMENU SystemMenuFor(Window& w);

// ---- Metrics ----
FrameMetrics CurrentMetrics();
void ScreenSizeOf(int* cx, int* cy);
// The screen holding p, else the one nearest to it.
RECT ScreenAreaAt(POINT p);

// ---- Cursors and icons ----
bool IconPicture(HICON icon, PictureView* view);
bool CursorPicture(HCURSOR cursor, PictureView* view);

// ---- Shown texts ----
// With KOVA_SHOWN_TEXTS naming a file, each text the program shows (a
// window's title or text, a message box, a menu's items) is appended to it
// as a line "KIND\tTEXT" in UTF-8, line ends written as \n; for tests that
// start the programs. Nothing happens without it.
void NoteShownText(const char* kind, const char* text);
void NoteShownMenu(HMENU menu);  // every item, popups' items too, as "menu"

// One place for parameter and handle checks: the window of hwnd, or null.
inline Window* CheckWindow(HWND hwnd) { return GetWindow(hwnd); }

}  // namespace user
