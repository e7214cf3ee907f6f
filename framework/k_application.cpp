// The application object: the program's main window and its message loop.
#include "framework.h"
#include "k_globals.h"

namespace kframework {

Globals& TheGlobals() {
  static Globals globals;
  return globals;
}

}  // namespace kframework

KApplication* GetApp() { return kframework::TheGlobals().app; }

// The thunk exists before the first window class is registered and lives
// until the application object is gone.
KApplication::KApplication(const char* appName, HINSTANCE instance, HINSTANCE prevInstance,
                           char* commandLine, int show)
    : name(appName),
      hInstance(instance),
      hPrevInstance(prevInstance),
      cmdLine(commandLine),
      cmdShow(static_cast<int16_t>(show)) {
  kframework::Globals& g = kframework::TheGlobals();
  g.app = this;
  g.instance = instance;
  g.windowProc = MakeProcInstance<WNDPROC>(KWINDOWPROC, instance);
}

KApplication::~KApplication() {
  kframework::Globals& g = kframework::TheGlobals();
  FreeProcInstance(g.windowProc);
  g.windowProc = nullptr;
  if (g.app == this) g.app = nullptr;
}

void KApplication::InitMainWindow() { mainWindow = new KWindow(nullptr, ""); }

void KApplication::DestroyMainWindow() {
  delete mainWindow;
  mainWindow = nullptr;
}

void KApplication::InitApplication() {}

// The main window has no parent, so Create shows it with cmdShow. The loop
// ends with the WM_QUIT that the main window's destruction posts. Keys for
// the main window or its children go through its accelerators first; other
// windows (popups, modeless dialogs) keep their keys.
void KApplication::Run() {
  if (!hPrevInstance) InitApplication();
  InitMainWindow();
  mainWindow->Create(SW_SHOW);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    HWND main = mainWindow->hwnd;
    if (accelerators && main && (msg.hwnd == main || IsChild(main, msg.hwnd)) &&
        TranslateAccelerator(main, accelerators, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  DestroyMainWindow();
  exitCode = static_cast<int16_t>(msg.wParam);
}
