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
  kCmdAspectCorrection = 160,  // View: show non-square pixels square, on and off
};
