// Scrolling a picture by dragging it with the left button: the picture
// follows the pointer, so the scroll position moves against it.
#pragma once

#include "platform.h"

struct DragScroll {
  bool active = false;
  int16_t x = 0, y = 0;  // where the pointer was at the last step
};

// Feeds one mouse message of the window hwnd (its wParam and lParam) to the
// drag: a left press begins it and takes the mouse capture, a move with the
// button held gives in *dx, *dy how far the scroll positions should move,
// the release, WM_CANCELMODE or a move without the button ends it. True for
// a move that asks to scroll.
bool DragScrollStep(DragScroll& drag, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int* dx,
                    int* dy);
