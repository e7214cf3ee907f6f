// kova_example: a framework window on the Qt driver, for people to look at.
// A main window with a menu from the program's resources, a toolbar-like
// child drawn with BRISA's helpers, scroll bars that move a picture of
// Japanese text, and the menu commands that programs of this set use.
//
//   kova_example [--screenshot PATH]
//
// With --screenshot the window saves a PNG of itself once it is drawn and
// closes.
#include <cstring>

#include "brisa.h"
#include "framework.h"
#include "qt_driver.h"
#include "resources.h"

namespace {

constexpr UINT kCmdOpen = 101;
constexpr UINT kCmdSave = 102;
constexpr UINT kCmdConnect = 124;
constexpr UINT kCmdExit = 105;
constexpr UINT kCmdCopy = 110;
constexpr UINT kCmdPaste = 111;
constexpr UINT kCmdSpecialMag = 120;
constexpr UINT kCmdSpecialPi = 121;
constexpr UINT kCmdAbout = 140;

constexpr MenuItemResource kSpecial[] = {
    MenuItem(kCmdSpecialMag, "&M/MAGとして読み込む"),
    MenuItem(kCmdSpecialPi, "&P/Piとして読み込む"),
};
constexpr MenuItemResource kFile[] = {
    MenuItem(kCmdOpen, "&O/オープン..."),
    MenuItem(kCmdSave, "&S/保存..."),
    MenuItem(kCmdConnect, "&T/上方に接続...", MF_GRAYED),
    MenuSeparator(),
    MenuItem(kCmdExit, "&X/終了"),
};
constexpr MenuItemResource kEdit[] = {
    MenuItem(kCmdCopy, "&C/コピー"),
    MenuItem(kCmdPaste, "&P/貼り付け"),
    MenuSeparator(),
    MenuPopup("&O/特殊な読み込み", kSpecial),
};
constexpr MenuItemResource kHelp[] = {MenuItem(kCmdAbout, "&A/Kovaについて...")};
constexpr MenuItemResource kBar[] = {
    MenuPopup("&F/ﾌｧｲﾙ", kFile),
    MenuPopup("&E/編集", kEdit),
    MenuPopup("&H/ﾍﾙﾌﾟ", kHelp),
};
constexpr MenuResource kMenus[] = {{"MENU_00000", kBar, std::size(kBar)}};

constexpr const char* kFace = "ＭＳ ゴシック";
constexpr int kFontHeight = 12;
constexpr int kToolbarHeight = 28;
constexpr int kButtonSize = 22;
constexpr WORD kToolbarId = 1;
constexpr UINT kScreenshotTimer = 1;
constexpr UINT kScreenshotDelayMs = 300;
// The picture the bars scroll over, in pixels.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kScrollStep = 16;
// The text panel on it.
constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 124;

const char* g_screenshotPath = nullptr;
int g_exitCode = 0;  // 1 when the screenshot could not be saved

struct ToolButton {
  const char* label;
  UINT command;
};
constexpr ToolButton kButtons[] = {
    {"開", kCmdOpen}, {"保", kCmdSave}, {"写", kCmdCopy}, {"貼", kCmdPaste}, {"？", kCmdAbout},
};

const char* const kLines[] = {
    "画像がロードされていません",
    "ファイル(F)メニューの「オープン」で MAG/Pi/BMP の画像を開きます。",
    "スクロールバーで表示位置が動きます。",
    "半角ｶﾀｶﾅと ASCII: Kova 1.30 (C) 1995",
};

// The toolbar: a row of raised buttons on the button face, a dark line below.
class Toolbar : public KSWindow {
 public:
  explicit Toolbar(KObject* parent) : KSWindow(parent, kToolbarId) {}

  void OnPaint(HDC dc, PAINTSTRUCT*) override {
    RECT r;
    GetClientRect(hwnd, &r);
    MYBOXF(dc, 0, 0, r.right, r.bottom - 1, GetSysColor(COLOR_BTNFACE));
    MYLINE(dc, 0, r.bottom - 1, r.right, r.bottom - 1, GetSysColor(COLOR_WINDOWFRAME));
    HFONT old = MYSETFONT(dc, kFace, kFontHeight, 0);
    int x = 4;
    for (const ToolButton& button : kButtons) {
      int top = (kToolbarHeight - 1 - kButtonSize) / 2;
      // Raised: highlight and face at the top-left, shadow and frame at the
      // bottom-right.
      MY3DBOX(dc, x, top, x + kButtonSize, top + kButtonSize, 0x3210);
      MYDRAWTEXT(dc, x + 5, top + 5, button.label, GetSysColor(COLOR_BTNTEXT));
      x += kButtonSize + 2;
    }
    // A sunken field on the right, in the one-pixel form.
    int left = x + 8;
    if (left + 40 < r.right - 4) {
      MY3DBOX(dc, left, 4, r.right - 4, kToolbarHeight - 5, GetSysColor(COLOR_BTNSHADOW),
              GetSysColor(COLOR_BTNHIGHLIGHT));
      MYDRAWTEXT(dc, left + 4, 8, "画像なし", GetSysColor(COLOR_BTNTEXT));
    }
    DeleteObject(SelectObject(dc, old));
  }

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_LBUTTONDOWN) {
      int index = (GET_X_LPARAM(lParam) - 4) / (kButtonSize + 2);
      if (GET_X_LPARAM(lParam) >= 4 && index < static_cast<int>(std::size(kButtons)))
        PostMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(kButtons[index].command),
                    MAKELPARAM(hwnd, childId));
      return 0;
    }
    return KSWindow::WndProc(msg, wParam, lParam);
  }
};

class MainWindow : public KWindow {
 public:
  MainWindow() : KWindow(nullptr, "Kova example - 画像がロードされていません") {
    style = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
    x = 60;
    y = 40;
    width = 480;
    height = 340;
  }
  ~MainWindow() override { delete toolbar_; }

  void GetWindowClass(WNDCLASS* wc) override {
    KWindow::GetWindowClass(wc);
    wc->lpszMenuName = "MENU_00000";
  }
  const char* GetClassName() override { return "KovaExample:Class"; }

  void OnCreate() override {
    toolbar_ = new Toolbar(this);
    toolbar_->Create(SW_SHOW);
    Layout();
    if (g_screenshotPath != nullptr) SetTimer(hwnd, kScreenshotTimer, kScreenshotDelayMs, nullptr);
  }

  void OnCommand(WORD id, LONG) override {
    if (id == kCmdExit) Close();
  }

  void OnPaint(HDC dc, PAINTSTRUCT* ps) override {
    RECT r;
    GetClientRect(hwnd, &r);
    // The empty view: the picture area in the shadow grey, a panel on it.
    MYBOXF(dc, ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom,
           GetSysColor(COLOR_BTNSHADOW));
    int ox = 24 - scrollX_, oy = kToolbarHeight + 20 - scrollY_;
    MYBOXF(dc, ox, oy, ox + kPanelWidth, oy + kPanelHeight, GetSysColor(COLOR_WINDOW));
    // Sunken: shadow and frame at the top-left, face and highlight below.
    MY3DBOX(dc, ox - 2, oy - 2, ox + kPanelWidth + 2, oy + kPanelHeight + 2, 0x1023);
    HFONT old = MYSETFONT(dc, kFace, kFontHeight, 0);
    int line = 0;
    for (const char* text : kLines) {
      MYDRAWTEXT(dc, ox + 12, oy + 12 + line * 22, text,
                 line == 0 ? RGB(0, 0, 0x80) : GetSysColor(COLOR_WINDOWTEXT));
      if (line == 0) MYLINE(dc, ox + 12, oy + 27, ox + 12 + 13 * 12, oy + 27, RGB(0, 0, 0x80));
      ++line;
    }
    DeleteObject(SelectObject(dc, old));
    old = MYSETFONT(dc, kFace, kFontHeight, 1);
    MYDRAWTEXT(dc, ox + 12, oy + 12 + line * 22, "太字: ＭＳ ゴシック 12", RGB(0x80, 0, 0));
    DeleteObject(SelectObject(dc, old));
  }

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE:
        return 0;
      case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) Layout();
        return 0;
      case WM_ERASEBKGND:
        return 0;
      case WM_HSCROLL:
      case WM_VSCROLL:
        Scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam, static_cast<int16_t>(LOWORD(lParam)));
        return 0;
      case WM_INITMENU:
        // Commands that need a picture are grayed while none is loaded.
        EnableMenuItem(static_cast<HMENU>(wParam), kCmdSave, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(static_cast<HMENU>(wParam), kCmdCopy, MF_BYCOMMAND | MF_GRAYED);
        return 0;
      case WM_TIMER:
        if (wParam == kScreenshotTimer) {
          KillTimer(hwnd, kScreenshotTimer);
          g_exitCode = SaveScreenshot(hwnd, g_screenshotPath) ? 0 : 1;
          Close();
        }
        return 0;
    }
    return KWindow::WndProc(msg, wParam, lParam);
  }

 private:
  void Layout() {
    RECT r;
    GetClientRect(hwnd, &r);
    if (toolbar_ != nullptr && toolbar_->hwnd != 0)
      MoveWindow(toolbar_->hwnd, 0, 0, r.right, kToolbarHeight, TRUE);
    SetScrollRange(hwnd, SB_HORZ, 0, kPictureWidth - r.right > 0 ? kPictureWidth - r.right : 0, TRUE);
    SetScrollRange(hwnd, SB_VERT, 0, kPictureHeight - r.bottom > 0 ? kPictureHeight - r.bottom : 0,
                   TRUE);
  }

  void Scroll(int bar, WPARAM code, int thumb) {
    int& pos = bar == SB_HORZ ? scrollX_ : scrollY_;
    int minPos, maxPos;
    GetScrollRange(hwnd, bar, &minPos, &maxPos);
    RECT r;
    GetClientRect(hwnd, &r);
    int page = bar == SB_HORZ ? r.right : r.bottom;
    int next = pos;
    switch (code) {
      case SB_LINEUP: next -= kScrollStep; break;
      case SB_LINEDOWN: next += kScrollStep; break;
      case SB_PAGEUP: next -= page; break;
      case SB_PAGEDOWN: next += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: next = thumb; break;
      default: return;
    }
    next = next < minPos ? minPos : next > maxPos ? maxPos : next;
    if (next == pos) return;
    pos = next;
    SetScrollPos(hwnd, bar, pos, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
  }

  Toolbar* toolbar_ = nullptr;
  int scrollX_ = 0, scrollY_ = 0;
};

class ExampleApp : public KApplication {
 public:
  using KApplication::KApplication;
  void InitMainWindow() override { mainWindow = new MainWindow; }
};

int ExampleMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow) {
  ExampleApp app("KovaExample", instance, prevInstance, cmdLine, cmdShow);
  app.Run();
  return app.exitCode != 0 ? app.exitCode : g_exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  InstallQtDriver(argc, argv);
  // --screenshot PATH is the example's own option; it is not passed on.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      g_screenshotPath = argv[++i];
      continue;
    }
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  RegisterResources({.menus = kMenus});
  return PlatformMain(kept, argv, ExampleMain);
}
