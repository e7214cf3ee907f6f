// The filer's keys, as commands of its accelerator table: the arrows move
// the selection (the highlighted cell) through the grid, scrolling it into
// view, Enter opens the selected file in the viewer, PgUp and PgDn scroll a
// page.
#pragma once

#include "platform.h"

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

// The list position an arrow key selects in a grid of columns showing a
// list of count from position first on: one step from selected, or, with
// nothing selected (-1), first itself. -1 when the step leaves the list or
// id is no arrow key.
int ArrowKeyTarget(WORD id, int selected, int first, int count, int columns);
