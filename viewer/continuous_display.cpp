#include "continuous_display.h"

#include <algorithm>

#include "viewer_state.h"
#include "viewer_window.h"

namespace {

// Shows entry i and, unless that was the last one or the display stopped
// meanwhile, waits the interval for the next. The timer is set after the
// picture is painted and its neighbour decoded, so the wait is never shorter.
// A file that does not decode is said in the status line for its interval
// and passed.
void ShowThenWait(ViewerWindow& w, int i) {
  w.ShowEntry(i, ViewerWindow::Report::kStatusLine);
  if (w.state != kStateBound) return;
  if (!w.sequenceActive || i >= w.list.count - 1) {
    w.sequenceActive = 0;
    return;
  }
  SetTimer(w.hwnd, kContinuousTimer, std::max<int>(TheViewerState().slideInterval, 0), nullptr);
}

}  // namespace

void StartContinuousDisplay(ViewerWindow& w) {
  int start = w.currentIndex == w.list.count - 1 ? 0 : w.currentIndex + 1;
  if (start >= w.list.count) return;
  w.sequenceActive = 1;
  ShowThenWait(w, start);
}

void ContinuousDisplayStep(ViewerWindow& w) {
  KillTimer(w.hwnd, kContinuousTimer);
  // A click, key or command has stopped it since the last picture.
  if (!w.sequenceActive) return;
  ShowThenWait(w, w.currentIndex + 1);
}
