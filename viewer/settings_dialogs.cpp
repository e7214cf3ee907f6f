#include "settings_dialogs.h"

#include <charconv>

#include "brisa.h"
#include "messages.h"
#include "settings.h"
#include "shell_exec.h"

namespace {

constexpr DialogItemResource kEnvItems[] = {
    CheckBox(kEnvDocumentCheck, "ドキュメント・チェック", 10, 10, 124, 12),
    CheckBox(kEnvSkipSpace, "拡大は空白をスキップ", 10, 26, 124, 12),
    CheckBox(kEnvReplenish, "拡大でスムージング", 10, 42, 124, 12),
    CheckBox(kEnvUseMenu, "メニュー使用(再起動後有効)", 10, 58, 124, 12, WS_DISABLED),
    LText("連続表示の間隔(ミリ秒)", -1, 10, 76, 90, 10),
    EditText(kEnvSlideInterval, 100, 74, 34, 12),
    CheckBox(kEnvStartZoom, "起動時は画面に合う整数倍で表示", 10, 92, 180, 12),
    CheckBox(kEnvAllTypes, "次画像・前画像は全ての形式から", 10, 106, 180, 12),
    PushButton(IDOK, "OK", 146, 8, 44, 14),
    PushButton(IDCANCEL, "Cancel", 146, 26, 44, 14),
    PushButton(kSettingsHelp, "Help", 146, 44, 44, 14),
};

constexpr DialogItemResource kFilerEnvItems[] = {
    CheckBox(kFilerSingleClick, "シングルクリック", 10, 8, 110, 12),
    CheckBox(kFilerBackRead, "バックグラウンドロード", 10, 22, 110, 12),
    GroupBox(kFilerSizeGroup, "イメージのサイズ", 6, 38, 130, 42),
    RadioButton(kFilerSize80, "80*60", 14, 50, 54, 12, WS_DISABLED),
    RadioButton(kFilerSize80 + 1, "100*75", 72, 50, 58, 12, WS_DISABLED),
    RadioButton(kFilerSize128, "128*96", 14, 64, 54, 12),
    RadioButton(kFilerSize160, "160*120", 72, 64, 58, 12, WS_DISABLED),
    GroupBox(kFilerPathGroup, "DecKovaのパス(必ず設定して下さい)", 6, 84, 188, 52),
    EditText(kFilerDecoderPath, 12, 98, 136, 12),
    PushButton(kFilerBrowse, "参照", 152, 97, 36, 14),
    PushButton(kFilerSetUp, "DecKova設定", 12, 116, 64, 14),
    PushButton(IDOK, "OK", 202, 8, 44, 14),
    PushButton(IDCANCEL, "Cancel", 202, 26, 44, 14),
    PushButton(kSettingsHelp, "Help", 202, 44, 44, 14),
};

constexpr DialogItemResource kAboutItems[] = {
    DefPushButton(IDOK, "OK", 152, 74, 44, 14),
    Icon("ICON_00000", -1, 10, 10),
    LText("", kAboutTitle, 42, 10, 150, 10),
    RText("", kAboutSecondLine, 42, 22, 154, 10),
    LText("MAG・Pi・BMP 画像ビューア", -1, 10, 40, 186, 10),
    LText("ご意見・不具合の報告は", -1, 10, 50, 186, 10),
    LText("Kova プロジェクトまでお寄せ下さい", -1, 10, 60, 186, 10),
};

// The second line of the version box.
constexpr const char* kAboutLine = "Linux(X11)版";

// Plug-in names on this host: shared libraries, programs without a suffix.
constexpr const char* kDecoderName = "deckova";
constexpr const char* kDecoderExt = ".so";
constexpr const char* kDecoderFilter = "DecKova.so\0deckova.so\0";
constexpr const char* kSetUpName = "deckovas";

const char* IniPath() { return TheViewerState().iniPath; }

// The state of a plain check box turned around.
void Toggle(HWND hdlg, int id) { CheckDlgButton(hdlg, id, !IsDlgButtonChecked(hdlg, id)); }

// 0 or 1: the box's state.
int16_t Checked(HWND hdlg, int id) { return IsDlgButtonChecked(hdlg, id) ? 1 : 0; }

constexpr const char* kBadIntervalFormat = "連続表示の間隔は%iから%iミリ秒で指定して下さい";

// The edit's text as a whole number in the setting's range; false when it
// is none.
bool ReadNumber(HWND hdlg, int id, SettingId setting, int16_t* value) {
  char text[MAX_PATH_BYTES];
  GetDlgItemText(hdlg, id, text, sizeof text);
  const char* end = text + lstrlen(text);
  int number = -1;
  auto [stop, error] = std::from_chars(text, end, number);
  if (error != std::errc() || stop != end || number < Setting(setting).low ||
      number > Setting(setting).high)
    return false;
  *value = static_cast<int16_t>(number);
  return true;
}

// Asks the dialog to look at the file's decoder path again.
void PostPathCheck(HWND hdlg, UINT, UINT, DWORD) {
  PostMessage(hdlg, WM_COMMAND, kFilerPathChanged, 0);
}

// The window that owns the help: the dialog's main window.
HWND HelpOwner(const KDialog& d) { return d.parent ? d.parent->hwnd : d.hwnd; }

// Runs a dialog made on the heap and deletes it at once.
void RunDialog(KDialog* d) {
  d->Execute();
  delete d;
}

}  // namespace

extern const DialogResource kEnvDialogTemplate = {
    "DLG_ENV_KOVA", "Kovaの設定", kDialogStyle, nullptr, 0, 40, 40, 198, 124, kEnvItems};
extern const DialogResource kFilerEnvDialogTemplate = {
    "DLG_ENV_FILER", "一覧表示について", kDialogStyle, nullptr, 0, 40, 40, 254, 142,
    kFilerEnvItems};
extern const DialogResource kAboutDialogTemplate = {
    "DLG_ABOUT", "バージョン情報", kDialogStyle | DS_SETFONT, "ＭＳ ゴシック", 10, 0, 0, 204, 94,
    kAboutItems};

// The help file beside the program: kova.hlp in Japanese, kova.LANG.hlp
// (kova.en.hlp) in another language when there is one.
void ViewerHelp(HWND hwnd, UINT command, DWORD data) {
  char help[MAX_PATH_BYTES];
  MYMAKEPRIVATEPATH(GetProgramInstance(), help, nullptr, nullptr, nullptr, ".hlp");
  if (!SpeaksJapanese()) {
    char translated[MAX_PATH_BYTES], ext[32];
    wsprintf(ext, ".%s.hlp", MessageLanguage());
    MYMAKEPRIVATEPATH(GetProgramInstance(), translated, nullptr, nullptr, nullptr, ext);
    HFILE found = _lopen(translated, OF_READ);
    if (found != HFILE_ERROR) {
      _lclose(found);
      lstrcpy(help, translated);
    }
  }
  WinHelp(hwnd, help, command, data);
}

// ---- EnvDialog ------------------------------------------------------------------------

BOOL EnvDialog::OnInitDialog() {
  // "UseMenu" as the file holds it, which may differ from the running
  // viewer's menu after an earlier change.
  CheckDlgButton(hwnd, kEnvUseMenu, ReadSetting(kSettingViewerUseMenu, IniPath()) ? 1 : 0);
  const ViewerState& s = TheViewerState();
  CheckDlgButton(hwnd, kEnvDocumentCheck, s.documentCheck ? 1 : 0);
  CheckDlgButton(hwnd, kEnvSkipSpace, s.skipSpace ? 1 : 0);
  CheckDlgButton(hwnd, kEnvReplenish, s.replenish ? 1 : 0);
  CheckDlgButton(hwnd, kEnvStartZoom, s.startZoom ? 1 : 0);
  CheckDlgButton(hwnd, kEnvAllTypes, s.allTypes ? 1 : 0);
  char interval[16];
  wsprintf(interval, "%i", s.slideInterval);
  SetDlgItemText(hwnd, kEnvSlideInterval, interval);
  PointAtControl(IDCANCEL);
  return FALSE;
}

void EnvDialog::OnCommand(WORD id, LONG) {
  switch (id) {
    case kEnvSkipSpace:
    case kEnvUseMenu:
    case kEnvDocumentCheck:
    case kEnvReplenish:
    case kEnvStartZoom:
    case kEnvAllTypes: Toggle(hwnd, id); break;
    case kSettingsHelp: ViewerHelp(HelpOwner(*this), HELP_CONTEXT, kViewerSettingsTopic); break;
    default: break;
  }
}

void EnvDialog::OnOK(WORD, LONG) {
  // A bad interval keeps the dialog open, with nothing written.
  int16_t interval = 0;
  if (!ReadNumber(hwnd, kEnvSlideInterval, kSettingViewerSlideInterval, &interval)) {
    char text[kFormatBufferBytes];
    wsprintf(text, Tr(kBadIntervalFormat), Setting(kSettingViewerSlideInterval).low,
             Setting(kSettingViewerSlideInterval).high);
    MessageBox(hwnd, text, kViewerTitle, MB_ICONINFORMATION);
    SetFocus(GetItem(kEnvSlideInterval));
    return;
  }
  WriteSetting(kSettingViewerUseMenu, Checked(hwnd, kEnvUseMenu), IniPath());
  ViewerState& s = TheViewerState();
  s.documentCheck = Checked(hwnd, kEnvDocumentCheck);
  WriteSetting(kSettingViewerDocumentCheck, s.documentCheck, IniPath());
  s.skipSpace = Checked(hwnd, kEnvSkipSpace);
  WriteSetting(kSettingViewerSkipSpace, s.skipSpace, IniPath());
  s.replenish = Checked(hwnd, kEnvReplenish);
  WriteSetting(kSettingViewerReplenish, s.replenish, IniPath());
  s.slideInterval = interval;
  WriteSetting(kSettingViewerSlideInterval, s.slideInterval, IniPath());
  // Read when the viewer starts: the zoom of its first picture.
  s.startZoom = Checked(hwnd, kEnvStartZoom);
  WriteSetting(kSettingViewerStartZoom, s.startZoom, IniPath());
  s.allTypes = Checked(hwnd, kEnvAllTypes);
  WriteSetting(kSettingViewerAllTypes, s.allTypes, IniPath());
  CloseDialog(IDOK);
}

// ---- FilerEnvDialog -------------------------------------------------------------------

BOOL FilerEnvDialog::OnInitDialog() {
  ReadSettingText(kSettingFilerDecoderPath, shownPath, sizeof shownPath, IniPath());
  SetDlgItemText(hwnd, kFilerDecoderPath, shownPath);
  // The set-up program runs on its own and records its path in the file.
  SetTimer(hwnd, kFilerPathChanged, kDecoderPathWatchMs, PostPathCheck);
  CheckDlgButton(hwnd, kFilerSingleClick, ReadSetting(kSettingFilerSingleClick, IniPath()) ? 1 : 0);
  CheckDlgButton(hwnd, kFilerBackRead, ReadSetting(kSettingFilerBackRead, IniPath()) ? 1 : 0);
  imageSize = static_cast<int16_t>(ReadSetting(kSettingFilerImageSize, IniPath()));
  // Only the four size buttons are touched: a value outside 0..3 checks none.
  CheckRadioButton(hwnd, kFilerSize80, kFilerSize160, kFilerSize80 + imageSize);
  PointAtControl(IDCANCEL);
  return FALSE;
}

void FilerEnvDialog::Browse() {
  char text[MAX_PATH_BYTES], path[MAX_PATH_BYTES];
  GetDlgItemText(hwnd, kFilerDecoderPath, text, sizeof text);
  MYMAKEPATH(path, text, nullptr, nullptr, kDecoderName, kDecoderExt);
  if (MYGETOPENFILENAME(hwnd, "DecKovaのパス", path, kDecoderFilter))
    SetDlgItemText(hwnd, kFilerDecoderPath, path);
}

void FilerEnvDialog::StartSetUp() {
  // The set-up program is installed beside the viewer, whatever the edit
  // holds: it is what finds and records the decoder's path. Quoted, so a
  // directory with blanks stays one word.
  char program[MAX_PATH_BYTES], command[MAX_PATH_BYTES + 3];
  if (!*MYMAKEPRIVATEPATH(GetProgramInstance(), program, nullptr, nullptr, kSetUpName, "")) return;
  wsprintf(command, "\"%s\"", program);
  WinExec(command, SW_SHOW);
}

// A path the file holds now that differs from the one shown replaces it,
// unless the user has typed or browsed meanwhile.
void FilerEnvDialog::TakeNewDecoderPath() {
  char recorded[MAX_PATH_BYTES], edit[MAX_PATH_BYTES];
  ReadSettingText(kSettingFilerDecoderPath, recorded, sizeof recorded, IniPath());
  if (lstrcmp(recorded, shownPath) == 0) return;
  GetDlgItemText(hwnd, kFilerDecoderPath, edit, sizeof edit);
  if (lstrcmp(edit, shownPath) != 0) return;
  lstrcpy(shownPath, recorded);
  SetDlgItemText(hwnd, kFilerDecoderPath, shownPath);
}

void FilerEnvDialog::OnCommand(WORD id, LONG) {
  switch (id) {
    case kFilerBrowse: Browse(); break;
    case kFilerPathChanged: TakeNewDecoderPath(); break;
    case kFilerSetUp: StartSetUp(); break;
    case kFilerSingleClick:
    case kFilerBackRead: Toggle(hwnd, id); break;
    case kFilerSize80:
    case kFilerSize80 + 1:
    case kFilerSize128:
    case kFilerSize160:
      imageSize = static_cast<int16_t>(id - kFilerSize80);
      CheckRadioButton(hwnd, kFilerSize80, kFilerSize160, id);
      break;
    case kSettingsHelp: ViewerHelp(HelpOwner(*this), HELP_CONTEXT, kFilerSettingsTopic); break;
    default: break;
  }
}

void FilerEnvDialog::OnOK(WORD, LONG) {
  char path[MAX_PATH_BYTES];
  GetDlgItemText(hwnd, kFilerDecoderPath, path, sizeof path);
  if (lstrcmp(path, shownPath) != 0)
    WriteSettingText(kSettingFilerDecoderPath, path, IniPath());
  WriteSetting(kSettingFilerSingleClick, Checked(hwnd, kFilerSingleClick), IniPath());
  WriteSetting(kSettingFilerBackRead, Checked(hwnd, kFilerBackRead), IniPath());
  WriteSetting(kSettingFilerImageSize, imageSize, IniPath());
  CloseDialog(IDOK);
}

// ---- AboutDialog ----------------------------------------------------------------------

BOOL AboutDialog::OnInitDialog() {
  SetDlgItemText(hwnd, kAboutTitle, kViewerTitle);
  SetDlgItemText(hwnd, kAboutSecondLine, Tr(kAboutLine));
  CenterOnScreen();
  PointAtControl(IDOK);
  return FALSE;
}

// ---- Commands -------------------------------------------------------------------------

void RunViewerSettings(ViewerWindow& w) {
  const int16_t allTypes = TheViewerState().allTypes;
  RunDialog(new EnvDialog(&w));
  // The list follows a new choice of kinds at once: the shown file's folder
  // is listed again (a file that is gone leaves everything as it is).
  if (TheViewerState().allTypes != allTypes && w.HasImage())
    w.OpenPath(w.path, ViewerWindow::Report::kNone);
}
void RunFilerSettings(ViewerWindow& w) { RunDialog(new FilerEnvDialog(&w)); }
void RunAbout(ViewerWindow& w) { RunDialog(new AboutDialog(&w)); }
