#include "zoom_commands.h"

#include <algorithm>

#include "image_view.h"
#include "viewer_window.h"
#include "zoom.h"

void Zoom(ViewerWindow& w, WORD id) {
  ImageView& view = *w.view;
  const int32_t width = w.HasImage() ? w.current.width : 0;
  const int32_t height = w.HasImage() ? w.current.height : 0;
  const DrawnSize drawn = {view.DrawnWidth(), view.DrawnHeight()};
  int16_t zoom = view.zoom;
  if (id == kCmdZoomIn || id == kCmdZoomOut)
    zoom = SteppedZoom(zoom, id == kCmdZoomIn ? 1 : -1, width, height, drawn);
  else if (id == kCmdZoomFit)
    zoom = kZoomFit;
  else if (id >= kCmdZoom1 && id <= kCmdZoom8)
    zoom = static_cast<int16_t>(std::min<int>(id - kCmdZoom1 + 1, HighestZoom(width, height)));
  // "Fit" chosen again fits the screen again, after the user resized.
  if (zoom == view.zoom && zoom != kZoomFit) return;
  // The picture point in the middle of the view stays there.
  RECT client;
  GetClientRect(view.hwnd, &client);
  const double middleX = drawn.width > 0 ? (view.scrollX + client.right / 2.0) / drawn.width : 0;
  const double middleY = drawn.height > 0 ? (view.scrollY + client.bottom / 2.0) / drawn.height : 0;
  view.zoom = zoom;
  w.Rezoom();
  GetClientRect(view.hwnd, &client);
  view.ScrollTo(static_cast<int>(middleX * view.DrawnWidth() - client.right / 2.0),
                static_cast<int>(middleY * view.DrawnHeight() - client.bottom / 2.0));
}

void CheckZoomItems(ViewerWindow& w, HMENU menu) {
  const int16_t zoom = w.view->zoom;
  const int16_t highest =
      w.HasImage() ? HighestZoom(w.current.width, w.current.height) : kZoomMax;
  CheckMenuItem(menu, kCmdZoomFit, MF_BYCOMMAND | (zoom == kZoomFit ? MF_CHECKED : MF_UNCHECKED));
  for (int n = kZoomMin; n <= kZoomMax; ++n) {
    const UINT id = kCmdZoom1 + n - 1;
    CheckMenuItem(menu, id, MF_BYCOMMAND | (zoom == n ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, id, MF_BYCOMMAND | (n <= highest ? MF_ENABLED : MF_GRAYED));
  }
}
