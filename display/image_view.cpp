#include "image_view.h"

#include <algorithm>

#include "brisa.h"
#include "command_ids.h"
#include "scroll_step.h"
#include "viewer_state.h"
#include "zoom.h"

namespace {

constexpr int16_t kLineStep = 2;
constexpr int16_t kPageStep = 6;

}  // namespace

ImageView::ImageView(KObject* parentObject, WORD id, HDC dc, const DibImage* picture)
    : KSWindow(parentObject, id), wingDC(dc), image(picture) {
  SetScrollBars(0, 0, 0);
}

ImageView::~ImageView() = default;

const char* ImageView::GetClassName() { return "KovaGrph"; }

void ImageView::GetWindowClass(WNDCLASS* wc) {
  KSWindow::GetWindowClass(wc);
  wc->style |= CS_DBLCLKS;
}

void ImageView::SetScrollBars(int mode, int16_t maxX, int16_t maxY) {
  if (mode == 0) {
    scrollX = scrollY = 0;
    return;
  }
  if (mode != 1) return;
  LONG oldStyle = GetWindowLong(hwnd, GWL_STYLE);
  LONG newStyle = oldStyle & ~static_cast<LONG>(WS_HSCROLL | WS_VSCROLL);
  if (scrollX > maxX) scrollX = maxX;
  if (scrollY > maxY) scrollY = maxY;
  if (maxX != 0) newStyle |= WS_HSCROLL;
  if (maxY != 0) newStyle |= WS_VSCROLL;
  if (newStyle != oldStyle) SetWindowLong(hwnd, GWL_STYLE, newStyle);
  if (maxX != 0) {
    SetScrollRange(hwnd, SB_HORZ, 0, maxX, FALSE);
    SetScrollPos(hwnd, SB_HORZ, scrollX, TRUE);
  }
  if (maxY != 0) {
    SetScrollRange(hwnd, SB_VERT, 0, maxY, FALSE);
    SetScrollPos(hwnd, SB_VERT, scrollY, TRUE);
  }
}

// Moves the visible pixels by the change; only the strip that comes into
// view is painted again.
void ImageView::Scroll(int bar, WORD code, int16_t thumb) {
  int16_t position = bar == SB_HORZ ? scrollX : scrollY;
  MoveTo(bar, ScrollTarget(hwnd, bar, code, position, thumb, kLineStep, kPageStep));
}

// The wheel moves the picture by a share of the view, not by line steps,
// along the vertical bar, or the horizontal one when only that is shown.
void ImageView::Wheel(int delta) {
  LONG bars = GetWindowLong(hwnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL);
  if (!bars) return;
  int bar = (bars & WS_VSCROLL) ? SB_VERT : SB_HORZ;
  RECT client;
  GetClientRect(hwnd, &client);
  int16_t position = bar == SB_HORZ ? scrollX : scrollY;
  MoveTo(bar, WheelTarget(hwnd, bar, position, delta, bar == SB_VERT ? client.bottom : client.right));
}

// The picture follows the pointer while the left button holds it.
void ImageView::Drag(UINT msg, WPARAM wParam, LPARAM lParam) {
  int dx = 0, dy = 0;
  if (DragScrollStep(drag, hwnd, msg, wParam, lParam, &dx, &dy)) ScrollTo(scrollX + dx, scrollY + dy);
}

void ImageView::ScrollTo(int left, int top) {
  const LONG bars = GetWindowLong(hwnd, GWL_STYLE);
  auto Target = [this](int bar, int16_t position, int wanted) {
    const int16_t thumb = static_cast<int16_t>(std::clamp(wanted, 0, 0x7FFF));
    return ScrollTarget(hwnd, bar, SB_THUMBTRACK, position, thumb, 0, 0);
  };
  if ((bars & WS_HSCROLL) && left != scrollX) MoveTo(SB_HORZ, Target(SB_HORZ, scrollX, left));
  if ((bars & WS_VSCROLL) && top != scrollY) MoveTo(SB_VERT, Target(SB_VERT, scrollY, top));
}

void ImageView::SetDrawnSize(int16_t drawnWidth, int16_t drawnHeight) {
  drawWidth = drawnWidth;
  drawHeight = drawnHeight;
}

int16_t ImageView::DrawnWidth() const {
  return drawWidth > 0 ? drawWidth : static_cast<int16_t>(image->width);
}

int16_t ImageView::DrawnHeight() const {
  return drawHeight > 0 ? drawHeight : static_cast<int16_t>(image->height);
}

void ImageView::MoveTo(int bar, int16_t position) {
  int16_t oldX = scrollX, oldY = scrollY;
  (bar == SB_HORZ ? scrollX : scrollY) = position;
  SetScrollPos(hwnd, bar, position, TRUE);
  ScrollWindow(hwnd, oldX - scrollX, oldY - scrollY, nullptr, nullptr);
}

void ImageView::OnPaint(HDC hdc, PAINTSTRUCT* ps) {
  RECT client;
  GetClientRect(hwnd, &client);
  int cw = client.right, ch = client.bottom;
  const int dw = DrawnWidth(), dh = DrawnHeight();
  int x0 = 0, y0 = 0;
  // A view larger than the drawn picture (the user made the window larger)
  // shows it centred both ways.
  if (!image->bitmap || cw > dw || ch > dh) {
    MYBOXF(hdc, 0, 0, client.right, client.bottom, GetSysColor(COLOR_BTNSHADOW));
    if (cw > dw) x0 = (cw - dw) / 2;
    if (ch > dh) y0 = (ch - dh) / 2;
  }
  if (!image->bitmap) return;
  HGDIOBJ previous = SelectObject(wingDC, image->bitmap);
  PreparePicturePalette(hdc, wingDC, *image);
  if (dw != image->width || dh != image->height) {
    // Zoomed: the whole drawn picture, which the paint's clip cuts to the
    // update rectangle; each drawn pixel takes its nearest picture pixel.
    WinGStretchBlt(hdc, x0 - scrollX, y0 - scrollY, dw, dh, wingDC, 0, 0, image->width,
                   image->height);
    SelectObject(wingDC, previous);
    return;
  }
  // The part of the picture under the update rectangle, in client space.
  int left = std::max<int>(ps->rcPaint.left, x0 - scrollX);
  int top = std::max<int>(ps->rcPaint.top, y0 - scrollY);
  int right = std::min<int>(ps->rcPaint.right, x0 - scrollX + image->width);
  int bottom = std::min<int>(ps->rcPaint.bottom, y0 - scrollY + image->height);
  if (left < right && top < bottom)
    WinGBitBlt(hdc, left, top, right - left, bottom - top, wingDC, left - x0 + scrollX,
               top - y0 + scrollY);
  SelectObject(wingDC, previous);
}

LRESULT ImageView::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      Scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, static_cast<WORD>(wParam),
             static_cast<int16_t>(LOWORD(lParam)));
      return 0;
    case WM_MOUSEWHEEL:
      // With Ctrl the wheel zooms, a step per notch; else it scrolls.
      if (GetKeyState(VK_CONTROL) < 0) {
        for (int n = WheelNotches(zoomWheelRest, static_cast<int16_t>(wParam)); n != 0;
             n += n > 0 ? -1 : 1)
          PostMessage(GetParent(hwnd), WM_COMMAND, n > 0 ? kCmdZoomIn : kCmdZoomOut, 0);
        return 0;
      }
      Wheel(static_cast<int16_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      Drag(msg, wParam, lParam);
      PostMessage(GetParent(hwnd), msg, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      Drag(msg, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_DROPFILES:
      PostMessage(GetParent(hwnd), msg, wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      PostMessage(GetParent(hwnd), WM_COMMAND, kCommandOpen, lParam);
      return 0;
  }
  return KSWindow::WndProc(msg, wParam, lParam);
}
