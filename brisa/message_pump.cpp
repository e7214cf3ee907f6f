// The one-message pump that long operations call once per step, so that
// windows keep repainting and a stop request can arrive meanwhile.
#include "brisa.h"
#include "user.h"

// Handles at most one message. A WM_QUIT taken here is posted again, so that
// the program's own loop still ends when the main window went away during
// the operation.
int MESSAGEGETATTARAYARE() {
  MSG msg;
  if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return 0;
  if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return 0;
  }
  TranslateMessage(&msg);
  return static_cast<int>(DispatchMessage(&msg));
}
