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
};

FilerState& TheFilerState();
