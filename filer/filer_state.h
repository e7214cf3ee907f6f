// The filer-wide values: where its settings live, the plug-in beside it and
// the two switches it reads when its window is made.
#pragma once

#include "platform.h"
#include "settings.h"

struct FilerState {
  char iniPath[MAX_PATH_BYTES] = {};  // the settings file (kova.ini)
  // The MAG decoder plug-in installed beside the filer, used while
  // "DecKovaPath" names none; empty: no such fallback.
  char installedDecoder[MAX_PATH_BYTES] = {};
  int16_t singleClick = SettingDefault(kSettingFilerSingleClick);  // hover highlights, one click opens
  int16_t backRead = SettingDefault(kSettingFilerBackRead);        // decode the cells out of view too
  // How long one timer tick of background loading may go on decoding
  // thumbnails (milliseconds, by the tick count): quick ones are taken
  // several a tick, and the window still answers between ticks. A tick
  // always takes one.
  DWORD tickBudgetMs = 8;
};

FilerState& TheFilerState();
