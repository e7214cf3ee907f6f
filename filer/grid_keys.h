// The filer's keys, as commands of its accelerator table: the arrows move
// the selection (the highlighted cell) through the grid, scrolling it into
// view, Enter opens the selected file in the viewer, PgUp and PgDn scroll a
// page.
#pragma once

#include "filer_window.h"

enum GridKeyCommand : WORD {
  kKeyLeft = 1,
  kKeyRight = 2,
  kKeyUp = 3,
  kKeyDown = 4,
  kKeyOpen = 5,
  kKeyPageUp = 6,
  kKeyPageDown = 7,
};

constexpr const char* kFilerKeysName = "ACCEL_00000";

// Carries out the key's command; other ids do nothing.
void GridKey(FilerWindow& window, WORD id);
