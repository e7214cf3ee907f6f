// The viewer's main window for the tests on the Qt driver, reached through
// plain calls so that the tests (which include Qt and keep UTF-8 literals)
// never include the viewer's CP932 headers.
#pragma once

#include <string>

#include "platform.h"

namespace harness {

// Writes a width x height 16-colour MAG picture whose neighbouring pixels
// differ; false when it cannot be written.
bool WritePicture(const std::string& path, int width, int height);

// The viewer's main window on file, made and shown as the program makes it,
// with its settings in iniPath. One at a time.
HWND OpenViewer(const std::string& file, const std::string& iniPath);
void CloseViewer();

HWND ViewWindow();
int Zoom();
int DrawnWidth();
int DrawnHeight();
int ScrollX();
int ScrollY();
// The colour of picture pixel (x, y) of the shown picture.
COLORREF PictureColour(int x, int y);

// Handles one message as the program's loop does: the main window's keys
// first. False when the message is none of the viewer's keys.
bool TranslateViewerKey(MSG* msg);

}  // namespace harness
