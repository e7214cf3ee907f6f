// Dialogs of the user area: dialog templates as program resources, modal
// dialog boxes with their controls, message boxes, and the common file and
// colour dialogs.
//
// A program declares its dialog templates as plain tables and registers
// them once at start, before the first DialogBoxParam:
//
//   constexpr DialogItemResource kSaveItems[] = {
//       LText("ﾌｧｲﾙ名", -1, 8, 8, 40, 10),
//       EditText(108, 50, 6, 150, 12, ES_LOWERCASE | ES_AUTOHSCROLL),
//       PushButton(1, "保存開始", 50, 60, 50, 14),
//       DefPushButton(2, "ｷｬﾝｾﾙ", 110, 60, 50, 14),
//       CheckBox(112, "オブジェクトイメージ", 8, 40, 100, 10),
//   };
//   constexpr DialogResource kDialogs[] = {
//       {"DLG_SAVE", "MAGで保存", kDialogStyle, nullptr, 0, 0, 0, 220, 80, kSaveItems},
//   };
//   RegisterDialogs(kDialogs);
//
// Positions and sizes are dialog units: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical one an eighth of its
// height. A template with a font face (DS_SETFONT) uses that face and point
// size; the others use the system font. Texts are CP932.
//
// Dialog controls are windows of the classes "BUTTON", "EDIT" and "STATIC",
// children of the dialog window, named by their id. Push buttons, check
// boxes and radio buttons report a click to the dialog as WM_COMMAND(id,
// MAKELPARAM(control, BN_CLICKED)); plain check boxes and radio buttons
// (BS_CHECKBOX, BS_RADIOBUTTON) never change their own state. Edits report
// EN_CHANGE after typed text changed them.
#pragma once

#include <cstdint>
#include <span>

#include "user.h"

typedef BOOL (*DLGPROC)(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Control styles and messages ---------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD kButtonTypeMask = 0x000F;  // the BS_ type in the low 4 bits

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD kStaticTypeMask = 0x000F;

constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CENTER = 0x0800;  // centred on the owner (the screen without one)

constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
// The most bytes typed text may reach (0: the default, 30000).
constexpr UINT EM_LIMITTEXT = WM_USER + 21;

// Notification codes, HIWORD(lParam) of WM_COMMAND.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---- Templates ------------------------------------------------------------------------
// One control: its class ("BUTTON", "EDIT", "STATIC"), text, id, place and
// size in dialog units, and its WS_* | BS_/ES_/SS_ style. WS_CHILD and
// WS_VISIBLE are implied.
struct DialogItemResource {
  const char* className;
  const char* text;
  int id;  // -1: a control nobody asks for (labels)
  int16_t x, y, cx, cy;
  DWORD style;
};

// A dialog: caption, style, optional font (face null: the system font),
// place and size in dialog units, controls in tab order.
struct DialogResource {
  const char* name;
  const char* caption;
  DWORD style;
  const char* fontFace;
  int16_t pointSize;
  int16_t x, y, cx, cy;
  std::span<const DialogItemResource> items;
};

// A modal dialog with a caption and a close box.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

constexpr DialogItemResource PushButton(int id, const char* text, int16_t x, int16_t y,
                                        int16_t cx, int16_t cy, DWORD style = 0) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP | style};
}
constexpr DialogItemResource DefPushButton(int id, const char* text, int16_t x, int16_t y,
                                           int16_t cx, int16_t cy, DWORD style = 0) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP | style};
}
constexpr DialogItemResource CheckBox(int id, const char* text, int16_t x, int16_t y, int16_t cx,
                                      int16_t cy, DWORD style = 0) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_CHECKBOX | WS_TABSTOP | style};
}
constexpr DialogItemResource RadioButton(int id, const char* text, int16_t x, int16_t y,
                                         int16_t cx, int16_t cy, DWORD style = 0) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_RADIOBUTTON | style};
}
constexpr DialogItemResource GroupBox(int id, const char* text, int16_t x, int16_t y, int16_t cx,
                                      int16_t cy, DWORD style = 0) {
  return {"BUTTON", text, id, x, y, cx, cy, BS_GROUPBOX | style};
}
constexpr DialogItemResource EditText(int id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                                      DWORD style = ES_AUTOHSCROLL) {
  return {"EDIT", "", id, x, y, cx, cy, WS_BORDER | WS_TABSTOP | style};
}
constexpr DialogItemResource LText(const char* text, int id, int16_t x, int16_t y, int16_t cx,
                                   int16_t cy, DWORD style = 0) {
  return {"STATIC", text, id, x, y, cx, cy, SS_LEFT | WS_GROUP | style};
}
constexpr DialogItemResource RText(const char* text, int id, int16_t x, int16_t y, int16_t cx,
                                   int16_t cy, DWORD style = 0) {
  return {"STATIC", text, id, x, y, cx, cy, SS_RIGHT | WS_GROUP | style};
}
// An icon of the program's resources, by name.
constexpr DialogItemResource Icon(const char* iconName, int id, int16_t x, int16_t y) {
  return {"STATIC", iconName, id, x, y, 0, 0, SS_ICON};
}

// Makes the table the program's dialog templates. The table and everything
// it points to must stay alive (static data); a later call replaces it.
void RegisterDialogs(std::span<const DialogResource> dialogs);

// ---- Dialog boxes ----------------------------------------------------------------------
// Runs the template's dialog modally: WM_SETFONT (templates with a font),
// then WM_INITDIALOG with lParam = initParam (TRUE: the first WS_TABSTOP
// control gets the focus). The owner is disabled while the dialog's own
// message loop runs, so the program's other windows keep getting timers,
// posted messages and paints. Enter sends WM_COMMAND with the id of the
// focused push button, else of the default push button (else IDOK); Escape
// and the close box send WM_COMMAND IDCANCEL; Tab and Shift+Tab move the
// focus among WS_TABSTOP controls. Returns the value given to EndDialog, -1
// when the template is missing or the dialog cannot be made. A WM_QUIT
// ends the dialog with 0 and is posted again.
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dlgProc,
                   LPARAM initParam);
int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dlgProc);
// Ends the modal loop with result; the dialog is destroyed after the loop.
// Further calls change nothing. FALSE for a window that is no dialog.
BOOL EndDialog(HWND hdlg, int result);
HWND GetDlgItem(HWND hdlg, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND hdlg, int id, const char* text);
// Copies at most size - 1 bytes and a 0; the number of bytes copied.
int GetDlgItemText(HWND hdlg, int id, char* buffer, int size);
LRESULT SendDlgItemMessage(HWND hdlg, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND hdlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hdlg, int id);
// Checks check and unchecks the other buttons of first..last.
BOOL CheckRadioButton(HWND hdlg, int first, int last, int check);

// ---- Message boxes -------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT kMessageBoxButtonsMask = 0x000F;
constexpr UINT MB_DEFBUTTON2 = 0x0100;  // the second button is the default
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr UINT kMessageBoxIconMask = 0x00F0;

// The desktop's message box with an OK button (MB_YESNO: Yes and No, No
// also for Escape), modal to owner (null: to the program): WM_CANCELMODE to
// the active window, the owner disabled meanwhile. IDOK, IDYES or IDNO.
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// ---- Common dialogs ----------------------------------------------------------------------
typedef UINT (*COMMDLGHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// OPENFILENAME with Win16's members, in order; strings are CP932.
struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const char* lpstrFilter;  // pairs "description\0pattern[;pattern]\0", then "\0"
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1: the first pair
  char* lpstrFile;     // the initial name in, the chosen path out
  DWORD nMaxFile;
  char* lpstrFileTitle;  // optional: the chosen name alone
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // of the name in lpstrFile
  WORD nFileExtension;  // of the extension (after the dot), or of the end
  const char* lpstrDefExt;
  LPARAM lCustData;
  COMMDLGHOOKPROC lpfnHook;
  const char* lpTemplateName;
};

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 entries, read and written back
  DWORD Flags;
  LPARAM lCustData;
  COMMDLGHOOKPROC lpfnHook;
  const char* lpTemplateName;
};

constexpr DWORD OFN_READONLY = 0x0001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;
constexpr DWORD OFN_HIDEREADONLY = 0x0004;
constexpr DWORD OFN_NOCHANGEDIR = 0x0008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x0800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The desktop's file dialogs. On OK the chosen full path (CP932) is copied to
// lpstrFile, the name alone to lpstrFileTitle, and nonzero returned. 0 on
// cancel (CommDlgExtendedError 0) or error (its code; a path longer than
// nMaxFile - 1 is FNERR_BUFFERTOOSMALL and leaves lpstrFile alone). A name
// typed without an extension gets lpstrDefExt unless that holds a
// wildcard. OFN_FILEMUSTEXIST applies to the open dialog only: a save
// dialog may name a file that does not exist yet, and asks before it names
// one that exists only with OFN_OVERWRITEPROMPT.
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// The error of the last common dialog, 0 after OK or a cancel.
DWORD CommDlgExtendedError();
// The desktop's colour dialog: starts from rgbResult with CC_RGBINIT, shows
// the custom colours (and takes them back). Nonzero on OK with rgbResult set.
BOOL ChooseColor(CHOOSECOLOR* cc);
