// The user area's host driver: everything the core asks of the host, and the
// core's entry points through which the host reports back.
//
// The core (windows, queue, painting, menus as data) never sees the host.
// A driver implements UserDriver and is installed once at start with
// InstallUserDriver; until then the null driver runs everything in memory.
// Native windows are named by their HWND: the driver keeps its own map.
//
// Coordinates: top-level windows in screen coordinates, children in their
// parent's client coordinates. A top-level window's outer frame, the content
// area inside the window manager's decorations (menu bar + client + scroll
// bars) and the client rectangle are computed by the core from the driver's
// FrameMetrics, so the driver must report what the host really draws.
//
// All calls happen on the program's one thread, except WakeUp. Text is not
// the driver interface's business: the driver installs gdi's rasterizer
// (SetTextRasterizer in gdi/gdi_objects.h) itself.
#pragma once

#include <cstdint>
#include <vector>

#include "user.h"

namespace user {

// Non-client sizes the host draws, in pixels.
// A frame's top border above the caption is as thick as its sides (as a
// window manager draws it); only the bottom may differ.
struct FrameMetrics {
  int frameX;        // sizing frame (WS_THICKFRAME): left, right and top (SM_CXFRAME)
  int frameY;        // sizing frame: bottom (SM_CYFRAME)
  int borderX;       // thin border of a non-sizing frame (SM_CXBORDER)
  int borderY;       // (SM_CYBORDER)
  int caption;       // caption bar height (SM_CYCAPTION)
  int menuBar;       // one row of menu bar (SM_CYMENU)
  int vscrollWidth;  // vertical scroll bar (SM_CXVSCROLL)
  int hscrollHeight; // horizontal scroll bar (SM_CYHSCROLL)
  int doubleClickMs; // longest interval of a double click
  int dlgFrameX;     // fixed frame (WS_DLGFRAME alone): left, right and top (SM_CXDLGFRAME)
  int dlgFrameY;     // fixed frame: bottom (SM_CYDLGFRAME)
};

// What kind of native window to make.
enum class NativeKind {
  kOverlapped,  // top-level with frame and caption (WS_CAPTION or WS_THICKFRAME)
  kPopup,       // top-level without decorations (WS_POPUP without WS_CAPTION)
  kChild,       // a widget inside its parent's client area
};

struct NativeWindowShape {
  NativeKind kind;
  HWND parent;   // children: the parent window; popups: the owner (0: none)
  DWORD style;   // the window's WS_* style
  DWORD exStyle; // WS_EX_TOPMOST: stays on top; WS_EX_ACCEPTFILES: drop target
};

// Where a window lies. For top-level windows: frame and content in screen
// coordinates (content = the native window's own area: menu bar, client and
// scroll bars; what Qt calls geometry). For children all three coincide in
// parent-client coordinates (the child's bars lie inside its frame).
// client is relative to content's top-left.
struct WindowGeometry {
  RECT frame;
  RECT content;
  RECT client;
  bool menuBar;  // a menu bar row at the top of content
};

enum class ShowState { kHidden, kNormal, kMinimized, kMaximized };

struct ScrollBarState {
  bool shown;
  int16_t minPos, maxPos, pos;
};

// A window's backing surface: 0xFFRRGGBB pixels, top row first.
struct SurfaceView {
  const uint32_t* pixels;
  int width, height;
  int stride;  // in pixels
};

// A cursor or icon picture: 0xAARRGGBB pixels, top row first; or a
// standard shape (IDC_* / IDI_*) with pixels null.
struct PictureView {
  WORD standardId;
  const uint32_t* pixels;
  int width, height;
  int hotX, hotY;
};

// One menu item as the core holds it (valid until the menu changes).
struct MenuItemView {
  UINT flags;        // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  UINT id;           // command id; for MF_POPUP the popup's HMENU
  const char* text;  // CP932, '&' marks the mnemonic; null for separators
};

class UserDriver {
 public:
  virtual ~UserDriver() = default;

  // ---- Screen and metrics ----
  virtual void ScreenSize(int* cx, int* cy) = 0;
  // Every screen's rectangle on the desktop, the primary first; the primary
  // alone unless the host has more.
  virtual std::vector<RECT> Screens() {
    int cx, cy;
    ScreenSize(&cx, &cy);
    return {{0, 0, static_cast<int16_t>(cx), static_cast<int16_t>(cy)}};
  }
  virtual FrameMetrics Metrics() = 0;
  // Milliseconds since an arbitrary start; never goes back.
  virtual DWORD TickCount() = 0;

  // ---- Native windows ----
  // Makes the native window for hwnd (hidden). false when the host cannot.
  virtual bool CreateNativeWindow(HWND hwnd, const NativeWindowShape& shape) = 0;
  virtual void DestroyNativeWindow(HWND hwnd) = 0;
  // Style bits that change the host's window (WS_DISABLED, WS_EX_TOPMOST, ...).
  virtual void SetNativeStyle(HWND hwnd, DWORD style, DWORD exStyle) = 0;
  virtual void SetGeometry(HWND hwnd, const WindowGeometry& geometry) = 0;
  virtual void Show(HWND hwnd, ShowState state) = 0;
  // Brings a top-level window forward and gives it the keyboard.
  virtual void Activate(HWND hwnd) = 0;
  // CP932 bytes; the driver converts for the host.
  virtual void SetTitle(HWND hwnd, const char* text) = 0;
  virtual void SetIcon(HWND hwnd, const PictureView& icon) = 0;
  // Shows rect (client coordinates) of the window's surface as it now is;
  // the driver reads the pixels through WindowSurface.
  virtual void Present(HWND hwnd, const RECT& rect) = 0;

  // ---- Menus ----
  // Shows menu (0: none) as the window's menu bar, reading it through
  // MenuItemCount / GetMenuItem; called again whenever the bar changes.
  // Popups are read afresh each time they open.
  virtual void SetMenuBar(HWND hwnd, HMENU menu) = 0;
  // Runs menu as a popup at a screen point until the user chooses or
  // dismisses it, processing host events meanwhile; the chosen id, or 0.
  virtual UINT RunPopupMenu(HWND owner, HMENU menu, POINT screen) = 0;
  // Opens the first popup of the window's menu bar for the keyboard (F10);
  // the host then runs the bar as it does for a click on it.
  virtual void OpenMenuBar(HWND hwnd) = 0;

  // ---- Scroll bars of a window (SB_HORZ, SB_VERT) ----
  virtual void SetScrollBar(HWND hwnd, int bar, const ScrollBarState& state) = 0;

  // ---- Cursor, pointer, keys ----
  virtual void SetCursorShape(const PictureView& cursor) = 0;
  virtual POINT CursorPos() = 0;
  virtual void SetCursorPos(POINT screen) = 0;
  // Physical state of a key or mouse button (VK_*), read without events.
  virtual bool KeyDown(int vk) = 0;
  // Routes all mouse input to hwnd (0: release).
  virtual void SetCapture(HWND hwnd) = 0;

  // ---- Events ----
  // Processes pending host events once, without blocking.
  virtual void Poll() = 0;
  // Blocks until host events arrive or timeoutMs passes (-1: no limit),
  // then processes them. Returns false when nothing can ever arrive (a
  // headless driver with no limit), so the caller does not wait forever.
  virtual bool Wait(int timeoutMs) = 0;
  // Ends a Wait early; callable from any thread.
  virtual void WakeUp() = 0;
};

// Installs the host driver (the core does not own it); null: the null driver.
// Install it before the first window is made.
void InstallUserDriver(UserDriver* driver);
UserDriver& Driver();

// The null driver: a fixed 1024 x 768 screen and fixed frame metrics, native
// windows as records only, a clock that advances only by Wait timeouts and
// AdvanceClock. Tests drive input through the entry points below.
class NullDriver;
NullDriver& TheNullDriver();

// ---- Entry points the driver calls (host -> core) ----

enum class MouseAction {
  kMove,
  kLeftDown, kLeftUp, kLeftDouble,
  kRightDown, kRightUp, kRightDouble,
  kMiddleDown, kMiddleUp, kMiddleDouble,
};
// Mouse input over hwnd's client area (x, y in its client coordinates;
// outside it while captured). keys: MK_* held. A "double" is the second
// press of a double click; the core makes it WM_*DBLCLK only for CS_DBLCLKS
// classes. Posted as input to the capture window, else to hwnd.
void OnMouse(HWND hwnd, MouseAction action, int x, int y, WPARAM keys);
// The wheel turned over hwnd (its client or its bars): delta as
// WM_MOUSEWHEEL's, positive away from the user. Posted as input to hwnd.
void OnWheel(HWND hwnd, int delta);
// A key pressed or released while hwnd's top-level window is active; ch is
// the CP932 character it types (0: none; a double-byte character as lead
// byte << 8 | trail byte). system: with Alt held. Posted to the focus window.
void OnKey(HWND hwnd, bool down, int vk, WORD ch, bool system);
// The user resized a top-level window: the new client size. The core
// recomputes the frame, resizes the surface and sends WM_SIZE.
void OnResized(HWND hwnd, int clientCx, int clientCy);
// The user moved a top-level window: the new outer frame's top-left.
void OnMoved(HWND hwnd, int frameX, int frameY);
// The host minimised, maximised or restored the window itself.
void OnShowStateChanged(HWND hwnd, ShowState state);
// The host lost rect of the window's picture: it is added to the update region.
void OnExposed(HWND hwnd, const RECT& rect);
// The close box: posts WM_SYSCOMMAND SC_CLOSE.
void OnCloseRequested(HWND hwnd);
// Menu mode starts on hwnd's menu bar (before any popup opens): sends
// WM_INITMENU with the bar's HMENU, once per activation.
void OnMenuModeStart(HWND hwnd);
// A popup of the bar (or the system menu) is about to open: WM_INITMENUPOPUP.
void OnPopupOpening(HWND hwnd, HMENU popup, int position, bool systemMenu);
// An item was chosen: posts WM_COMMAND(id, 0), or WM_SYSCOMMAND(id) for an
// item of the system menu.
void OnMenuChosen(HWND hwnd, UINT id, bool systemMenu);
// The user asked for the system menu (Alt+Space, the context key): the core
// sends WM_INITMENU, runs it through RunPopupMenu and posts the choice.
void OnSystemMenuRequested(HWND hwnd, POINT screen);
// A scroll bar of hwnd was used: posts WM_HSCROLL / WM_VSCROLL (code SB_*,
// LOWORD(lParam) = pos for SB_THUMBTRACK and SB_THUMBPOSITION).
void OnScroll(HWND hwnd, int bar, WPARAM code, int pos);
// A top-level window became active (or inactive): WM_ACTIVATE, focus moves
// there (or away: WM_KILLFOCUS, and WM_CANCELMODE to a captured window).
void OnActivated(HWND hwnd, bool active);
// The host took the capture away: the capture ends with WM_CANCELMODE.
void OnCaptureLost(HWND hwnd);

// ---- Queries the driver may make at any time ----

// The window's backing surface; false for an unknown window.
bool WindowSurface(HWND hwnd, SurfaceView* view);
int MenuItemCount(HMENU menu);
bool GetMenuItem(HMENU menu, int position, MenuItemView* item);
// The window's system menu (its own copy), 0 when it has none.
HMENU SystemMenuOf(HWND hwnd);

}  // namespace user
