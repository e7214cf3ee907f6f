#include "scroll_step.h"

#include <algorithm>

namespace {

constexpr int kWheelShare = 8;  // a notch scrolls this fraction of the view

int16_t InRange(HWND hwnd, int bar, int next) {
  int lo = 0, hi = 0;
  GetScrollRange(hwnd, bar, &lo, &hi);
  return static_cast<int16_t>(std::clamp(next, lo, std::max(lo, hi)));
}

}  // namespace

int16_t ScrollTarget(HWND hwnd, int bar, WORD code, int16_t position, int16_t thumb, int line,
                     int page) {
  int next = position;
  switch (code) {
    case SB_LINEUP: next -= line; break;
    case SB_LINEDOWN: next += line; break;
    case SB_PAGEUP: next -= page; break;
    case SB_PAGEDOWN: next += page; break;
    case SB_THUMBTRACK: next = thumb; break;
    default: break;
  }
  return InRange(hwnd, bar, next);
}

int16_t WheelTarget(HWND hwnd, int bar, int16_t position, int delta, int visible) {
  // Away from the user is up (or left): towards position 0.
  return InRange(hwnd, bar, position - delta * visible / (kWheelShare * WHEEL_DELTA));
}
