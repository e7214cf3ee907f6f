// The dialog manager: templates, modal dialog boxes and their controls.
//
// A dialog is a top-level window of the class "#32770" whose procedure
// hands every message to the program's dialog procedure first and does the
// default handling when that answers FALSE. Controls are child windows of
// the built-in classes "BUTTON", "EDIT" and "STATIC"; their text is the
// window text, a button's check state is its window word 0. The host shows
// them as its own widgets (desktop.h) and is told of every change; the
// controls' own mouse and character handling serves hosts without widgets.
// The modal loop runs the program's own queue and handles the dialog keys
// (Enter, Escape, Tab, Space on a button) before a message is dispatched.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "dialogs.h"
#include "messages.h"
#include "resources.h"
#include "user/user_core.h"

namespace user {
namespace {

constexpr const char* kDialogClass = "#32770";
constexpr const char* kButtonClass = "BUTTON";
constexpr const char* kEditClass = "EDIT";
constexpr const char* kStaticClass = "STATIC";
constexpr int kEditDefaultLimit = 30000;
constexpr int kWordLimit = 4;  // edits: the window word at byte 4 holds the text limit
constexpr int kWordCheck = 0;  // buttons: window word 0 holds the check state
constexpr int kPointsPerInch = 72;
constexpr int kPixelsPerInch = 96;
// The system font's cell where no text rasterizer can measure one (headless).
constexpr int kFallbackCharCx = 8;
constexpr int kFallbackCharCy = 16;

std::span<const DialogResource>& Templates() {
  static std::span<const DialogResource> templates;
  return templates;
}

// One running dialog.
struct Dialog {
  DLGPROC proc = nullptr;
  bool ended = false;
  int result = 0;
  HWND savedFocus = 0;  // the control focused when the dialog lost activation
};

std::map<HWND, Dialog>& Dialogs() {
  static std::map<HWND, Dialog> dialogs;
  return dialogs;
}

Dialog* FindDialog(HWND hdlg) {
  auto it = Dialogs().find(hdlg);
  return it == Dialogs().end() ? nullptr : &it->second;
}

const DialogResource* FindTemplate(const char* name) {
  if (!name) return nullptr;
  for (const DialogResource& d : Templates())
    if (d.name && lstrcmpi(d.name, name) == 0) return &d;
  return nullptr;
}

bool IsClass(HWND hwnd, const char* name) {
  Window* w = GetWindow(hwnd);
  return w && lstrcmpi(w->cls->name.c_str(), name) == 0;
}

DWORD ButtonType(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & kButtonTypeMask;
}

bool IsPushButton(HWND hwnd) {
  return IsClass(hwnd, kButtonClass) &&
         (ButtonType(hwnd) == BS_PUSHBUTTON || ButtonType(hwnd) == BS_DEFPUSHBUTTON);
}

void Notify(HWND control, WORD code) {
  SendMessage(GetParent(control), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
              MAKELPARAM(static_cast<WORD>(control), code));
}

// ---- Controls ----

// A click: automatic boxes change themselves, every button but a group
// box tells the dialog.
void Click(HWND button) {
  switch (ButtonType(button)) {
    case BS_GROUPBOX: return;
    case BS_AUTOCHECKBOX:
      SendMessage(button, BM_SETCHECK, !SendMessage(button, BM_GETCHECK, 0, 0), 0);
      break;
    case BS_AUTORADIOBUTTON: SendMessage(button, BM_SETCHECK, 1, 0); break;
    default: break;
  }
  Notify(button, BN_CLICKED);
}

// What every control tells the host: its text and focus.
bool ControlCommon(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_SETTEXT:
      *result = DefWindowProc(hwnd, message, wParam, lParam);
      if (Window* w = GetWindow(hwnd)) TheDialogHost().SetControlText(hwnd, w->title.c_str());
      return true;
    case WM_SETFOCUS: TheDialogHost().FocusControl(hwnd); return false;
    default: return false;
  }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ControlCommon(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (ButtonType(hwnd) != BS_GROUPBOX) SetFocus(hwnd);
      return 0;
    case WM_LBUTTONUP: Click(hwnd); return 0;
    case BM_GETCHECK: return GetWindowLong(hwnd, kWordCheck);
    case BM_SETCHECK:
      SetWindowLong(hwnd, kWordCheck, wParam ? 1 : 0);
      TheDialogHost().SetControlCheck(hwnd, wParam != 0);
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Removes the last character (one or two bytes) of a CP932 text.
void DropLastChar(std::string& text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size();)
    last = i, i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
  text.erase(std::min(last, text.size()));
}

// A typed character: printable ones are appended (lower-cased with
// ES_LOWERCASE), backspace removes one.
void TypeChar(HWND edit, WORD ch) {
  DWORD style = static_cast<DWORD>(GetWindowLong(edit, GWL_STYLE));
  if (style & ES_READONLY) return;
  std::string text(static_cast<size_t>(GetWindowTextLength(edit)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(edit, text.data(), static_cast<int>(text.size()))));
  if (ch == VK_BACK) {
    if (text.empty()) return;
    DropLastChar(text);
  } else if (ch > 0xFF) {
    text += static_cast<char>(ch >> 8);
    text += static_cast<char>(ch & 0xFF);
  } else if (ch >= 0x20) {
    char c = static_cast<char>(ch);
    if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    text += c;
  } else {
    return;
  }
  LONG_PTR limit = GetWindowLong(edit, kWordLimit);
  if (ch != VK_BACK && static_cast<LONG_PTR>(text.size()) > (limit ? limit : kEditDefaultLimit))
    return;
  SetWindowText(edit, text.c_str());
  Notify(edit, EN_CHANGE);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ControlCommon(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_CHAR: TypeChar(hwnd, wParam); return 0;
    case WM_SETFOCUS: Notify(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(hwnd, EN_KILLFOCUS); return 0;
    case EM_LIMITTEXT: SetWindowLong(hwnd, kWordLimit, wParam); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ControlCommon(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

ControlKind KindOf(const char* className, DWORD style) {
  if (lstrcmpi(className, kEditClass) == 0) return ControlKind::kEdit;
  if (lstrcmpi(className, kStaticClass) == 0)
    return (style & kStaticTypeMask) == SS_ICON ? ControlKind::kIcon : ControlKind::kLabel;
  switch (style & kButtonTypeMask) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: return ControlKind::kCheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ControlKind::kRadioButton;
    case BS_GROUPBOX: return ControlKind::kGroupBox;
    default: return ControlKind::kPushButton;
  }
}

// ---- Focus and keys ----

bool CanTakeFocus(HWND hwnd) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  return (style & WS_TABSTOP) && !(style & WS_DISABLED) && (style & WS_VISIBLE);
}

HWND FirstTabStop(HWND hdlg) {
  Window* d = GetWindow(hdlg);
  if (!d) return 0;
  for (HWND c : d->children)
    if (CanTakeFocus(c)) return c;
  return 0;
}

// The next (or previous) tab stop after the focused control, round.
HWND NextTabStop(HWND hdlg, HWND from, bool back) {
  Window* d = GetWindow(hdlg);
  if (!d || d->children.empty()) return 0;
  const std::vector<HWND>& c = d->children;
  int n = static_cast<int>(c.size());
  int at = static_cast<int>(std::find(c.begin(), c.end(), from) - c.begin());
  if (at == n) at = back ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    HWND h = c[static_cast<size_t>(((at + (back ? -step : step)) % n + n) % n)];
    if (CanTakeFocus(h)) return h;
  }
  return 0;
}

HWND DefaultButton(HWND hdlg) {
  Window* d = GetWindow(hdlg);
  if (!d) return 0;
  for (HWND c : d->children)
    if (IsClass(c, kButtonClass) && ButtonType(c) == BS_DEFPUSHBUTTON) return c;
  return 0;
}

// The dialog keys of a key press inside hdlg; true when it was one.
bool DialogKey(HWND hdlg, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.hwnd != hdlg && !IsChild(hdlg, msg.hwnd))) return false;
  HWND focus = GetFocus();
  switch (msg.wParam) {
    case VK_RETURN: {
      HWND button = IsPushButton(focus) && IsChild(hdlg, focus) ? focus : DefaultButton(hdlg);
      WPARAM id = button ? static_cast<WPARAM>(GetDlgCtrlID(button)) : IDOK;
      if (button && !IsWindowEnabled(button)) return true;
      SendMessage(hdlg, WM_COMMAND, id, MAKELPARAM(static_cast<WORD>(button), BN_CLICKED));
      return true;
    }
    case VK_ESCAPE:
      SendMessage(hdlg, WM_COMMAND, IDCANCEL,
                  MAKELPARAM(static_cast<WORD>(GetDlgItem(hdlg, IDCANCEL)), BN_CLICKED));
      return true;
    case VK_TAB:
      if (HWND next = NextTabStop(hdlg, focus, GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
      return true;
    case VK_SPACE:
      if (!IsClass(focus, kButtonClass) || !IsChild(hdlg, focus)) return false;
      Click(focus);
      return true;
    default: return false;
  }
}

// ---- The dialog window ----

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = FindDialog(hwnd);
  if (d && d->proc) {
    BOOL handled = d->proc(hwnd, message, wParam, lParam);
    if (handled || message == WM_INITDIALOG) return handled;
    d = FindDialog(hwnd);
  }
  switch (message) {
    case WM_CLOSE:
      // The close box cancels, as Escape does.
      SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_ACTIVATE:
      if (!d) break;
      if (wParam == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (IsChild(hwnd, focus)) d->savedFocus = focus;
        return 0;
      }
      if (IsChild(hwnd, GetFocus())) return 0;
      if (IsWindow(d->savedFocus) && IsChild(hwnd, d->savedFocus)) {
        SetFocus(d->savedFocus);
      } else if (HWND first = FirstTabStop(hwnd)) {
        SetFocus(first);
      } else {
        break;
      }
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterBuiltIn(const char* name, WNDPROC proc, int extra, HBRUSH background) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClass(&wc);  // a second registration fails harmlessly
}

void RegisterBuiltInClasses() {
  HBRUSH face = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  RegisterBuiltIn(kDialogClass, DialogProc, 0, face);
  RegisterBuiltIn(kButtonClass, ButtonProc, 4, face);
  RegisterBuiltIn(kEditClass, EditProc, 8, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RegisterBuiltIn(kStaticClass, StaticProc, 0, face);
}

// Dialog-unit base: average character width and height of the font.
struct Units {
  int cx, cy;
};

HFONT MakeTemplateFont(const DialogResource& t) {
  if (!(t.style & DS_SETFONT) || !t.fontFace) return 0;
  LOGFONT lf = {};
  lf.lfHeight = static_cast<int16_t>((t.pointSize * kPixelsPerInch + kPointsPerInch / 2) /
                                     kPointsPerInch);
  lf.lfWeight = FW_NORMAL;
  std::strncpy(lf.lfFaceName, t.fontFace, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

Units UnitsOf(HFONT font) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm = {};
  bool measured = GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  return measured ? Units{tm.tmAveCharWidth, tm.tmHeight} : Units{kFallbackCharCx, kFallbackCharCy};
}

int ToPixelsX(int v, Units u) { return v * u.cx / 4; }
int ToPixelsY(int v, Units u) { return v * u.cy / 8; }

// Where the dialog's frame goes: the template's point counts from the
// owner's client area (the screen's origin without an owner); DS_CENTER
// centres the frame on the owner's, or on the screen.
POINT DialogPosition(const DialogResource& t, Units u, HWND owner, int cx, int cy) {
  if (t.style & DS_CENTER) {
    RECT area = {0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN)),
                 static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN))};
    if (owner) GetWindowRect(owner, &area);
    return {static_cast<int16_t>(area.left + (area.right - area.left - cx) / 2),
            static_cast<int16_t>(area.top + (area.bottom - area.top - cy) / 2)};
  }
  POINT origin = {0, 0};
  if (owner) ClientToScreen(owner, &origin);
  return {static_cast<int16_t>(origin.x + ToPixelsX(t.x, u)),
          static_cast<int16_t>(origin.y + ToPixelsY(t.y, u))};
}

// Makes the dialog window and its controls; 0 when it cannot.
HWND CreateDialogWindow(const DialogResource& t, HINSTANCE instance, HWND owner, HFONT font) {
  Units u = UnitsOf(font);
  DWORD style = (t.style | WS_POPUP) & ~(WS_VISIBLE | WS_CHILD);
  int clientCx = ToPixelsX(t.cx, u), clientCy = ToPixelsY(t.cy, u);
  HWND hdlg = CreateWindowEx(WS_EX_DLGMODALFRAME, kDialogClass, Tr(t.caption), style, 0, 0, 1, 1,
                             owner, 0, instance, nullptr);
  if (!hdlg) return 0;
  // The template gives the client size; the frame grows around it.
  Window* w = GetWindow(hdlg);
  NonClient nc = NonClientOf(*w);
  int cx = clientCx + nc.left + nc.right, cy = clientCy + nc.top + nc.bottom;
  POINT at = DialogPosition(t, u, owner, cx, cy);
  MoveWindow(hdlg, at.x, at.y, cx, cy, FALSE);
  for (const DialogItemResource& item : t.items) {
    DWORD itemStyle = (item.style | WS_CHILD | WS_VISIBLE) & ~WS_POPUP;
    int itemCx = ToPixelsX(item.cx, u), itemCy = ToPixelsY(item.cy, u);
    // An icon without a size takes the icon's own.
    bool icon = lstrcmpi(item.className, kStaticClass) == 0 &&
                (itemStyle & kStaticTypeMask) == SS_ICON;
    if (icon && itemCx == 0 && itemCy == 0)
      itemCx = GetSystemMetrics(SM_CXICON), itemCy = GetSystemMetrics(SM_CYICON);
    // Texts are shown in the user's language (messages.h); an icon's is its name.
    const char* text = icon || !item.text ? item.text : Tr(item.text);
    HWND c = CreateWindowEx(0, item.className, text, itemStyle, ToPixelsX(item.x, u),
                            ToPixelsY(item.y, u), itemCx, itemCy, hdlg,
                            static_cast<HMENU>(item.id), instance, nullptr);
    if (!c) {
      DestroyWindow(hdlg);
      return 0;
    }
    if (font) SendMessage(c, WM_SETFONT, static_cast<WPARAM>(font), 0);
    TheDialogHost().CreateControl(c, KindOf(item.className, itemStyle), itemStyle,
                                  text ? text : "", font);
  }
  return hdlg;
}

// Runs the queue until the dialog ends; false when WM_QUIT came first.
bool RunModalLoop(HWND hdlg) {
  MSG msg;
  for (;;) {
    Dialog* d = FindDialog(hdlg);
    if (!d || d->ended || !IsWindow(hdlg)) return true;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(static_cast<int16_t>(msg.wParam));
      return false;
    }
    if (DialogKey(hdlg, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace

void OnControlClicked(HWND control) {
  if (IsClass(control, kButtonClass) && IsWindowEnabled(control)) Click(control);
}

void OnControlTextEdited(HWND control, const char* text) {
  if (!IsClass(control, kEditClass) || !text) return;
  std::string kept = text;
  DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
  if (style & ES_READONLY) return;
  if (style & ES_LOWERCASE) AnsiLower(kept.data());
  LONG_PTR limit = GetWindowLong(control, kWordLimit);
  size_t most = static_cast<size_t>(limit ? limit : kEditDefaultLimit);
  if (kept.size() > most) {
    // Cut at a character boundary.
    size_t end = 0;
    for (size_t i = 0; i < most;) {
      size_t n = IsDBCSLeadByte(static_cast<BYTE>(kept[i])) && i + 1 < kept.size() ? 2 : 1;
      if (i + n > most) break;
      i += n;
      end = i;
    }
    kept.resize(end);
  }
  SetWindowText(control, kept.c_str());
  Notify(control, EN_CHANGE);
}

void OnControlFocused(HWND control) {
  if (IsWindow(control) && GetFocus() != control) SetFocus(control);
}

}  // namespace user

using namespace user;

// RegisterDialogs
void RegisterDialogs(std::span<const DialogResource> dialogs) { Templates() = dialogs; }

// DialogBoxParam
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dlgProc,
                   LPARAM initParam) {
  const DialogResource* t = FindTemplate(templateName);
  if (!t || !dlgProc || (owner && !IsWindow(owner))) return -1;
  RegisterBuiltInClasses();
  HFONT font = MakeTemplateFont(*t);
  HWND hdlg = CreateDialogWindow(*t, instance, owner, font);
  if (!hdlg) {
    if (font) DeleteObject(font);
    return -1;
  }
  Dialogs()[hdlg].proc = dlgProc;
  HWND previousFocus = GetFocus();
  if (t->style & DS_SETFONT) SendMessage(hdlg, WM_SETFONT, static_cast<WPARAM>(font), 0);
  if (IsWindow(hdlg) && SendMessage(hdlg, WM_INITDIALOG, 0, initParam)) {
    if (HWND first = FirstTabStop(hdlg)) SetFocus(first);
  }
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  Dialog* d = FindDialog(hdlg);
  if (d && !d->ended && IsWindow(hdlg)) {
    ShowWindow(hdlg, SW_SHOWNORMAL);
    // The focus was set while the dialog was hidden: the host shows it now.
    if (HWND focus = GetFocus(); IsChild(hdlg, focus)) TheDialogHost().FocusControl(focus);
    RunModalLoop(hdlg);
  }
  d = FindDialog(hdlg);
  int result = d && d->ended ? d->result : 0;
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(hdlg)) DestroyWindow(hdlg);
  Dialogs().erase(hdlg);
  if (font) DeleteObject(font);
  if (owner && IsWindow(owner)) {
    SetActiveWindow(owner);
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
  }
  return result;
}

// DialogBox
int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dlgProc) {
  return DialogBoxParam(instance, templateName, owner, dlgProc, 0);
}

// EndDialog
BOOL EndDialog(HWND hdlg, int result) {
  Dialog* d = FindDialog(hdlg);
  if (!d) return FALSE;
  if (!d->ended) {
    d->ended = true;
    d->result = result;
    // The dialog may end from a message the host sent while the modal loop
    // waits for input (a button's widget clicked, an edit typed into): the
    // loop must wake to see it, not wait for the user's next event.
    PostMessage(hdlg, WM_NULL, 0, 0);
  }
  return TRUE;
}

// GetDlgItem
HWND GetDlgItem(HWND hdlg, int id) {
  Window* d = CheckWindow(hdlg);
  if (!d) return 0;
  for (HWND c : d->children)
    if (Window* w = GetWindow(c); w && static_cast<int>(static_cast<int16_t>(w->id)) == id)
      return c;
  return 0;
}

// GetDlgCtrlID
int GetDlgCtrlID(HWND control) {
  Window* w = CheckWindow(control);
  return w && IsChildStyle(*w) ? static_cast<int16_t>(w->id) : 0;
}

// SetDlgItemText
BOOL SetDlgItemText(HWND hdlg, int id, const char* text) {
  HWND c = GetDlgItem(hdlg, id);
  return c ? SetWindowText(c, text) : FALSE;
}

// GetDlgItemText
int GetDlgItemText(HWND hdlg, int id, char* buffer, int size) {
  HWND c = GetDlgItem(hdlg, id);
  if (!c) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

// SendDlgItemMessage
LRESULT SendDlgItemMessage(HWND hdlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hdlg, id);
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

// CheckDlgButton
BOOL CheckDlgButton(HWND hdlg, int id, UINT check) {
  HWND c = GetDlgItem(hdlg, id);
  if (!c || !IsClass(c, kButtonClass)) return FALSE;
  SendMessage(c, BM_SETCHECK, check ? 1 : 0, 0);
  return TRUE;
}

// IsDlgButtonChecked
UINT IsDlgButtonChecked(HWND hdlg, int id) {
  HWND c = GetDlgItem(hdlg, id);
  return c && IsClass(c, kButtonClass) ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// CheckRadioButton
BOOL CheckRadioButton(HWND hdlg, int first, int last, int check) {
  if (!IsWindow(hdlg)) return FALSE;
  for (int id = first; id <= last; ++id) CheckDlgButton(hdlg, id, id == check ? 1 : 0);
  return TRUE;
}
