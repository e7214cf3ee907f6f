/*
 * Computes an arrow key's target position without changing the selection.
 */
#include "grid_keys.h"

int ArrowKeyTarget(WORD id, int selected, int first, int count, int columns) {
  const int step = id == kKeyLeft    ? -1
                   : id == kKeyRight ? 1
                   : id == kKeyUp    ? -columns
                   : id == kKeyDown  ? columns
                                     : 0;
  if (step == 0 || count == 0) return -1;
  const int to = selected == -1 ? first : selected + step;
  // Row ends don't stop a step: with 4 columns and count 9, Right from 3 gives 4.
  return to < 0 || to >= count ? -1 : to;
}
