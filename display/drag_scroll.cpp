/*
 * Turns mouse messages into scroll distances; press, moves and release share the DragScroll the
 * caller keeps between calls.
 */
#include "drag_scroll.h"

namespace {

void End(DragScroll& drag, HWND hwnd) {
  if (drag.active && GetCapture() == hwnd) ReleaseCapture();
  drag.active = false;
}

}  // namespace

bool DragScrollStep(DragScroll& drag, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int* dx,
                    int* dy) {
  // With the capture held the pointer can leave the client area, so 0xFFFF must read as -1.
  const int16_t x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
  const int16_t y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
  switch (msg) {
    case WM_LBUTTONDOWN:
      drag = {true, x, y};
      SetCapture(hwnd);
      return false;
    case WM_MOUSEMOVE:
      if (!drag.active) return false;
      // The release went elsewhere (a menu or a dialog took the mouse).
      if (!(wParam & MK_LBUTTON)) {
        End(drag, hwnd);
        return false;
      }
      *dx = drag.x - x;
      *dy = drag.y - y;
      // Steps are relative: a press at 100, then moves to 90 and 85, give 10 and 5.
      drag.x = x;
      drag.y = y;
      return *dx != 0 || *dy != 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      End(drag, hwnd);
      return false;
  }
  return false;
}
