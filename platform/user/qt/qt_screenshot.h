// Pictures of what the host shows, saved as PNG files at a host path
// (UTF-8): for the documentation's screenshots and the examples. Each call
// returns false when it cannot take the picture or write the file. Call
// InstallQtDriver first.
#pragma once

#include "user.h"

// The top-level window hwnd (frame included when the host draws one),
// after the host has shown everything pending.
bool SaveScreenshot(HWND hwnd, const char* hostPath);

// The desktop's own application-modal window (a message box), which has no
// window handle of the program's; the window is then closed as if its
// default button was pressed. false also when no such window is shown.
bool SaveModalScreenshotAndClose(const char* hostPath);

// The rectangle x, y, width x height of the screen; a width or height of
// -1 reaches to the screen's right or bottom edge.
bool SaveScreenArea(const char* hostPath, int x, int y, int width, int height);
