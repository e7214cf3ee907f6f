// Dialog objects: the modal run through the one dialog procedure, the
// registry that binds a dialog window to its object, and the helpers the
// dialogs use on their controls.
#include "framework.h"
#include "k_globals.h"

namespace {

struct RegistryEntry {
  HWND hwnd = 0;  // 0: free
  KDialog* dialog = nullptr;
};

RegistryEntry g_registry[kDialogRegistrySize];

// The first free entry gets the dialog; -1 when all are taken.
int16_t Register(HWND hdlg, KDialog* dialog) {
  for (int16_t i = 0; i < kDialogRegistrySize; ++i) {
    if (g_registry[i].hwnd) continue;
    g_registry[i] = {hdlg, dialog};
    return i;
  }
  return -1;
}

KDialog* Lookup(HWND hdlg) {
  for (const RegistryEntry& e : g_registry)
    if (e.hwnd && e.hwnd == hdlg) return e.dialog;
  return nullptr;
}

}  // namespace

KDialog::KDialog(KObject* parentObject, const char* dialogTemplate)
    : KObject(parentObject), templateName(dialogTemplate) {
  kind = kKindDialog;
  GetCursorPos(&savedCursor);
}

KDialog::~KDialog() { SetCursorPos(savedCursor.x, savedCursor.y); }

int KDialog::Execute() {
  state = kDialogModal;
  const kframework::Globals& g = kframework::TheGlobals();
  DLGPROC proc = MakeProcInstance<DLGPROC>(KDIALOGPROC, g.instance);
  int result = DialogBoxParam(g.instance, templateName, parent ? parent->hwnd : 0, proc,
                              reinterpret_cast<LPARAM>(this));
  FreeProcInstance(proc);
  return result;
}

int KDialog::Create(int) {
  state = kDialogModeless;
  return 0;
}

BOOL KDialog::OnInitDialog() { return TRUE; }

void KDialog::OnOK(WORD, LONG) { CloseDialog(IDOK); }

void KDialog::OnCancel(WORD, LONG) { CloseDialog(IDCANCEL); }

void KDialog::OnCommand(WORD, LONG) {}

void KDialog::CloseDialog(int result) {
  if (state == kDialogModal)
    EndDialog(hwnd, result);
  else if (state == kDialogModeless)
    DestroyWindow(hwnd);
  state = kDialogIdle;
}

void KDialog::CenterOnScreen() {
  RECT r;
  GetWindowRect(hwnd, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  MoveWindow(hwnd, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
             (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, FALSE);
}

void KDialog::PointAtControl(int id) {
  HWND ctl = GetDlgItem(hwnd, id);
  RECT r;
  GetWindowRect(ctl, &r);
  SetCursorPos(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 3);
  SetFocus(ctl);
}

HWND KDialog::GetItem(int id) { return GetDlgItem(hwnd, id); }

LONG KDialog::SendItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return static_cast<LONG>(SendDlgItemMessage(hwnd, id, msg, wParam, lParam));
}

// Messages before WM_INITDIALOG (WM_SETFONT) find no object and get FALSE.
// A ninth dialog finds no free entry: it ends at once with -1, which every
// owner treats as cancelled.
BOOL KDIALOGPROC(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    KDialog* dialog = reinterpret_cast<KDialog*>(lParam);
    dialog->hwnd = hdlg;
    dialog->registryIndex = Register(hdlg, dialog);
    if (dialog->registryIndex < 0) {
      EndDialog(hdlg, -1);
      return FALSE;
    }
    return dialog->OnInitDialog();
  }
  KDialog* dialog = Lookup(hdlg);
  if (!dialog) return FALSE;
  switch (msg) {
    case WM_DESTROY:
      if (dialog->registryIndex != -1) g_registry[dialog->registryIndex].hwnd = 0;
      EndDialog(hdlg, wParam);
      return TRUE;
    case WM_COMMAND: {
      LONG l = static_cast<LONG>(lParam);
      if (wParam == IDCANCEL)
        dialog->OnCancel(wParam, l);
      else if (wParam == IDOK)
        dialog->OnOK(wParam, l);
      else
        dialog->OnCommand(wParam, l);
      return TRUE;
    }
    default: return FALSE;
  }
}
