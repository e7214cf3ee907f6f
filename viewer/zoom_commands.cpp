/*
 * Turns zoom commands into a new zoom on the image view. Steps and chosen factors both end in
 * ZoomTo, which stores the zoom, lets Rezoom lay the window out and then scrolls; the menu state
 * is read back from that same field.
 */
#include "zoom_commands.h"

#include <algorithm>

#include "image_view.h"
#include "viewer_window.h"
#include "zoom.h"

namespace {

// Shows the picture at zoom; the picture point in the middle of the view
// stays there. "Fit" chosen again fits the screen again, after the user
// resized the window.
void ZoomTo(ViewerWindow& w, int16_t zoom) {
  ImageView& view = *w.view;
  if (zoom == view.zoom && zoom != kZoomFit) return;
  const DrawnSize drawn = {view.DrawnWidth(), view.DrawnHeight()};
  RECT client;
  GetClientRect(view.hwnd, &client);
  // The middle is kept as a fraction of the drawn size: scrollX 100, client width 400 and drawn
  // width 600 give 0.5; at drawn width 1200 the new scroll is 0.5 * 1200 - 200 = 400.
  const double middleX = drawn.width > 0 ? (view.scrollX + client.right / 2.0) / drawn.width : 0;
  const double middleY = drawn.height > 0 ? (view.scrollY + client.bottom / 2.0) / drawn.height : 0;
  // Must precede Rezoom, whose layout reads it.
  view.zoom = zoom;
  w.Rezoom();
  // Rezoom may have resized the view, so the old client size no longer holds.
  GetClientRect(view.hwnd, &client);
  view.ScrollTo(static_cast<int>(middleX * view.DrawnWidth() - client.right / 2.0),
                static_cast<int>(middleY * view.DrawnHeight() - client.bottom / 2.0));
}

int32_t ShownWidth(const ViewerWindow& w) { return w.HasImage() ? w.Shown().width : 0; }
int32_t ShownHeight(const ViewerWindow& w) { return w.HasImage() ? w.Shown().height : 0; }

}  // namespace

void StepZoom(ViewerWindow& w, int direction) {
  const ImageView& view = *w.view;
  ZoomTo(w, SteppedZoom(view.zoom, direction, ShownWidth(w), ShownHeight(w),
                        {view.DrawnWidth(), view.DrawnHeight()}));
}

void SetZoom(ViewerWindow& w, int zoom) {
  // "Fit" is no factor and must bypass the clamp.
  if (zoom != kZoomFit)
    zoom = std::clamp<int>(zoom, kZoomMin, HighestZoom(ShownWidth(w), ShownHeight(w)));
  ZoomTo(w, static_cast<int16_t>(zoom));
}

void CheckZoomItems(ViewerWindow& w, HMENU menu) {
  const int16_t zoom = w.view->zoom;
  const int16_t highest =
      w.HasImage() ? HighestZoom(w.Shown().width, w.Shown().height) : kZoomMax;
  CheckMenuItem(menu, kCmdZoomFit, MF_BYCOMMAND | (zoom == kZoomFit ? MF_CHECKED : MF_UNCHECKED));
  for (int n = kZoomMin; n <= kZoomMax; ++n) {
    // Needs consecutive command ids: factor 3 is kCmdZoom1 + 2.
    const UINT id = kCmdZoom1 + n - 1;
    CheckMenuItem(menu, id, MF_BYCOMMAND | (zoom == n ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, id, MF_BYCOMMAND | (n <= highest ? MF_ENABLED : MF_GRAYED));
  }
}
