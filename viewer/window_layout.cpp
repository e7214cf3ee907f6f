// The main window's layout: the window takes the size the shown picture
// is drawn at (its zoom), cut to the screen; the toolbar, the image view
// and the status line fill whatever client area the window has, so that a
// window the user resized or maximised keeps its size and the picture is
// centred in it or scrolled.
#include <algorithm>

#include "image_view.h"
#include "status_line.h"
#include "toolbar.h"
#include "viewer_window.h"
#include "zoom.h"

namespace {

constexpr int16_t kBars = kToolbarHeight + kStatusLineHeight;

}  // namespace

// The window takes the size the picture needs, cut to the screen; a window
// too far right for the narrowest area moves left. Everything is 16-bit.
void ViewerWindow::Layout() {
  if (!view || !toolbar || !statusLine) return;
  // A maximised window keeps the screen: only its children follow.
  if (IsZoomed(hwnd)) {
    Arrange();
    return;
  }
  RECT frame, client;
  GetWindowRect(hwnd, &frame);
  GetClientRect(hwnd, &client);
  int16_t left = frame.left, top = frame.top;
  int16_t frameW = static_cast<int16_t>((frame.right - frame.left) - client.right);
  int16_t frameH = static_cast<int16_t>((frame.bottom - frame.top) - client.bottom);
  int16_t vScrollW = static_cast<int16_t>(GetSystemMetrics(SM_CXVSCROLL));
  int16_t hScrollH = static_cast<int16_t>(GetSystemMetrics(SM_CYHSCROLL));
  // The screen the window is on (a desktop may have several side by side):
  // its right and bottom edges cut the window.
  const RECT screen = GetScreenRectAt(POINT{left, top});
  int16_t screenW = screen.right;
  int16_t screenH = screen.bottom;
  if (!HasImage()) {
    layoutWidth = kMinImageWidth;
    layoutHeight = kEmptyImageHeight;
  }
  // The drawn size. "Fit" and the largest whole factor of the start measure
  // the whole screen (less the room the cut below keeps for scroll bars),
  // and the window moves to stay on it.
  int16_t drawnW = layoutWidth, drawnH = layoutHeight;
  if (HasImage()) {
    const int32_t fullW = screen.right - screen.left - frameW - vScrollW;
    const int32_t fullH = screen.bottom - screen.top - frameH - hScrollH - kBars;
    const bool keepOnScreen = view->zoom == kZoomFit || view->zoom == kZoomLargestWhole;
    if (view->zoom == kZoomLargestWhole)
      view->zoom = std::max<int16_t>(kZoomMin, LargestFittingZoom(Shown().width, Shown().height,
                                                                  fullW, fullH));
    const DrawnSize drawn = ZoomedSize(Shown().width, Shown().height, view->zoom, fullW, fullH);
    drawnW = static_cast<int16_t>(drawn.width);
    drawnH = static_cast<int16_t>(drawn.height);
    if (keepOnScreen) {
      left = static_cast<int16_t>(std::max<int>(screen.left, std::min<int>(left, screen.left + fullW - drawnW)));
      top = static_cast<int16_t>(std::max<int>(screen.top, std::min<int>(top, screen.top + fullH - drawnH)));
    }
  }
  int16_t w = drawnW, h = drawnH;
  if (left + w + frameW + vScrollW > screenW) w = static_cast<int16_t>(screenW - left - frameW - vScrollW);
  if (w < kMinImageWidth) {
    w = kMinImageWidth;
    if (left + w + frameW + vScrollW > screenW)
      left = static_cast<int16_t>(screenW - w - frameW - vScrollW);
  }
  // A window too low for even the empty layout (a saved position below
  // the screen) comes up until the picture shows whole, or to the top.
  if (top > screenH - frameH - hScrollH - kBars - kEmptyImageHeight)
    top = static_cast<int16_t>(std::max<int>(screen.top, screenH - frameH - hScrollH - kBars - h));
  if (top + h + frameH + hScrollH + kBars > screenH)
    h = static_cast<int16_t>(screenH - top - frameH - hScrollH - kBars);
  int16_t viewW = w, viewH = h;
  if (drawnW > w) viewH = static_cast<int16_t>(viewH + hScrollH);
  if (drawnH > h) viewW = static_cast<int16_t>(viewW + vScrollW);
  MoveWindow(hwnd, left, top, viewW + frameW, viewH + frameH + kBars, TRUE);
  Arrange();
}

// The children fill the client area: the toolbar above, the status line
// below, the image view between with a scroll bar for each side the drawn
// picture is larger on. With "fit" the picture takes the view's size.
void ViewerWindow::Arrange() {
  if (!view || !toolbar || !statusLine) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const int16_t vScrollW = static_cast<int16_t>(GetSystemMetrics(SM_CXVSCROLL));
  const int16_t hScrollH = static_cast<int16_t>(GetSystemMetrics(SM_CYHSCROLL));
  const int16_t areaW = static_cast<int16_t>(client.right);
  const int16_t areaH = static_cast<int16_t>(std::max(0, client.bottom - kBars));
  DrawnSize drawn = {0, 0};
  if (HasImage()) drawn = ZoomedSize(Shown().width, Shown().height, view->zoom, areaW, areaH);
  const bool changed = drawn.width != view->DrawnWidth() || drawn.height != view->DrawnHeight();
  view->SetDrawnSize(static_cast<int16_t>(drawn.width), static_cast<int16_t>(drawn.height));
  // A bar takes room from the other side, which may then need its own.
  int w = areaW, h = areaH;
  bool hBar = drawn.width > w, vBar = drawn.height > h;
  if (hBar) h -= hScrollH;
  if (vBar) w -= vScrollW;
  if (!hBar && drawn.width > w) {
    hBar = true;
    h -= hScrollH;
  }
  if (!vBar && drawn.height > h) {
    vBar = true;
    w -= vScrollW;
  }
  const int16_t maxX = hBar ? static_cast<int16_t>(drawn.width - std::max(w, 0)) : 0;
  const int16_t maxY = vBar ? static_cast<int16_t>(drawn.height - std::max(h, 0)) : 0;
  view->SetScrollBars(1, maxX, maxY);
  MoveWindow(toolbar->hwnd, 0, 0, areaW, kToolbarHeight, TRUE);
  MoveWindow(view->hwnd, 0, kToolbarHeight, areaW, areaH, TRUE);
  MoveWindow(statusLine->hwnd, 0, kToolbarHeight + areaH, areaW, kStatusLineHeight, TRUE);
  if (changed && HasImage()) ShowCurrentStatus();
}

void ViewerWindow::Rezoom() {
  view->SetScrollBars(0, 0, 0);
  Layout();
  InvalidateRect(view->hwnd, nullptr, FALSE);
  UpdateWindow(view->hwnd);
  ShowCurrentStatus();
}
