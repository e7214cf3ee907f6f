#include "filer_app.h"

#include "brisa.h"
#include "filer_window.h"

void FilerApp::InitMainWindow() {
  MYMAKEPRIVATEPATH(hInstance, TheFilerState().iniPath, nullptr, nullptr, "kova", ".ini");
  mainWindow = new FilerWindow(cmdLine);
}

void FilerApp::DestroyMainWindow() {
  delete static_cast<FilerWindow*>(mainWindow);
  mainWindow = nullptr;
}

int FilerMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow) {
  HWND running = FindWindow(kFilerClassName, nullptr);
  if (running != 0) {
    // A second start without a path changes nothing.
    int length = lstrlen(cmdLine);
    if (length == 0) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(length) + 1);
    char* text = static_cast<char*>(GlobalLock(block));
    if (text == nullptr) {
      if (block != 0) GlobalFree(block);
      return 0;
    }
    lstrcpy(text, cmdLine);
    GlobalUnlock(block);
    // The receiver owns and frees the block.
    SendMessage(running, kFilerHandOverMessage, 0, MAKELPARAM(block, 0));
    return 0;
  }
  if (prevInstance != 0) return 0;
  FilerApp app(kFilerTitle, instance, 0, cmdLine, cmdShow);
  app.Run();
  return app.exitCode;
}
