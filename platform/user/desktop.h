// The desktop boundary: every section of what the platform asks of the
// host desktop, and the one call that installs them.
//
//   section        interface          what the host does
//   windows        UserDriver         native windows, menus, scroll bars, cursor, events
//   clipboard      ClipboardHost      the desktop clipboard, an image as a BMP file
//   drag           DragHost           a drag of one file out of the program
//   dialogs        DialogHost         dialog controls, message box, file and colour dialogs
//   help           HelpHost           the help window
//   instanceLink   InstanceLinkHost   watching the instance link's sockets
//   text           TextRasterizer     drawing and measuring text for gdi
//
// A program with a desktop installs all of them once at start, before its
// first window (InstallQtDriver does it); a section left null, and every
// section until then, runs on its headless stand-in (user/headless_desktop.h),
// so tests need no display and may replace one section at a time. What the
// host reports back enters through the core's entry points (user/driver.h).
//
// All calls happen on the program's one thread, except UserDriver::WakeUp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs.h"
#include "gdi.h"
#include "user.h"

namespace user {

// ---- Windows ------------------------------------------------------------------------
// Native windows are named by their HWND: the driver keeps its own map.
//
// Coordinates: top-level windows in screen coordinates, children in their
// parent's client coordinates. A top-level window's outer frame, the content
// area inside the window manager's decorations (menu bar + client + scroll
// bars) and the client rectangle are computed by the core from the driver's
// FrameMetrics, so the driver must report what the host really draws.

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

// ---- Clipboard and drag -------------------------------------------------------------
// The desktop clipboard, holding an image as a whole BMP file ("BM" header
// included).
class ClipboardHost {
 public:
  virtual ~ClipboardHost() = default;
  // Replaces the desktop clipboard's contents with the image; false when the
  // host refuses it.
  virtual bool SetImage(const std::vector<uint8_t>& bmpFile) = 0;
  virtual void Clear() = 0;
  // The image on the desktop clipboard as a BMP file, converted when another
  // program offers it in another form; false when there is none.
  virtual bool GetImage(std::vector<uint8_t>& bmpFile) = 0;
  virtual bool HasImage() = 0;
};

// The desktop's drag protocol, for a drag that starts here.
class DragHost {
 public:
  virtual ~DragHost() = default;
  // Drags one host file from source until the user lets go, showing refused
  // or accepted (see PictureView) as the pointer; true when a target took it.
  virtual bool DragFile(HWND source, const std::string& hostPath, const PictureView& refused,
                        const PictureView& accepted) = 0;
};

// ---- Dialogs ------------------------------------------------------------------------
// What the dialog manager asks of the host: dialog controls as the host's
// own widgets, the desktop's message box and its file and colour dialogs.
// The dialogs are modal and return when the user is done; the host keeps
// the program's own queue running meanwhile.
//
// A control is a child window of the dialog (its native window made by the
// driver); the host may put a widget of its own into it, which then takes
// the control's mouse and typing and reports back through the entry points
// of user/driver.h. The core keeps every control's text and check state and
// tells the host when they change.
struct FileFilter {
  std::string description;  // CP932
  std::string patterns;     // "*.mag;*.pi"
};

// What a file dialog is asked to show. Texts and paths are CP932.
struct FileRequest {
  HWND owner;
  bool save;
  std::string title;
  std::vector<FileFilter> filters;
  int filterIndex;  // 0-based index into filters
  std::string initialDir;
  std::string fileName;  // the initial name
  bool fileMustExist;
  bool pathMustExist;
  bool hideReadOnly;
  bool overwritePrompt;  // a save dialog asks before it names an existing file
};

enum class ControlKind { kPushButton, kCheckBox, kRadioButton, kGroupBox, kEdit, kLabel, kIcon };

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // The control's widget inside its native window; style is its WS_ and
  // BS_/ES_/SS_ style, text CP932 (an icon: the icon's resource name), font
  // the template's (0: the system font).
  virtual void CreateControl(HWND control, ControlKind kind, DWORD style, const char* text,
                             HFONT font) = 0;
  virtual void SetControlText(HWND control, const char* text) = 0;
  virtual void SetControlCheck(HWND control, bool checked) = 0;
  // The core's focus moved to the control.
  virtual void FocusControl(HWND control) = 0;
  // Texts are CP932. Returns the button chosen (IDOK, IDYES, IDNO).
  virtual int MessageBox(HWND owner, const char* text, const char* caption, UINT style) = 0;
  // true with the chosen full path (CP932) in *path; false on cancel.
  virtual bool ChooseFile(const FileRequest& request, std::string* path) = 0;
  // true with the chosen colour in *color; custom holds 16 colours, shown
  // and taken back.
  virtual bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool fullOpen) = 0;
};

// ---- Help ---------------------------------------------------------------------------
// The help window WinHelp shows its files in.
struct HelpHost {
  virtual ~HelpHost() = default;
  // Shows the help file (a host path) at anchor ("" : the top); false when
  // it cannot be shown.
  virtual bool Show(const char* hostPath, const char* anchor) = 0;
  virtual void Close() = 0;
};

// ---- Instance link ------------------------------------------------------------------
// Watching the instance link's sockets (user/instance_link.h) in the host's
// event loop: the host calls ServiceInstanceLink when a watched descriptor
// is readable, and SyncInstanceLink when it is about to wait.
struct InstanceLinkHost {
  virtual ~InstanceLinkHost() = default;
  // Starts / stops watching fd for reading.
  virtual void Watch(int fd) = 0;
  virtual void Unwatch(int fd) = 0;
};

}  // namespace user

// ---- Text ---------------------------------------------------------------------------
// A request to draw or measure CP932 text. gdi fills it from the DC; the
// rasterizer only reads it, during the call.
struct TextRequest {
  // Target pixels, for draw only (null when measuring): a 32-bit top-down
  // bitmap, width x height pixels of 0xFFRRGGBB, rows stride bytes apart,
  // top row first.
  uint32_t* pixels;
  int width, height, stride;
  // Pixels outside clip must not change. It lies inside the bitmap and is
  // not empty.
  RECT clip;
  // Top-left of the first character cell (the baseline is at y + ascent).
  int x, y;
  // CP932 bytes; never ends in a lone lead byte (gdi drops a cut character).
  const char* text;
  int count;
  // The selected font as created (lfHeight > 0: cell height in pixels;
  // lfHeight < 0: character height; 0: the rasterizer's default).
  const LOGFONT* font;
  // Glyph colour (0x00BBGGRR). The background of OPAQUE mode is filled by
  // gdi before draw is called: draw paints glyph pixels only.
  COLORREF textColor;
};

struct TextRasterizer {
  // Draws request's text; false when it could not.
  bool (*draw)(const TextRequest& request);
  // The box the text occupies: its advance width and the font's cell height.
  bool (*measure)(const TextRequest& request, SIZE* size);
  // The font's metrics (tmHeight = cell height = ascent + descent).
  bool (*metrics)(const LOGFONT& font, TEXTMETRIC* metrics);
};

namespace user {

// ---- Installing ---------------------------------------------------------------------
// The sections a host provides; the core owns none of them, and each must
// outlive its use. Null: the headless stand-in.
struct DesktopHost {
  UserDriver* windows = nullptr;
  ClipboardHost* clipboard = nullptr;
  DragHost* drag = nullptr;
  DialogHost* dialogs = nullptr;
  HelpHost* help = nullptr;
  InstanceLinkHost* instanceLink = nullptr;
  const TextRasterizer* text = nullptr;
};

// Installs the sections (the whole set: a null one goes back to its
// stand-in) and tells gdi the screen size and the text section.
void InstallDesktop(const DesktopHost& host);
// The sections installed, null where a stand-in runs.
const DesktopHost& InstalledDesktop();

// The section in force: the installed one, else its stand-in.
UserDriver& Driver();
ClipboardHost& TheClipboardHost();
DragHost& TheDragHost();
DialogHost& TheDialogHost();
HelpHost& TheHelpHost();
// Null without a host: then nothing is announced.
InstanceLinkHost* TheInstanceLinkHost();

}  // namespace user
