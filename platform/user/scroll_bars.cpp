// A window's standard scroll bars: range and thumb position as data, shown
// by the driver. A bar takes client space exactly while the window's style
// has WS_HSCROLL / WS_VSCROLL; a nonempty range sets that style, an empty
// one clears it. The thumb moves only through SetScrollPos.
#include <algorithm>

#include "user/user_core.h"

namespace user {
namespace {

constexpr DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

bool ValidBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

void Tell(const Window& w, int bar) {
  const ScrollBar& b = w.bars[bar];
  Driver().SetScrollBar(w.handle, bar, {(w.style & StyleOf(bar)) != 0, b.minPos, b.maxPos, b.pos});
}

int16_t Clamp(int pos, const ScrollBar& b) {
  int lo = std::min(b.minPos, b.maxPos), hi = std::max(b.minPos, b.maxPos);
  return static_cast<int16_t>(std::clamp(pos, lo, hi));
}

// Shows or hides bars (mask of WS_HSCROLL / WS_VSCROLL); the client area
// changes and WM_SIZE reports it.
void SetBarsShown(HWND hwnd, DWORD mask, bool show) {
  Window* w = GetWindow(hwnd);
  if (!w) return;
  DWORD next = show ? (w->style | mask) : (w->style & ~mask);
  if (next == w->style) return;
  w->style = next;
  int oldCx = w->clientCx, oldCy = w->clientCy;
  if (UpdateGeometry(*w)) {
    if (w->clientCx > oldCx)
      InvalidateClient(*w, {static_cast<int16_t>(oldCx), 0, static_cast<int16_t>(w->clientCx), static_cast<int16_t>(w->clientCy)}, true);
    if (w->clientCy > oldCy)
      InvalidateClient(*w, {0, static_cast<int16_t>(oldCy), static_cast<int16_t>(w->clientCx), static_cast<int16_t>(w->clientCy)}, true);
  }
  ReportSize(hwnd);
}

}  // namespace
}  // namespace user

using namespace user;

// SetScrollRange
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL) {
  Window* w = CheckWindow(hwnd);
  if (!w || !ValidBar(bar)) return;
  ScrollBar& b = w->bars[bar];
  b.minPos = static_cast<int16_t>(minPos);
  b.maxPos = static_cast<int16_t>(maxPos);
  b.pos = Clamp(b.pos, b);
  bool show = b.minPos != b.maxPos;
  if (show != ((w->style & StyleOf(bar)) != 0)) {
    SetBarsShown(hwnd, StyleOf(bar), show);
    return;
  }
  Tell(*w, bar);
}

// SetScrollPos
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
  Window* w = CheckWindow(hwnd);
  if (!w || !ValidBar(bar)) return 0;
  ScrollBar& b = w->bars[bar];
  int old = b.pos;
  b.pos = Clamp(pos, b);
  Tell(*w, bar);
  return old;
}

// GetScrollRange
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  Window* w = CheckWindow(hwnd);
  int lo = 0, hi = 0;
  if (w && ValidBar(bar)) {
    lo = w->bars[bar].minPos;
    hi = w->bars[bar].maxPos;
  }
  if (minPos) *minPos = lo;
  if (maxPos) *maxPos = hi;
}

// GetScrollPos
int GetScrollPos(HWND hwnd, int bar) {
  Window* w = CheckWindow(hwnd);
  return w && ValidBar(bar) ? w->bars[bar].pos : 0;
}

// ShowScrollBar
void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!CheckWindow(hwnd)) return;
  DWORD mask = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : ValidBar(bar) ? StyleOf(bar) : 0;
  if (mask) SetBarsShown(hwnd, mask, show != FALSE);
}
