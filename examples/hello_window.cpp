// kova_example: a framework window on the Qt driver, for people to look at.
// A main window with a menu from the program's resources, a toolbar-like
// child drawn with BRISA's helpers, scroll bars that move a picture of
// Japanese text, and the menu commands that programs of this set use. The
// dialog menu opens a settings dialog with every kind of control the
// programs use, and a message box.
//
//   kova_example [--screenshot PATH] [--screenshot-dialog PATH]
//                [--screenshot-message PATH]
//
// With --screenshot the window saves a PNG of itself once it is drawn and
// closes; --screenshot-dialog and --screenshot-message open the dialog or
// the message box first and save a PNG of that instead.
#include <array>
#include <cstring>

#include "brisa.h"
#include "framework.h"
#include "qt_driver.h"
#include "qt_screenshot.h"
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
constexpr UINT kCmdSettings = 150;
constexpr UINT kCmdMessage = 151;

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
constexpr MenuItemResource kDialogMenu[] = {
    MenuItem(kCmdSettings, "&S/表示の設定..."),
    MenuItem(kCmdMessage, "&M/メッセージを表示"),
};
constexpr MenuItemResource kHelp[] = {MenuItem(kCmdAbout, "&A/Kovaについて...")};
constexpr MenuItemResource kBar[] = {
    MenuPopup("&F/ﾌｧｲﾙ", kFile),
    MenuPopup("&E/編集", kEdit),
    MenuPopup("&D/ﾀﾞｲｱﾛｸﾞ", kDialogMenu),
    MenuPopup("&H/ﾍﾙﾌﾟ", kHelp),
};
constexpr MenuResource kMenus[] = {{"MENU_00000", kBar, std::size(kBar)}};

// The program's icon: a blue disc with a white "i", drawn at compile time.
constexpr int kIconSize = 32;
constexpr std::array<uint32_t, kIconSize * kIconSize> MakeIcon() {
  std::array<uint32_t, kIconSize * kIconSize> pixels{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      int dx = 2 * x + 1 - kIconSize, dy = 2 * y + 1 - kIconSize;
      uint32_t& p = pixels[y * kIconSize + x];
      if (dx * dx + dy * dy > 30 * 30) continue;  // outside: transparent
      p = dx * dx + dy * dy > 27 * 27 ? 0xFF000080u : 0xFF2050C0u;
      bool dot = (2 * x + 1 - 32) * (2 * x + 1 - 32) + (2 * y + 1 - 18) * (2 * y + 1 - 18) <= 36;
      bool stem = x >= 14 && x <= 17 && y >= 13 && y <= 24;
      if (dot || stem) p = 0xFFFFFFFFu;
    }
  }
  return pixels;
}
constexpr std::array<uint32_t, kIconSize * kIconSize> kIconPixels = MakeIcon();
constexpr PictureResource kIcons[] = {
    {"ICON_KOVA", kIconSize, kIconSize, 0, 0, kIconPixels.data()},
};

// The settings dialog: one control of every kind the programs use.
constexpr int kEditName = 201;
constexpr int kEditExtension = 202;
constexpr int kRadioMag = 211;
constexpr int kRadioPi = 212;
constexpr int kRadioBmp = 213;
constexpr int kCheckObject = 221;
constexpr int kCheckConnect = 222;
constexpr int kNotes = 230;
constexpr int kDefaults = 240;

constexpr DialogItemResource kSettingsItems[] = {
    Icon("ICON_KOVA", -1, 8, 8),
    LText("ファイル名:", -1, 36, 10, 60, 10),
    EditText(kEditName, 98, 8, 138, 12, ES_AUTOHSCROLL),
    LText("拡張子:", -1, 36, 26, 60, 10),
    EditText(kEditExtension, 98, 24, 40, 12, ES_LOWERCASE | ES_AUTOHSCROLL),
    GroupBox(-1, "読み込み方法", 8, 44, 110, 58),
    RadioButton(kRadioMag, "MAGとして", 16, 57, 96, 12, WS_TABSTOP),
    RadioButton(kRadioPi, "Piとして", 16, 71, 96, 12),
    RadioButton(kRadioBmp, "BMPとして", 16, 85, 96, 12),
    CheckBox(kCheckObject, "オブジェクトイメージ", 126, 50, 110, 12),
    CheckBox(kCheckConnect, "上方に接続", 126, 66, 110, 12, WS_DISABLED),
    LText("倍率:", -1, 126, 88, 40, 10),
    RText("100 %", -1, 168, 88, 68, 10),
    EditText(kNotes, 8, 108, 228, 44, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
    PushButton(kDefaults, "既定値(&D)", 8, 160, 56, 16),
    DefPushButton(IDOK, "OK", 120, 160, 56, 16),
    PushButton(IDCANCEL, "ｷｬﾝｾﾙ", 180, 160, 56, 16),
};
constexpr DialogResource kDialogs[] = {
    {"DLG_SETTINGS", "表示の設定", kDialogStyle | DS_SETFONT, "ＭＳ ゴシック", 9, 0, 0, 244, 184,
     kSettingsItems},
};

constexpr const char* kNotesText =
    "MAG、Pi、BMP の画像を読み込みます。\r\n"
    "拡張子は小文字で入力されます。\r\n"
    "「オブジェクトイメージ」は透明色を使います。\r\n"
    "「上方に接続」は画像がないときは使えません。\r\n"
    "倍率は表示メニューで変えられます。\r\n"
    "半角ｶﾀｶﾅと ASCII: Kova 1.30";

constexpr const char* kFace = "ＭＳ ゴシック";
constexpr int kFontHeight = 12;
constexpr int kToolbarHeight = 28;
constexpr int kButtonSize = 22;
constexpr WORD kToolbarId = 1;
constexpr UINT kScreenshotTimer = 1;
constexpr UINT kOpenTimer = 2;          // opens the dialog or message box to take
constexpr UINT kModalShotTimer = 3;     // takes it once it is shown
constexpr UINT kScreenshotDelayMs = 300;
// The picture the bars scroll over, in pixels.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kScrollStep = 16;
// The text panel on it.
constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 124;

const char* g_screenshotPath = nullptr;
const char* g_dialogShotPath = nullptr;
const char* g_messageShotPath = nullptr;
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
  explicit Toolbar(KObject* parentObject) : KSWindow(parentObject, kToolbarId) {}

  void OnPaint(HDC dc, PAINTSTRUCT*) override {
    RECT r;
    GetClientRect(hwnd, &r);
    MYBOXF(dc, 0, 0, r.right, r.bottom - 1, GetSysColor(COLOR_BTNFACE));
    MYLINE(dc, 0, r.bottom - 1, r.right, r.bottom - 1, GetSysColor(COLOR_WINDOWFRAME));
    HFONT old = MYSETFONT(dc, kFace, kFontHeight, 0);
    int buttonLeft = 4;
    for (const ToolButton& button : kButtons) {
      int top = (kToolbarHeight - 1 - kButtonSize) / 2;
      // Raised: highlight and face at the top-left, shadow and frame at the
      // bottom-right.
      MY3DBOX(dc, buttonLeft, top, buttonLeft + kButtonSize, top + kButtonSize, 0x3210);
      MYDRAWTEXT(dc, buttonLeft + 5, top + 5, button.label, GetSysColor(COLOR_BTNTEXT));
      buttonLeft += kButtonSize + 2;
    }
    // A sunken field on the right, in the one-pixel form.
    int left = buttonLeft + 8;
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

// The settings dialog. Its check box and radio buttons are plain ones: the
// dialog sets their state itself when they are clicked.
class SettingsDialog : public KDialog {
 public:
  explicit SettingsDialog(KObject* parentObject) : KDialog(parentObject, "DLG_SETTINGS") {}

  BOOL OnInitDialog() override {
    SetDlgItemText(hwnd, kNotes, kNotesText);
    Defaults();
    return TRUE;
  }

  void OnCommand(WORD id, LONG) override {
    switch (id) {
      case kRadioMag:
      case kRadioPi:
      case kRadioBmp: CheckRadioButton(hwnd, kRadioMag, kRadioBmp, id); break;
      case kCheckObject:
        CheckDlgButton(hwnd, kCheckObject, !IsDlgButtonChecked(hwnd, kCheckObject));
        break;
      case kDefaults: Defaults(); break;
    }
  }

 private:
  void Defaults() {
    SetDlgItemText(hwnd, kEditName, "ｻﾝﾌﾟﾙ画像");
    SetDlgItemText(hwnd, kEditExtension, "mag");
    CheckRadioButton(hwnd, kRadioMag, kRadioBmp, kRadioMag);
    CheckDlgButton(hwnd, kCheckObject, 1);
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
    if (g_dialogShotPath != nullptr || g_messageShotPath != nullptr)
      SetTimer(hwnd, kOpenTimer, kScreenshotDelayMs, nullptr);
  }

  void OnCommand(WORD id, LONG) override {
    switch (id) {
      case kCmdExit: Close(); break;
      case kCmdSettings: {
        SettingsDialog dialog(this);
        dialog_ = &dialog;
        dialog.Execute();
        dialog_ = nullptr;
        break;
      }
      case kCmdMessage:
        MessageBox(hwnd, "画像を保存しました。\nファイル名: ｻﾝﾌﾟﾙ画像.mag (640×480, 16色)",
                   "Kova", MB_ICONINFORMATION);
        break;
    }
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
        } else if (wParam == kOpenTimer) {
          // The dialog and the message box run their own loops, during which
          // this window's timers keep firing: the second one takes the picture.
          KillTimer(hwnd, kOpenTimer);
          SetTimer(hwnd, kModalShotTimer, kScreenshotDelayMs, nullptr);
          OnCommand(g_dialogShotPath != nullptr ? kCmdSettings : kCmdMessage, 0);
          Close();
        } else if (wParam == kModalShotTimer) {
          KillTimer(hwnd, kModalShotTimer);
          if (g_dialogShotPath != nullptr) {
            bool saved = dialog_ != nullptr && SaveScreenshot(dialog_->hwnd, g_dialogShotPath);
            g_exitCode = saved ? 0 : 1;
            if (dialog_ != nullptr) dialog_->CloseDialog(IDCANCEL);
          } else {
            g_exitCode = SaveModalScreenshotAndClose(g_messageShotPath) ? 0 : 1;
          }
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
  SettingsDialog* dialog_ = nullptr;  // while the settings dialog runs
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
  // The --screenshot options are the example's own; they are not passed on.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char** option = strcmp(argv[i], "--screenshot") == 0          ? &g_screenshotPath
                          : strcmp(argv[i], "--screenshot-dialog") == 0  ? &g_dialogShotPath
                          : strcmp(argv[i], "--screenshot-message") == 0 ? &g_messageShotPath
                                                                         : nullptr;
    if (option != nullptr && i + 1 < argc) {
      *option = argv[++i];
      continue;
    }
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  RegisterResources({.menus = kMenus, .icons = kIcons});
  RegisterDialogs(kDialogs);
  return PlatformMain(kept, argv, ExampleMain);
}
