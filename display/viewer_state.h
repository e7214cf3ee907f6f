// The viewer-wide values that its display windows and its commands share:
// one record per program, made when the program starts.
#pragma once

#include "dib_image.h"
#include "platform.h"
#include "settings.h"

constexpr int16_t kDefaultSlideInterval = SettingDefault(kSettingViewerSlideInterval);

struct ViewerState {
  // Settings of section [Config] held for the whole run; the settings dialog
  // changes them together with the file.
  int16_t documentCheck = SettingDefault(kSettingViewerDocumentCheck);  // look for companion documents
  int16_t skipSpace = SettingDefault(kSettingViewerSkipSpace);  // full-screen shows the content box only
  int16_t replenish = SettingDefault(kSettingViewerReplenish);  // smooth enlargement of 16-colour pictures
  // "SlideInterval": the milliseconds each picture of the continuous display
  // stays at least.
  int16_t slideInterval = kDefaultSlideInterval;
  // "StartZoom": 0 shows the first picture at 1x, 1 at the largest whole
  // zoom that fits the screen.
  int16_t startZoom = 0;
  // "AllTypes": 1 lists (and steps through) every kind of picture of the
  // shown file's folder, 0 only the files with its extension.
  int16_t allTypes = SettingDefault(kSettingViewerAllTypes);
  // "AspectCorrection": a picture whose file says its pixels are not square
  // is shown stretched to square pixels (the View menu's item).
  int16_t aspectCorrection = SettingDefault(kSettingViewerAspectCorrection);

  WORD paletteDevice = 0;    // 1 when the display is palette-based
  HPALETTE palette = 0;      // the shown image's logical palette, 0 = none
  WORD handoffActive = 0;    // 1 while a second start's file is being shown
  WORD documentPresent = 0;  // 1 when the shown file has a companion document

  char iniPath[MAX_PATH_BYTES] = {};  // the settings file (kova.ini)
};

// The program's one record.
ViewerState& TheViewerState();

// Before a picture is drawn from wingDC onto hdc: with a logical palette
// (palette displays), realises it in hdc and gives the bitmap selected into
// wingDC the picture's colours, so that both agree.
void PreparePicturePalette(HDC hdc, HDC wingDC, const DibImage& image);
