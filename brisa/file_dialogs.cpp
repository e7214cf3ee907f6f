// The file and colour dialogs as the programs call them: one preparation of
// the OPENFILENAME for both file dialogs, errors reported in a message box,
// a cancel silent.
#include <cstring>

#include "brisa.h"
#include "dialogs.h"
#include "messages.h"

namespace {

// The library's dialog buffers, filled anew by every MYSETOPENFILENAME: the
// name and extension shown in the dialog (the chosen path comes back in
// it) and the initial directory.
char g_fileName[MAX_PATH_BYTES];
char g_initialDir[MAX_PATH_BYTES];

constexpr DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr int kCustomColors = 16;
constexpr COLORREF kWhite = 0x00FFFFFF;

using FileDialog = BOOL (*)(OPENFILENAME*);

int RunFileDialog(FileDialog dialog, const char* errorFormat, HWND owner, const char* title,
                  char* path, const char* filter) {
  OPENFILENAME ofn;
  MYSETOPENFILENAME(ofn, owner, title, path, filter);
  if (dialog(&ofn)) {
    std::memcpy(path, g_fileName, std::strlen(g_fileName) + 1);
    return 1;
  }
  DWORD error = CommDlgExtendedError();
  if (error == 0) return 0;
  char text[kFormatBufferBytes];
  wsprintf(text, Tr(errorFormat), static_cast<int32_t>(error));
  MessageBox(owner, text, Tr("警告"), MB_ICONHAND);
  return 0;
}

}  // namespace

void MYSETOPENFILENAME(OPENFILENAME& ofn, HWND owner, const char* title, const char* path,
                       const char* filter) {
  MYMAKEPATH(g_fileName, path, "", "", nullptr, nullptr);
  MYMAKEPATH(g_initialDir, path, nullptr, nullptr, "", "");
  MYREGULATEPATH(g_initialDir, nullptr);
  ofn = {};
  ofn.lStructSize = sizeof(OPENFILENAME);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = g_fileName;
  ofn.nMaxFile = sizeof g_fileName;
  ofn.lpstrInitialDir = g_initialDir;
  ofn.lpstrTitle = title;
  ofn.Flags = kFileDialogFlags;
  ofn.lpstrDefExt = "*";
}

int MYGETOPENFILENAME(HWND owner, const char* title, char* path, const char* filter) {
  return RunFileDialog(GetOpenFileName, "GetOpenFileName でエラー #%ld が発生しました", owner,
                       title, path, filter);
}

int MYGETSAVEFILENAME(HWND owner, const char* title, char* path, const char* filter) {
  return RunFileDialog(GetSaveFileName, "GetSaveFileName でエラー #%ld が発生しました", owner,
                       title, path, filter);
}

int MYCHOOSECOLOR(HWND owner, COLORREF& color, COLORREF* custom) {
  COLORREF white[kCustomColors];
  for (COLORREF& c : white) c = kWhite;
  CHOOSECOLOR cc = {};
  cc.lStructSize = sizeof(CHOOSECOLOR);
  cc.hwndOwner = owner;
  cc.rgbResult = color;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  cc.lpCustColors = custom ? custom : white;
  if (!ChooseColor(&cc)) return 0;
  color = cc.rgbResult;
  return 1;
}
