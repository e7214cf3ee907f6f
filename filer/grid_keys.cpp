#include "grid_keys.h"

#include "file_drag.h"

namespace {

// Moves the selection by step list positions; without one the first cell
// shown is selected. A step past either end of the list does nothing.
void MoveSelection(FilerWindow& w, int step) {
  if (w.list.count == 0) return;
  int to = w.hotCell == -1 ? w.PositionOf(0) : w.PositionOf(w.hotCell) + step;
  if (to < 0 || to >= w.list.count) return;
  int row = to / w.columns;
  if (row < w.scrollRow)
    w.Scroll(SB_THUMBPOSITION, row);
  else if (row >= w.scrollRow + w.rows)
    w.Scroll(SB_THUMBPOSITION, row - w.rows + 1);
  w.Highlight(to - w.PositionOf(0));
}

}  // namespace

void GridKey(FilerWindow& w, WORD id) {
  switch (id) {
    case kKeyLeft: MoveSelection(w, -1); break;
    case kKeyRight: MoveSelection(w, 1); break;
    case kKeyUp: MoveSelection(w, -w.columns); break;
    case kKeyDown: MoveSelection(w, w.columns); break;
    case kKeyOpen:
      if (w.hotCell != -1) OpenInViewer(w, w.PositionOf(w.hotCell));
      break;
    case kKeyPageUp: w.Scroll(SB_PAGEUP, 0); break;
    case kKeyPageDown: w.Scroll(SB_PAGEDOWN, 0); break;
    default: break;
  }
}
