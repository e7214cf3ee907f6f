// Window classes and windows: creation and destruction with their message
// order, window words and styles, geometry (frame, client, minimised and
// maximised states), visibility, activation, text and window lookup.
#include <algorithm>

#include "kernel/handle_table.h"
#include "resources.h"
#include "user/instance_link.h"
#include "user/user_core.h"

namespace user {
namespace {

// The table owns the Window records; order, stacking and each window's children hold only handles.
// FreeTree has to take a handle out of all of them before the record goes.
struct WindowState {
  HandleTable<Window> table;
  std::vector<HWND> order;        // every live window, oldest first
  std::vector<HWND> stacking;     // top-level windows, bottom to top
  // Held by pointer so that Window::cls stays valid when the vector grows. Entries are marked
  // removed but not erased, because an atom is derived from the position.
  std::vector<std::unique_ptr<WindowClass>> classes;
  HWND active = 0;
  int cascade = 0;  // places windows created with CW_USEDEFAULT
};

WindowState& State() {
  static WindowState state;
  return state;
}

// Default positions run 0, 24, 48 up to 168 on both axes, then start again at 0.
constexpr int kCascadeStep = 24;
constexpr int kCascadeSteps = 8;

bool SameClassName(const std::string& a, const char* b) { return lstrcmpi(a.c_str(), b) == 0; }

// Removed classes are passed over, which lets a program register the same name again after
// UnregisterClass.
const WindowClass* FindClass(const char* name) {
  if (!name) return nullptr;
  for (const auto& c : State().classes)
    if (!c->removed && SameClassName(c->name, name)) return c.get();
  return nullptr;
}

// Does nothing when the handle isn't in the list, so callers needn't know whether it was.
void Erase(std::vector<HWND>& list, HWND hwnd) {
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// Climbs parent links until a window without WS_CHILD. The result is 0 for an unknown handle or a
// broken parent chain.
HWND TopLevelOf(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  while (w && IsChildStyle(*w)) w = GetWindow(w->parent);
  return w ? w->handle : 0;
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so
// neighbours sharing an edge don't both claim a point.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Each edge is cut to 16 bits, so callers can compute in int; a value outside -32768..32767 wraps,
// as 40000 becomes -25536.
RECT Rect(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
          static_cast<int16_t>(b)};
}

// The outer frame of a maximised top-level window: the client fills the
// screen's width, the frame border lies outside it.
RECT MaximizedFrame(const Window& w) {
  // With a 4 pixel border on a screen 640 wide the frame runs from -4 to 644; taking 4 off each
  // side leaves 640 for the client and any vertical bar.
  NonClient nc = NonClientOf(w);
  int cx, cy;
  ScreenSizeOf(&cx, &cy);
  return Rect(-nc.border, -nc.border, cx + nc.border, cy + nc.borderY);
}

// The position WM_MOVE carries, x in the low word and y in the high word: relative to the parent's
// client area for a child, in screen coordinates otherwise.
LPARAM ClientOriginParam(const Window& w) {
  POINT p = ClientOrigin(w);
  if (IsChildStyle(w)) {
    if (const Window* parent = GetWindow(w.parent)) {
      POINT q = ClientOrigin(*parent);
      p.x = static_cast<int16_t>(p.x - q.x);
      p.y = static_cast<int16_t>(p.y - q.y);
    }
  }
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

void SendSize(HWND hwnd, WPARAM type) {
  Window* w = GetWindow(hwnd);
  if (!w) return;
  // Recorded before the message goes out, so a ReportSize reached from inside the WM_SIZE handler
  // doesn't report the same size again.
  w->reportedCx = w->clientCx;
  w->reportedCy = w->clientCy;
  SendMessage(hwnd, WM_SIZE, type,
              MAKELPARAM(static_cast<WORD>(w->clientCx), static_cast<WORD>(w->clientCy)));
}

// After a child moved, resized or hid: the parent repaints what it uncovered.
void InvalidateUnderChild(const Window& child, const RECT& oldRect) {
  // The child must still have WS_VISIBLE when this is called, so callers that hide a window call
  // it before clearing the bit. oldRect is in the parent's client coordinates, like a child's
  // rect.
  if (!IsChildStyle(child) || !(child.style & WS_VISIBLE)) return;
  if (Window* parent = GetWindow(child.parent)) InvalidateClient(*parent, oldRect, true);
}

void SendActivate(HWND hwnd, WPARAM state, HWND other) {
  Window* w = GetWindow(hwnd);
  if (!w) return;
  // The low word names the other window of the change, the high word is 1 when hwnd itself is
  // minimised.
  SendMessage(hwnd, WM_ACTIVATE, state, MAKELPARAM(other, w->minimized ? 1 : 0));
}

void Minimize(Window& w) {
  if (w.minimized || IsChildStyle(w)) return;
  // A maximised window already saved its normal frame; saving rect now would replace that with the
  // maximised one. The maximized flag stays set underneath.
  if (!w.maximized) w.restoreRect = w.rect;
  // Set before UpdateGeometry, which gives a minimised window a client size of 0 by 0.
  w.minimized = true;
  UpdateGeometry(w);
  Driver().Show(w.handle, ShowState::kMinimized);
  // Sent last, because the window procedure may destroy the window and w must not be used
  // afterwards.
  SendSize(w.handle, SIZE_MINIMIZED);
}

void Maximize(Window& w) {
  // A window minimised from the maximised state has both flags and still has to come back up, so
  // only the visible maximised state returns early.
  if (w.maximized && !w.minimized) return;
  if (IsChildStyle(w)) return;
  // While minimised, restoreRect already holds the normal frame, possibly updated by MoveWindow,
  // and must be kept.
  if (!w.minimized) w.restoreRect = w.rect;
  w.minimized = false;
  w.maximized = true;
  w.rect = MaximizedFrame(w);
  UpdateGeometry(w);
  Driver().Show(w.handle, ShowState::kMaximized);
  InvalidateClient(w, Rect(0, 0, w.clientCx, w.clientCy), true);
  SendSize(w.handle, SIZE_MAXIMIZED);
}

// A captioned top-level window keeps its caption and menu bar on the
// screen that holds its top-left corner (else the nearest one): its whole
// width when it fits, else its left edge at the screen's.
// Applied when the window shows (its program has sized it by then; a
// saved position comes in this way) and on restore, whose rectangle may
// have been computed while the window was minimised. true when it moved.
bool KeepCaptionOnScreen(Window& w) {
  if (IsChildStyle(w) || (w.style & WS_CAPTION) != WS_CAPTION) return false;
  RECT screen = ScreenAreaAt({w.rect.left, w.rect.top});
  NonClient nc = NonClientOf(w);
  int cx = w.rect.right - w.rect.left, cy = w.rect.bottom - w.rect.top;
  int x = std::clamp<int>(w.rect.left, screen.left, std::max<int>(screen.left, screen.right - cx));
  int y = std::clamp<int>(w.rect.top, screen.top, std::max<int>(screen.top, screen.bottom - nc.top));
  if (x == w.rect.left && y == w.rect.top) return false;
  w.rect = Rect(x, y, x + cx, y + cy);
  return true;
}

// Brings a normal top-level window that is about to show onto the screen
// (see KeepCaptionOnScreen) and tells it that it moved.
void PlaceOnScreen(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  if (!w || w->minimized || w->maximized || !KeepCaptionOnScreen(*w)) return;
  // The normal frame has changed, so the saved one follows it.
  w->restoreRect = w->rect;
  UpdateGeometry(*w);
  // The size stays the same, so only WM_MOVE is needed. Its handler may destroy the window, which
  // is why callers look the handle up again.
  SendMessage(hwnd, WM_MOVE, 0, ClientOriginParam(*w));
}

void Restore(Window& w) {
  if (!w.minimized && !w.maximized) return;
  // Both flags go at once: a window minimised from the maximised state returns to its normal
  // frame. They must be clear before UpdateGeometry, or the client would stay empty.
  w.minimized = w.maximized = false;
  w.rect = w.restoreRect;
  KeepCaptionOnScreen(w);
  UpdateGeometry(w);
  Driver().Show(w.handle, ShowState::kNormal);
  InvalidateClient(w, Rect(0, 0, w.clientCx, w.clientCy), true);
  SendSize(w.handle, SIZE_RESTORED);
}

// Sets WS_VISIBLE (with WM_SHOWWINDOW) and shows the native window.
void MakeVisible(Window& w) {
  if (w.style & WS_VISIBLE) return;
  // The handle is kept because the messages below can free the record behind w.
  HWND hwnd = w.handle;
  // The program hears of the change while WS_VISIBLE is still clear, so IsWindowVisible in the
  // handler gives the old state.
  SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
  PlaceOnScreen(hwnd);
  Window* again = GetWindow(hwnd);
  if (!again) return;
  again->style |= WS_VISIBLE;
  // Minimised is tested first since a window can carry both flags.
  ShowState state = again->minimized   ? ShowState::kMinimized
                    : again->maximized ? ShowState::kMaximized
                                       : ShowState::kNormal;
  Driver().Show(hwnd, state);
  InvalidateClient(*again, Rect(0, 0, again->clientCx, again->clientCy), true);
}

void MakeHidden(Window& w) {
  if (!(w.style & WS_VISIBLE)) return;
  HWND hwnd = w.handle;
  SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
  Window* again = GetWindow(hwnd);
  if (!again) return;
  // Has to come before the bit is cleared, as InvalidateUnderChild ignores hidden children.
  InvalidateUnderChild(*again, again->rect);
  again->style &= ~WS_VISIBLE;
  Driver().Show(hwnd, ShowState::kHidden);
  if (State().active == hwnd) {
    // Cleared before the message, so GetActiveWindow inside the handler already returns 0.
    State().active = 0;
    SendActivate(hwnd, WA_INACTIVE, 0);
  }
}

// The default position and size of an overlapped window.
void PlaceDefault(Window& w, int x, int y, int cx, int cy) {
  int screenCx, screenCy;
  ScreenSizeOf(&screenCx, &screenCy);
  // Only the low 16 bits are compared, so the default is recognised whether or not the caller's
  // value was sign-extended. A default x also replaces y, whatever y was.
  if (static_cast<int16_t>(x) == CW_USEDEFAULT) {
    // The counter moves only for windows that ask for a default position; the first lands at 0,
    // the second at 24, the ninth at 0 again.
    int step = State().cascade++ % kCascadeSteps;
    x = y = step * kCascadeStep;
  }
  // A default width sets the height too: a 640 by 480 screen gives 480 by 360.
  if (static_cast<int16_t>(cx) == CW_USEDEFAULT) {
    cx = screenCx * 3 / 4;
    cy = screenCy * 3 / 4;
  }
  w.rect = Rect(x, y, x + cx, y + cy);
}

// Sends WM_NCDESTROY and frees the window's records, children first.
void FreeTree(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  if (!w) return;
  // A copy, because each child's FreeTree erases its handle from w->children.
  std::vector<HWND> children = w->children;
  for (HWND c : children) FreeTree(c);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  // The handler may have destroyed the window itself, so the record is fetched again.
  w = GetWindow(hwnd);
  if (!w) return;
  // Cleared after WM_NCDESTROY so that input state, messages and timers the handler set up for
  // this window go too.
  ForgetWindowInput(hwnd);
  ForgetWindowMessages(hwnd);
  ForgetWindowTimers(hwnd);
  if (w->native) Driver().DestroyNativeWindow(hwnd);
  // Only a top-level window destroys its menu bar; for a child the menu argument was an id.
  HMENU menu = IsChildStyle(*w) ? 0 : w->menu;
  HMENU systemMenu = w->systemMenu;
  // Cleared first, so the record no longer refers to menus that are being destroyed.
  w->menu = w->systemMenu = 0;
  if (menu) DestroyMenu(menu);
  if (systemMenu) DestroyMenu(systemMenu);
  FreeSurface(*w);
  if (Window* parent = GetWindow(w->parent)) Erase(parent->children, hwnd);
  WindowState& s = State();
  Erase(s.order, hwnd);
  Erase(s.stacking, hwnd);
  if (s.active == hwnd) s.active = 0;
  // Must be last: the table owns the record, and w is invalid after this.
  s.table.Remove(hwnd);
}

// WM_DESTROY to the window, then to each child still alive.
void SendDestroyTree(HWND hwnd) {
  // Parents hear first here, while FreeTree works from the children up.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  Window* w = GetWindow(hwnd);
  if (!w) return;
  // A copy again, since a handler may destroy or add children during the walk.
  std::vector<HWND> children = w->children;
  for (HWND c : children) {
    Window* child = GetWindow(c);
    if (child && !child->destroying) {
      // Marked so that a DestroyWindow on this child from its own handler returns at once and
      // doesn't start a second teardown.
      child->destroying = true;
      SendDestroyTree(c);
    }
  }
}

// Expects that the caller has already found the point inside hwnd, and returns hwnd itself when no
// child takes it.
HWND DeepestChildAt(HWND hwnd, POINT screen) {
  Window* w = GetWindow(hwnd);
  if (!w) return 0;
  // Children are stored bottom to top, so the reverse walk meets the uppermost first.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = GetWindow(*it);
    // Hidden and disabled children let the point through to a sibling below them or to the parent.
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (Contains(ScreenFrame(*c), screen)) return DeepestChildAt(*it, screen);
  }
  return hwnd;
}

}  // namespace

// The pointer is good only while the window exists. Any SendMessage can run program code that
// destroys it, so callers keep the HWND and call this again after sending.
Window* GetWindow(HWND hwnd) { return State().table.Get(hwnd); }

// Returned by value, so windows can be created or destroyed while the caller walks the list.
std::vector<HWND> AllWindows() { return State().order; }

// Follows creation order, not stacking; WindowFromPoint uses the stacking list instead.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> result;
  for (HWND h : State().order)
    if (Window* w = GetWindow(h); w && !IsChildStyle(*w)) result.push_back(h);
  return result;
}

NonClient NonClientOf(const Window& w) {
  FrameMetrics m = CurrentMetrics();
  NonClient nc = {};
  bool child = IsChildStyle(w);
  // The first matching style wins. A captioned window without WS_THICKFRAME takes the dialog
  // frame, since WS_CAPTION includes that bit; a captioned child falls through to the thin border.
  if (!child && (w.style & WS_THICKFRAME)) {
    nc.border = m.frameX;
    nc.borderY = m.frameY;
  } else if (!child && (w.style & WS_DLGFRAME)) {
    nc.border = m.dlgFrameX;
    nc.borderY = m.dlgFrameY;
  } else if (w.style & WS_BORDER) {
    nc.border = m.borderX;
    nc.borderY = m.borderY;
  }
  if ((w.style & WS_CAPTION) == WS_CAPTION) nc.caption = m.caption;
  if (!child && w.menu) nc.menuBar = m.menuBar;
  nc.left = nc.border;
  // With a border of 4, a caption of 20 and a menu bar of 18 the client starts 42 below the
  // frame's top.
  nc.top = nc.border + nc.caption + nc.menuBar;
  // The vertical bar takes its width from the right side, the horizontal bar its height from the
  // bottom.
  nc.right = nc.border + ((w.style & WS_VSCROLL) ? m.vscrollWidth : 0);
  nc.bottom = nc.borderY + ((w.style & WS_HSCROLL) ? m.hscrollHeight : 0);
  return nc;
}

// Calls ClientOrigin for the parent, which calls back here, so nested children add up level by
// level until a top-level window. A child at (10, 20) in a parent whose client starts at (100,
// 150) gives (110, 170).
POINT FrameOrigin(const Window& w) {
  POINT p = {w.rect.left, w.rect.top};
  if (IsChildStyle(w)) {
    if (const Window* parent = GetWindow(w.parent)) {
      POINT q = ClientOrigin(*parent);
      p.x = static_cast<int16_t>(p.x + q.x);
      p.y = static_cast<int16_t>(p.y + q.y);
    }
  }
  return p;
}

POINT ClientOrigin(const Window& w) {
  POINT p = FrameOrigin(w);
  NonClient nc = NonClientOf(w);
  return {static_cast<int16_t>(p.x + nc.left), static_cast<int16_t>(p.y + nc.top)};
}

// Minimising leaves rect alone, so a minimised window still yields the frame it had before.
RECT ScreenFrame(const Window& w) {
  POINT p = FrameOrigin(w);
  return Rect(p.x, p.y, p.x + (w.rect.right - w.rect.left), p.y + (w.rect.bottom - w.rect.top));
}

WPARAM SizeType(const Window& w) {
  return w.minimized ? SIZE_MINIMIZED : w.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

bool UpdateGeometry(Window& w) {
  int oldCx = w.clientCx, oldCy = w.clientCy;
  NonClient nc = NonClientOf(w);
  // The surface isn't resized in this state; it is brought up to date when the window gets a
  // client area again.
  if (w.minimized) {
    w.clientCx = w.clientCy = 0;
  } else {
    // A frame narrower than its own borders gives 0: width 6 with borders of 4 on each side would
    // otherwise be -2.
    w.clientCx = std::max(0, w.rect.right - w.rect.left - nc.left - nc.right);
    w.clientCy = std::max(0, w.rect.bottom - w.rect.top - nc.top - nc.bottom);
    ResizeSurface(w);
  }
  // During creation this is false until the driver has made its window, so nothing is sent for a
  // handle the driver doesn't have.
  if (w.native) {
    WindowGeometry g;
    if (IsChildStyle(w)) {
      // For a child, frame and content are the same rectangle, and the client offset includes
      // border and caption.
      g.frame = g.content = w.rect;
      g.client = Rect(nc.left, nc.top, nc.left + w.clientCx, nc.top + w.clientCy);
    } else {
      // For a top-level window the content lies inside border and caption, and the client is
      // relative to it. A frame at (100, 100) with border 4, caption 20 and menu bar 18 has
      // content at (104, 124) and client at (0, 18), which agrees with ClientOrigin's (104, 142).
      g.frame = ScreenFrame(w);
      g.content = Rect(g.frame.left + nc.border, g.frame.top + nc.border + nc.caption,
                       g.frame.right - nc.border, g.frame.bottom - nc.borderY);
      g.client = Rect(0, nc.menuBar, w.clientCx, nc.menuBar + w.clientCy);
    }
    g.menuBar = nc.menuBar > 0;
    Driver().SetGeometry(w.handle, g);
    // Both bars are passed on each time, as their visibility follows the style that may just have
    // changed.
    for (int bar : {SB_HORZ, SB_VERT}) {
      const ScrollBar& b = w.bars[bar];
      bool shown = (w.style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
      Driver().SetScrollBar(w.handle, bar, {shown, b.minPos, b.maxPos, b.pos});
    }
  }
  // No WM_SIZE is sent from here; the caller follows with ReportSize or SendSize when the program
  // should hear of it.
  return oldCx != w.clientCx || oldCy != w.clientCy;
}

void DeactivateWindow(HWND top) {
  // A late notice about a window that has already lost the activation is ignored.
  if (State().active != top) return;
  State().active = 0;
  SendActivate(top, WA_INACTIVE, 0);
}

void ReportSize(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  // The reported size starts at -1 by -1, which no client size equals, so a window that has had no
  // WM_SIZE always gets one.
  if (w && (w->clientCx != w->reportedCx || w->clientCy != w->reportedCy))
    SendSize(hwnd, SizeType(*w));
}

}  // namespace user

using namespace user;

// RegisterClass
WORD RegisterClass(const WNDCLASS* wc) {
  // FindClass ignores case, so "Main" is refused while "MAIN" is registered.
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 ||
      wc->cbClsExtra < 0 || FindClass(wc->lpszClassName))
    return 0;
  auto c = std::make_unique<WindowClass>();
  c->wc = *wc;
  c->name = wc->lpszClassName;
  if (wc->lpszMenuName) c->menuName = wc->lpszMenuName;
  // The caller's strings may go away after this call, so the pointers are cleared and the rest of
  // the code reads name and menuName.
  c->wc.lpszClassName = nullptr;  // the copies above hold the names
  c->wc.lpszMenuName = nullptr;
  State().classes.push_back(std::move(c));
  // The atom is 0xC000 plus the position: the first class gets 0xC000, the third 0xC002.
  return static_cast<WORD>(0xC000 + State().classes.size() - 1);
}

// UnregisterClass
BOOL UnregisterClass(const char* className, HINSTANCE) {
  const WindowClass* cls = FindClass(className);
  if (!cls) return FALSE;
  // A class can't go while a live window uses it, because that window keeps a pointer to it.
  for (HWND h : State().order)
    if (const Window* w = GetWindow(h); w && w->cls == cls) return FALSE;
  const_cast<WindowClass*>(cls)->removed = true;
  return TRUE;
}

// CreateWindowEx
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
  const WindowClass* cls = FindClass(className);
  if (!cls) return 0;
  bool child = (style & WS_CHILD) != 0;
  if (child && !GetWindow(parent)) return 0;
  if (parent && !GetWindow(parent)) return 0;

  auto record = std::make_unique<Window>();
  Window& w = *record;
  w.cls = cls;
  w.proc = cls->wc.lpfnWndProc;
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.instance = instance;
  w.title = title ? title : "";
  w.words.assign((static_cast<size_t>(cls->wc.cbWndExtra) + 3) / 4, 0);
  bool popup = !child && (style & WS_POPUP) && !(style & WS_CAPTION);
  if (child) {
    w.parent = parent;
    w.id = menu;
  } else {
    w.owner = TopLevelOf(parent);
    w.menu = menu;
  }
  if (child || popup) {
    // Placed where asked; CW_USEDEFAULT counts as 0 here.
    auto given = [](int v) { return static_cast<int16_t>(v) == CW_USEDEFAULT ? 0 : v; };
    w.rect = Rect(given(x), given(y), given(x) + given(cx), given(y) + given(cy));
  } else {
    PlaceDefault(w, x, y, cx, cy);
  }
  w.restoreRect = w.rect;

  HWND hwnd = State().table.Add(std::move(record));
  if (!hwnd) return 0;
  Window* win = GetWindow(hwnd);
  win->handle = hwnd;
  if (!child && !win->menu && !cls->menuName.empty())
    win->menu = LoadMenu(instance, cls->menuName.c_str());
  State().order.push_back(hwnd);
  if (child)
    GetWindow(parent)->children.push_back(hwnd);
  else
    State().stacking.push_back(hwnd);

  NativeWindowShape shape = {child   ? NativeKind::kChild
                           : popup ? NativeKind::kPopup
                                   : NativeKind::kOverlapped,
                           child ? parent : win->owner, win->style, exStyle};
  win->native = Driver().CreateNativeWindow(hwnd, shape);
  if (!win->native) {
    win->destroying = true;
    FreeTree(hwnd);
    return 0;
  }
  UpdateGeometry(*win);
  Driver().SetTitle(hwnd, win->title.c_str());
  if (!win->title.empty()) NoteShownText(child ? "text" : "title", win->title.c_str());
  if (!child) {
    Driver().SetMenuBar(hwnd, win->menu);
    NoteShownMenu(win->menu);
    if (cls->wc.hIcon) {
      PictureView icon;
      if (IconPicture(cls->wc.hIcon, &icon)) Driver().SetIcon(hwnd, icon);
    }
  }

  CREATESTRUCT cs = {param,
                     instance,
                     win->menu,
                     parent,
                     static_cast<int16_t>(win->rect.bottom - win->rect.top),
                     static_cast<int16_t>(win->rect.right - win->rect.left),
                     win->rect.top,
                     win->rect.left,
                     static_cast<LONG>(style),
                     title,
                     className,
                     exStyle};
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  if (!SendMessage(hwnd, WM_NCCREATE, 0, csParam) || !GetWindow(hwnd) ||
      SendMessage(hwnd, WM_CREATE, 0, csParam) == -1 || !GetWindow(hwnd)) {
    DestroyWindow(hwnd);
    return 0;
  }
  SendSize(hwnd, SIZE_RESTORED);
  if (Window* again = GetWindow(hwnd)) SendMessage(hwnd, WM_MOVE, 0, ClientOriginParam(*again));
  win = GetWindow(hwnd);
  if (!win) return 0;
  InvalidateClient(*win, Rect(0, 0, win->clientCx, win->clientCy), true);
  if (style & WS_VISIBLE) {
    PlaceOnScreen(hwnd);
    if (!(win = GetWindow(hwnd))) return 0;
    win->style |= WS_VISIBLE;
    Driver().Show(hwnd, ShowState::kNormal);
    if (!child) SetActiveWindow(hwnd);
  }
  return GetWindow(hwnd) ? hwnd : 0;
}

// CreateWindow
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int cx,
                  int cy, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, title, style, x, y, cx, cy, parent, menu, instance, param);
}

// DestroyWindow
BOOL DestroyWindow(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (!w) return FALSE;
  // A handler that calls DestroyWindow on a window already being destroyed ends here; without this
  // the teardown would nest.
  if (w->destroying) return TRUE;
  w->destroying = true;
  // Owned popups go first, with their owner.
  for (HWND h : TopLevelWindows())
    if (Window* owned = GetWindow(h); owned && owned->owner == hwnd) DestroyWindow(h);
  // Destroying the owned windows ran their handlers, which may have removed this one.
  w = GetWindow(hwnd);
  if (!w) return TRUE;
  // As on the original, an active owned window hands the activation (and
  // so the keyboard) back to its owner, before it goes: the host moves its
  // focus while this window still shows.
  if (Window* o = GetWindow(w->owner);
      State().active == hwnd && o && !o->destroying && (o->style & WS_VISIBLE)) {
    SetActiveWindow(w->owner);
    w = GetWindow(hwnd);
    if (!w) return TRUE;
  }
  if (w->style & WS_VISIBLE) {
    InvalidateUnderChild(*w, w->rect);
    Driver().Show(hwnd, ShowState::kHidden);
  }
  // Two passes: every remaining window in the tree gets WM_DESTROY while the records still exist,
  // then FreeTree removes them from the deepest child up.
  SendDestroyTree(hwnd);
  FreeTree(hwnd);
  return TRUE;
}

// GetWindowLong
LONG_PTR GetWindowLong(HWND hwnd, int index) {
  Window* w = CheckWindow(hwnd);
  if (!w) return 0;
  switch (index) {
    // Going through LONG extends the sign, so a style with the top bit set, such as WS_POPUP,
    // reads as negative where LONG_PTR is 64 bits wide.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_ID: return w->id;
    case GWL_HWNDPARENT: return IsChildStyle(*w) ? w->parent : w->owner;
    case GWL_HINSTANCE: return w->instance;
  }
  // Extra words are addressed by byte offset in steps of 4. With cbWndExtra 8, offsets 0 and 4 are
  // valid; 2, 8 and unhandled negative indices give 0.
  if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= w->words.size()) return 0;
  return w->words[index / 4];
}

// SetWindowLong
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  Window* w = CheckWindow(hwnd);
  if (!w) return 0;
  // Read before anything changes, because the previous value is the result.
  LONG_PTR old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      // A window's kind is fixed at creation; visibility follows ShowWindow.
      DWORD keep = WS_CHILD | WS_POPUP | WS_VISIBLE;
      // The kept bits come from the current style and the others from value, so clearing
      // WS_VISIBLE here has no effect.
      w->style = (static_cast<DWORD>(value) & ~keep) | (w->style & keep);
      // Borders, caption and bars may have changed. No WM_SIZE goes out, so a new client size
      // stays unreported until the next ReportSize or SendSize.
      UpdateGeometry(*w);
      Driver().SetNativeStyle(hwnd, w->style, w->exStyle);
      return old;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      Driver().SetNativeStyle(hwnd, w->style, w->exStyle);
      return old;
    case GWL_WNDPROC:
      // A null procedure is refused and the old one stays, since messages need something to call.
      if (!value) return 0;
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_ID: w->id = static_cast<UINT>(value); return old;
    // Parent, owner and instance can be read but not changed through this call.
    case GWL_HWNDPARENT:
    case GWL_HINSTANCE: return 0;
  }
  if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= w->words.size()) return 0;
  w->words[index / 4] = value;
  return old;
}

// MoveWindow
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  Window* w = CheckWindow(hwnd);
  if (!w || cx < 0 || cy < 0) return FALSE;
  RECT next = Rect(x, y, x + cx, y + cy);
  // The new frame waits in restoreRect until Restore uses it; no message is sent and nothing is
  // redrawn.
  if (w->minimized) {
    w->restoreRect = next;
    return TRUE;
  }
  RECT old = w->rect;
  // Taken before rect changes, to decide below whether the client area moved.
  POINT oldOrigin = ClientOrigin(*w);
  int oldCx = w->clientCx, oldCy = w->clientCy;
  // A window given an explicit frame counts as normal from here on.
  w->maximized = false;
  w->rect = next;
  UpdateGeometry(*w);
  bool moved = old.left != next.left || old.top != next.top;
  bool sized = oldCx != w->clientCx || oldCy != w->clientCy;
  if (moved || sized) InvalidateUnderChild(*w, old);
  if (sized) {
    // Either flag asks for a full repaint, whichever dimension changed.
    UINT redraw = w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW);
    if (redraw) {
      InvalidateClient(*w, Rect(0, 0, w->clientCx, w->clientCy), true);
    } else {
      // Only the newly exposed strips need paint: growing from 100 to 150 wide invalidates x from
      // 100 to 150, and shrinking adds nothing.
      if (w->clientCx > oldCx) InvalidateClient(*w, Rect(oldCx, 0, w->clientCx, w->clientCy), true);
      if (w->clientCy > oldCy) InvalidateClient(*w, Rect(0, oldCy, w->clientCx, w->clientCy), true);
    }
  }
  if (repaint) InvalidateClient(*w, Rect(0, 0, w->clientCx, w->clientCy), true);
  POINT origin = ClientOrigin(*w);
  // Compares client origins, since that is the position WM_MOVE reports.
  if (origin.x != oldOrigin.x || origin.y != oldOrigin.y)
    SendMessage(hwnd, WM_MOVE, 0, ClientOriginParam(*w));
  // Takes the handle because the WM_MOVE handler may have destroyed the window; ReportSize looks
  // it up itself.
  ReportSize(hwnd);
  return TRUE;
}

// GetWindowRect
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = CheckWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenFrame(*w);
  return TRUE;
}

// GetClientRect
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = CheckWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = Rect(0, 0, w->clientCx, w->clientCy);
  return TRUE;
}

// ShowWindow
BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = CheckWindow(hwnd);
  if (!w) return FALSE;
  // The result is the visibility before the command, so it is read before any handler runs.
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  bool activate = !IsChildStyle(*w);
  switch (command) {
    case SW_HIDE:
      MakeHidden(*w);
      return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // Visibility comes first and the state change second; each sends messages, hence the new
      // lookup between them.
      MakeVisible(*w);
      if ((w = GetWindow(hwnd))) Minimize(*w);
      // Of the three minimising commands only SW_SHOWMINIMIZED also activates.
      activate = activate && command == SW_SHOWMINIMIZED;
      break;
    case SW_SHOWMAXIMIZED:
      MakeVisible(*w);
      if ((w = GetWindow(hwnd))) Maximize(*w);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      MakeVisible(*w);
      if ((w = GetWindow(hwnd))) Restore(*w);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      MakeVisible(*w);
      activate = false;
      break;
    case SW_SHOW:
      MakeVisible(*w);
      break;
    default:
      return wasVisible;
  }
  // The handle is checked again, as the steps above may have ended the window.
  if (activate && GetWindow(hwnd)) SetActiveWindow(hwnd);
  return wasVisible;
}

// IsWindow
BOOL IsWindow(HWND hwnd) { return GetWindow(hwnd) != nullptr; }

// IsWindowVisible
BOOL IsWindowVisible(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (!w) return FALSE;
  // A child counts as visible only if each ancestor up to the top-level window is; an owner's
  // state doesn't matter.
  for (; w; w = IsChildStyle(*w) ? GetWindow(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

// IsIconic
BOOL IsIconic(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  return w && w->minimized;
}

// IsZoomed
BOOL IsZoomed(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  // Minimising keeps the maximized flag, so both must be looked at.
  return w && w->maximized && !w->minimized;
}

// OpenIcon
BOOL OpenIcon(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (!w) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

// CloseWindow
BOOL CloseWindow(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (!w || IsChildStyle(*w)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

// EnableWindow
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = CheckWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Both branches require a real change, so repeating the same request sends no second WM_ENABLE.
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Driver().SetNativeStyle(hwnd, w->style, w->exStyle);
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Goes out while the window is still enabled, so that it can end what it was doing. The
    // handler may destroy it, hence the lookup that follows.
    SendCancelMode(hwnd);
    if (!(w = GetWindow(hwnd))) return FALSE;
    w->style |= WS_DISABLED;
    Driver().SetNativeStyle(hwnd, w->style, w->exStyle);
    // A disabled window must not keep the keyboard, neither itself nor through a child holding the
    // focus.
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(0);
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// IsWindowEnabled
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// SetWindowText
BOOL SetWindowText(HWND hwnd, const char* text) {
  if (!CheckWindow(hwnd)) return FALSE;
  // Goes through the window procedure, so a window can handle its text itself. A null text is sent
  // as an empty string.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

// GetWindowText
int GetWindowText(HWND hwnd, char* buffer, int size) {
  if (!CheckWindow(hwnd) || !buffer || size <= 0) return 0;
  // The count is capped at 0xFFFF; the window procedure fills the buffer and its result is
  // returned.
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                  reinterpret_cast<LPARAM>(buffer)));
}

// GetWindowTextLength
int GetWindowTextLength(HWND hwnd) {
  if (!CheckWindow(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// FindWindow
HWND FindWindow(const char* className, const char* title) {
  for (HWND h : TopLevelWindows()) {
    Window* w = GetWindow(h);
    // A null class or title matches any window, and the oldest match wins. The class ignores case,
    // while the title must match exactly.
    if (className && !SameClassName(w->cls->name, className)) continue;
    if (title && w->title != title) continue;
    return h;
  }
  // A class without a window here may have one in another program.
  return className && !title ? FindRemoteWindow(className) : 0;
}

// WindowFromPoint
HWND WindowFromPoint(POINT point) {
  const std::vector<HWND>& stack = State().stacking;
  // Topmost windows are sought in a first pass because the stacking list doesn't keep them apart:
  // activating an ordinary window puts it at the end, above them.
  for (bool topmost : {true, false}) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      Window* w = GetWindow(*it);
      // Minimised windows keep their earlier rect and would otherwise catch points where nothing
      // is shown.
      if (!w || !(w->style & WS_VISIBLE) || w->minimized) continue;
      if (((w->exStyle & WS_EX_TOPMOST) != 0) != topmost) continue;
      if (Contains(ScreenFrame(*w), point)) return DeepestChildAt(*it, point);
    }
  }
  return 0;
}

// GetParent
HWND GetParent(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (!w) return 0;
  return IsChildStyle(*w) ? w->parent : w->owner;
}

// IsChild
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = GetWindow(hwnd);
  if (!GetWindow(parent)) return FALSE;
  // Follows parent links to any depth, but not owner links; a window is not its own child.
  while (w && IsChildStyle(*w)) {
    if (w->parent == parent) return TRUE;
    w = GetWindow(w->parent);
  }
  return FALSE;
}

// ScreenToClient
void ScreenToClient(HWND hwnd, POINT* point) {
  Window* w = CheckWindow(hwnd);
  if (!w || !point) return;
  // Subtracts the client's screen origin: with the client at (104, 142), screen point (110, 150)
  // becomes (6, 8). ClientToScreen adds the same origin back.
  POINT o = ClientOrigin(*w);
  point->x = static_cast<int16_t>(point->x - o.x);
  point->y = static_cast<int16_t>(point->y - o.y);
}

// ClientToScreen
void ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = CheckWindow(hwnd);
  if (!w || !point) return;
  POINT o = ClientOrigin(*w);
  point->x = static_cast<int16_t>(point->x + o.x);
  point->y = static_cast<int16_t>(point->y + o.y);
}

// GetActiveWindow
HWND GetActiveWindow() { return State().active; }

// SetActiveWindow: WM_ACTIVATE(WA_INACTIVE) to the old active window, then
// WM_ACTIVATE(WA_ACTIVE) to the new one, whose default handling focuses it.
HWND SetActiveWindow(HWND hwnd) {
  WindowState& s = State();
  // Only top-level windows are active, so a child's handle activates the window it sits in.
  HWND top = TopLevelOf(hwnd);
  HWND old = s.active;
  if (!top) return 0;
  if (top == old) return old;
  // Moved to the end of the list, which is the top. An already active window returned above, so it
  // isn't raised again.
  Erase(s.stacking, top);
  s.stacking.push_back(top);
  // Recorded before the messages, so GetActiveWindow inside either handler returns the new window.
  s.active = top;
  if (GetWindow(old)) SendActivate(old, WA_INACTIVE, top);
  Driver().Activate(top);
  // The WA_INACTIVE handler or the driver call may have activated another window or destroyed this
  // one; then the message would be out of date and is left out.
  if (s.active == top) SendActivate(top, WA_ACTIVE, old);
  return old;
}
