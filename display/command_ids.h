// The viewer's command ids: what its menu items, toolbar buttons and keys
// send to the main window as WM_COMMAND.
#pragma once

#include "platform.h"

enum ViewerCommand : WORD {
  kCmdOpen = 101,
  kCmdSave = 102,
  kCmdExit = 103,
  kCmdCopy = 104,
  kCmdPaste = 105,
  kCmdAbout = 106,
  kCmdScrollUp = 107,    // keys only: the picture scrolls as by one wheel notch
  kCmdScrollDown = 108,
  kCmdFullScreen = 113,
  kCmdLast = 114,
  kCmdFullScreenEnlarge = 115,
  kCmdPrevious = 116,
  kCmdNext = 117,
  kCmdContinuous = 118,
  kCmdFirst = 119,
  kCmdInformation = 120,
  kCmdFiler = 121,
  kCmdLoadPalette = 122,
  kCmdCombine = 123,
  kCmdConnectTop = 124,
  kCmdConnectBottom = 125,
  kCmdConnectLeft = 126,
  kCmdConnectRight = 127,
  kCmdCopyWithoutMargins = 140,
  kCmdHelp = 145,
  kCmdViewerSettings = 150,
  kCmdFilerSettings = 151,
  kCmdZoomIn = 160,   // one zoom step in (+, Ctrl with the wheel away)
  kCmdZoomOut = 161,  // one step out (-, Ctrl with the wheel towards the user)
  kCmdZoomFit = 162,  // the whole picture as large as the screen holds it
  kCmdZoom1 = 171,    // a whole factor: kCmdZoom1 + n - 1 is n times (0 is 1 time)
  kCmdZoom8 = 178,
  kCmdAspectCorrection = 180,  // View: show non-square pixels square, on and off
};
