// The core's entry points through which the desktop reports back (host ->
// core), and the queries it may make at any time. What the core asks of the
// desktop is user/desktop.h.
#pragma once

#include <string>
#include <vector>

#include "user/desktop.h"

namespace user {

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

// ---- Files dropped (drag section) ----

// The window that takes a drop on hwnd: hwnd itself or the nearest parent
// with WS_EX_ACCEPTFILES; 0 when none does.
HWND DropTargetOf(HWND hwnd);
// Host files (UTF-8 paths) dropped on hwnd at a point in its client
// coordinates: posts WM_DROPFILES with a drop block to DropTargetOf(hwnd).
// Names CP932 cannot represent are left out. false when no window takes the
// drop or no name is left.
bool OnFilesDropped(HWND hwnd, POINT client, const std::vector<std::string>& hostPaths);

// ---- Dialog controls (dialogs section) ----

// The user clicked a button's widget: automatic boxes change, the dialog
// gets BN_CLICKED. A plain box's widget must show the core's state again.
void OnControlClicked(HWND control);
// The user changed an edit's text (CP932): the core keeps it (lower-cased
// for ES_LOWERCASE; the host shows what the core kept) and sends EN_CHANGE.
void OnControlTextEdited(HWND control, const char* text);
// The control's widget took the keyboard focus.
void OnControlFocused(HWND control);

// ---- Queries the driver may make at any time ----

// The window's backing surface; false for an unknown window.
bool WindowSurface(HWND hwnd, SurfaceView* view);
int MenuItemCount(HMENU menu);
bool GetMenuItem(HMENU menu, int position, MenuItemView* item);
// The window's system menu (its own copy), 0 when it has none.
HMENU SystemMenuOf(HWND hwnd);

}  // namespace user
