// User area of the platform layer: windows and classes, the message queue,
// painting, input, capture and focus, timers, scroll bars, menus, cursors and
// icons, system metrics and colours, and the program entry.
//
// Semantics and message packing are the 16-bit platform's: wParam is 16 bits,
// WM_COMMAND carries the id in wParam and (control, notification) in lParam,
// mouse points are signed 16-bit halves of lParam. LPARAM, LRESULT and window
// word 0 are pointer-sized, so an object pointer fits in them. Text is CP932.
// The host desktop is reached only through the sections of user/desktop.h;
// without them the layer runs headless (user/headless_desktop.h).
#pragma once

#include <cstdint>

#include "gdi.h"
#include "kernel.h"

typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HACCEL;

typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t LONG_PTR;

typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND hwnd, UINT message, UINT id, DWORD time);
typedef LRESULT (*FARPROC)();

constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
// The signed 16-bit halves of a mouse lParam.
constexpr int16_t GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(lp & 0xFFFF); }
constexpr int16_t GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }

// ---- Structures -------------------------------------------------------------
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;  // bytes of window words; index 0 holds a pointer
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;  // cursor position (screen) when the message was queued
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when the background was not erased
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};

struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int16_t cy, cx, y, x;
  LONG style;
  const char* lpszName;
  const char* lpszClass;
  DWORD dwExStyle;
};

// ---- Messages ---------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSELAST = 0x0209;
// The wheel (a later platform's message; the 16-bit one had no wheel):
// wParam the signed rotation, WHEEL_DELTA per notch, positive away from the
// user; lParam the pointer's screen point. Posted to the window under the
// pointer; DefWindowProc scrolls the window's bar one line per notch (the
// vertical one, else the horizontal one) or passes it to a child's parent.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr int WHEEL_DELTA = 120;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE wParam.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// Mouse message wParam: buttons and keys held.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// ---- Window styles ----------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;

// ---- Class styles -------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// x, y, width or height chosen by the system.
constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// ---- ShowWindow commands, WM_SIZE types -------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// ---- Window words -------------------------------------------------------------
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// ---- PeekMessage --------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// ---- Scroll bars ----------------------------------------------------------------
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_ENDSCROLL = 8;

// ---- Menus ------------------------------------------------------------------------
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_SEPARATOR = 0x0800;

// ---- System commands (the low 4 bits are the system's own) -------------------
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;

// ---- WM_NCHITTEST results -----------------------------------------------------
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTGROWBOX = 4;
constexpr LRESULT HTSIZE = 4;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;

// ---- System metrics ---------------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_DBCSENABLED = 42;
constexpr int SM_CMETRICS = 43;

// ---- System colours -----------------------------------------------------------------
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---- Standard cursors and icons (names given as numbers) -------------------------
constexpr WORD IDC_ARROW = 32512;
constexpr WORD IDC_IBEAM = 32513;
constexpr WORD IDC_WAIT = 32514;
constexpr WORD IDC_CROSS = 32515;
constexpr WORD IDC_UPARROW = 32516;
constexpr WORD IDC_SIZE = 32640;
constexpr WORD IDC_ICON = 32641;
constexpr WORD IDC_SIZENWSE = 32642;
constexpr WORD IDC_SIZENESW = 32643;
constexpr WORD IDC_SIZEWE = 32644;
constexpr WORD IDC_SIZENS = 32645;

constexpr WORD IDI_APPLICATION = 32512;
constexpr WORD IDI_HAND = 32513;
constexpr WORD IDI_QUESTION = 32514;
constexpr WORD IDI_EXCLAMATION = 32515;
constexpr WORD IDI_ASTERISK = 32516;

// ---- Virtual keys -------------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'-'9' and 'A'-'Z' are their ASCII codes.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

// ---- Classes and windows ----------------------------------------------------------
// Classes belong to the program. A second registration of a name fails (0)
// and leaves the first in force. Returns the class atom, 0 on failure.
WORD RegisterClass(const WNDCLASS* wc);
// Removes a class no window uses any more; FALSE when it is unknown or a
// window of it exists.
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// Sends WM_NCCREATE, WM_CREATE (lParam = CREATESTRUCT*) and WM_SIZE. A NULL
// menu takes the class menu for a top-level window. CW_USEDEFAULT in x or cx
// lets the system choose. A WS_POPUP with a parent is owned by it; WS_CHILD
// is placed in its parent's client area. 0 on failure (or when WM_NCCREATE
// or WM_CREATE refuse).
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int cx,
                  int cy, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// WM_DESTROY to the window, then to its children (the window's own handler
// still finds them alive), owned popups with their owner. Callable from
// inside the window's own procedure.
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Index 0 (and further multiples of 4 inside cbWndExtra) are window words,
// index 0 pointer-sized; GWL_STYLE, GWL_EXSTYLE, GWL_WNDPROC, GWL_ID,
// GWL_HWNDPARENT. SetWindowLong returns the previous value. A WS_HSCROLL or
// WS_VSCROLL change adds or removes the bar and changes the client area.
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
// Children in parent-client coordinates; top-level windows as their outer
// frame in screen coordinates. WM_SIZE is sent when the client size changes.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
// Outer rectangle in screen coordinates (frame, caption, menu bar).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// (0, 0, client width, client height), without frame, menu bar, scroll bars.
BOOL GetClientRect(HWND hwnd, RECT* rect);
// Returns TRUE when the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindow(HWND hwnd);
// Visible when it and all its parents have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// Restores a minimised window.
BOOL OpenIcon(HWND hwnd);
// Minimises the window (it does not close it).
BOOL CloseWindow(HWND hwnd);
// Disabled windows get no mouse or key input. Returns TRUE when it was disabled.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// CP932 bytes, kept exactly. GetWindowText copies at most size - 1 bytes and
// a terminating 0 and returns the bytes copied.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
// A top-level window of the class (null: any) with the title (null: any).
HWND FindWindow(const char* className, const char* title);
// The deepest visible window under a screen point: a top-level window over
// its frame, caption or menu bar, else the deepest visible, enabled child.
HWND WindowFromPoint(POINT point);
// The parent of a child, the owner of a popup, 0 for others.
HWND GetParent(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
void ScreenToClient(HWND hwnd, POINT* point);
void ClientToScreen(HWND hwnd, POINT* point);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);

// ---- Metrics, colours, time -----------------------------------------------------
// SM_CXSCREEN and SM_CYSCREEN are the primary screen's.
int GetSystemMetrics(int index);
// The rectangle of the screen that holds point (screen coordinates), else
// of the screen nearest to it, on a desktop of one or more screens.
RECT GetScreenRectAt(POINT point);
// The classic scheme, fixed, for every index 0..20; 0 for others.
COLORREF GetSysColor(int index);
// Milliseconds since an arbitrary start, from the driver's clock.
DWORD GetTickCount();
DWORD GetCurrentTime();

// ---- Painting ---------------------------------------------------------------------
// A DC on the window's client surface; drawing through it is shown at
// ReleaseDC. 0 on failure.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Sends WM_ERASEBKGND when erasing is pending (fErase is TRUE when the answer
// was 0), fills rcPaint with the bounding box of the update region, clips the
// DC to it and validates the region.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// Adds rect (null: the whole client area) to the update region; the region
// is kept as its bounding rectangle.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
// TRUE when the update region is not empty; rect gets its bounding box.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window has an update region.
void UpdateWindow(HWND hwnd);
// Moves the surface pixels of the client area (or of scroll) by dx, dy,
// clipped to clip, and invalidates only the uncovered strip.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// ---- Messages -----------------------------------------------------------------------
// Waits for a message; 0 for WM_QUIT, -1 for an invalid hwnd, else nonzero.
// Posted messages come first, then input, then WM_QUIT, then WM_PAINT, then
// WM_TIMER. When the queue is empty and the driver reports that nothing can
// ever arrive (a headless run with no timer), it returns 0 with a WM_QUIT
// whose wParam is 0xFFFF, and says so on stderr, instead of hanging.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
// As GetMessage without waiting; removes at most one message (PM_REMOVE).
// 0 when there is none.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
// Posts WM_CHAR (WM_SYSCHAR) for a key-down that carries a character.
BOOL TranslateMessage(const MSG* msg);
// The window procedure's result (WM_TIMER with a TIMERPROC calls that).
LRESULT DispatchMessage(const MSG* msg);
// Calls the window procedure at once and returns its result.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message (hwnd 0: a message for the program itself).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the exit code comes once the queue has no posted messages or input.
void PostQuitMessage(int exitCode);
// Time and cursor position of the message last retrieved.
DWORD GetMessageTime();
LONG GetMessagePos();

// ---- Mouse, keyboard, focus ------------------------------------------------------------
// Mouse messages go to the capture window wherever the pointer is. The
// window that loses the capture to another receives WM_CANCELMODE.
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// WM_KILLFOCUS to the old window, WM_SETFOCUS to the new; returns the old.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
// High bit set while the key or button is physically down.
int16_t GetAsyncKeyState(int key);
int16_t GetKeyState(int key);

// ---- Cursors and icons -----------------------------------------------------------------
// Standard cursors (instance 0, IDC_*) and program cursors by name.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, WORD id);
// Shows the cursor at once; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
BOOL DestroyCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, WORD id);
BOOL DestroyIcon(HICON icon);

// ---- Timers --------------------------------------------------------------------------
// WM_TIMER to hwnd every elapse ms (at most one pending per timer). With hwnd
// 0 a new id is chosen and proc is called. Returns the id, 0 on failure.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- Scroll bars ---------------------------------------------------------------------
// A nonempty range on a window without the bar makes the bar appear (and
// shrinks the client area); an empty one hides it. The thumb moves only
// through SetScrollPos. SetScrollPos returns the previous position.
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
int GetScrollPos(HWND hwnd, int bar);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- Menus -----------------------------------------------------------------------------
// From the program's resources (resources.h); 0 when there is none.
HMENU LoadMenu(HINSTANCE instance, const char* name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups.
BOOL DestroyMenu(HMENU menu);
// MF_STRING, MF_SEPARATOR, MF_POPUP (id = the popup's HMENU), MF_GRAYED.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* text);
HMENU GetMenu(HWND hwnd);
// Attaches menu (0: none) as the window's menu bar; the client area changes.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
// MF_BYCOMMAND searches popups recursively; MF_BYPOSITION counts separators.
// Returns the previous MF_GRAYED/MF_DISABLED state, -1 when there is no item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags (popups: item count in the high byte), -1 when none.
int GetMenuState(HMENU menu, UINT item, UINT flags);
int CheckMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// The window's own copy of the system menu; revert TRUE restores the
// standard one (and returns 0). Items appended to it send WM_SYSCOMMAND.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Shows the window's menu bar as it now is.
void DrawMenuBar(HWND hwnd);
// Runs a popup menu at a screen point; the choice posts WM_COMMAND to owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// ---- Accelerators ----------------------------------------------------------------------
// One key of an accelerator table: a virtual key (VK_*, or an upper-case
// letter or digit) with the shift keys that must be held with it, and the
// command it sends.
struct ACCEL {
  BYTE fVirt;  // FSHIFT, FCONTROL, FALT: exactly these must be held
  WORD key;
  WORD cmd;
};
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// The program's accelerator table by name (resources.h); 0 when there is none.
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
// A WM_KEYDOWN or WM_SYSKEYDOWN that matches a key of the table becomes
// WM_COMMAND(cmd, MAKELPARAM(0, 1)), sent to hwnd. When cmd is an item of
// hwnd's menu, WM_INITMENU is sent first and a grayed or disabled item sends
// nothing. TRUE when the key matched (the message is then not dispatched).
int TranslateAccelerator(HWND hwnd, HACCEL accelerators, const MSG* msg);

// ---- Procedure instances ------------------------------------------------------------
// The identity: procedures are called directly here.
template <typename Proc>
Proc MakeProcInstance(Proc proc, HINSTANCE) {
  return proc;
}
template <typename Proc>
void FreeProcInstance(Proc) {}

// ---- Program entry ----------------------------------------------------------------
typedef int (*WINMAINPROC)(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow);
// The programs' main() calls it: builds lpCmdLine from argv[1..] in CP932
// (words with blanks in double quotes), the instance handle and nCmdShow
// SW_SHOWNORMAL, runs winMain and returns its result. A word CP932 cannot
// represent is refused with a message on stderr (result 1).
int PlatformMain(int argc, char** argv, WINMAINPROC winMain);
// The program's instance handle (the one PlatformMain passed).
HINSTANCE GetProgramInstance();
