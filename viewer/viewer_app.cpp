// Start-up of the viewer: the single-instance test, the settings file, the
// start file from the command line, and the main window.
#include "viewer_app.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "brisa.h"
#include "host.h"
#include "image_information.h"
#include "save_dialog.h"
#include "settings_dialogs.h"
#include "viewer_window.h"

namespace {

// A relative path is taken from the directory the program was started in,
// so that the running viewer (whose directory may be another) finds it.
void MakeAbsolute(const char* path, char* out) {
  out[0] = 0;
  if (path[0] == '/' || path[0] == 0) {
    lstrcpyn(out, path, MAX_PATH_BYTES);
    return;
  }
  char cwd[4096];
  std::string here;
  if (!getcwd(cwd, sizeof cwd) || !host::Cp932FromUtf8(cwd, here)) return;
  std::string whole = here + "/" + path;
  if (whole.size() < MAX_PATH_BYTES) lstrcpy(out, whole.c_str());
}

}  // namespace

// Options begin with "-"; a word beginning with "/" is an absolute path here.
void StartFileOf(const char* cmdLine, char* out) {
  char word[MAX_PATH_BYTES], last[MAX_PATH_BYTES] = "";
  for (int i = 1; MYGETARG(word, cmdLine, i); ++i)
    if (word[0] != '-') lstrcpy(last, word);
  MakeAbsolute(last, out);
}

std::span<const DialogResource> ViewerDialogs() {
  static const DialogResource dialogs[] = {kSaveDialogTemplate, kInfoDialogTemplate,
                                           kEnvDialogTemplate, kFilerEnvDialogTemplate,
                                           kAboutDialogTemplate};
  return dialogs;
}

void ViewerApp::InitMainWindow() {
  MYMAKEPRIVATEPATH(hInstance, TheViewerState().iniPath, nullptr, nullptr, nullptr, ".ini");
  char start[MAX_PATH_BYTES];
  StartFileOf(cmdLine, start);
  mainWindow = new ViewerWindow(start);
}

int ViewerMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow) {
  HWND running = FindWindow(kViewerClassName, nullptr);
  if (running) {
    if (lstrlen(cmdLine) == 0) return 0;
    // The whole command line is one path for the receiver.
    char text[MAX_PATH_BYTES], absolute[MAX_PATH_BYTES];
    int n = lstrlen(cmdLine);
    if (n >= 2 && cmdLine[0] == '"' && cmdLine[n - 1] == '"')
      lstrcpyn(text, cmdLine + 1, std::min(n - 1, MAX_PATH_BYTES));
    else
      lstrcpyn(text, cmdLine, MAX_PATH_BYTES);
    MakeAbsolute(text, absolute);
    int length = lstrlen(absolute);
    if (length == 0) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
      GlobalFree(block);
      return 1;
    }
    lstrcpy(p, absolute);
    GlobalUnlock(block);
    SendMessage(running, kHandOverMessage, 0, MAKELPARAM(block, 0));
    return 0;
  }
  if (prevInstance) return 0;
  ViewerApp app("Kova", instance, 0, cmdLine, cmdShow);
  app.Run();
  return app.exitCode;
}
