#include "full_screen_view.h"

#include <algorithm>

#include "brisa.h"
#include "command_ids.h"
#include "content_box.h"
#include "scroll_step.h"
#include "smooth_enlarge.h"
#include "viewer_state.h"
#include "zoom.h"

namespace {

constexpr char kFullScreenClassName[] = "KovaFull";
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The box is kept in 16-bit fields: larger pictures are looked at only up
// to this many columns and rows.
constexpr int32_t kMaxBoxSide = 32767;

// n * 65536 / d as the unsigned 32-bit ratio the layout compares.
uint32_t Ratio(int32_t n, int32_t d) {
  return static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(n)} << 16) /
                               static_cast<uint32_t>(d));
}

int16_t Short(int64_t v) { return static_cast<int16_t>(v); }

// Sets up the filling display; false when nothing of the box would be cut
// off, so that fitting serves.
bool LayOutFill(int32_t bw, int32_t bh, const FullScreenShape& s, FullScreenLayout* out) {
  out->posX = out->posY = 0;
  int32_t viewWidth = s.sw, viewHeight = s.sh;
  double a = double(bw) * (s.sh - s.hScrollHeight) / (double(bh) * s.sw);
  double b = double(bh) * (s.sw - s.vScrollWidth) / (double(bw) * s.sh);
  int32_t drawWidth, drawHeight, scrollMax;
  if (a > b) {  // relatively wider than the screen: scrolled sideways
    viewHeight = s.sh - s.hScrollHeight;
    drawHeight = bh;
    drawWidth = static_cast<int32_t>(int64_t{viewWidth} * bh / viewHeight);
    scrollMax = bw - drawWidth;
    out->scrollBar = SB_HORZ;
  } else {
    viewWidth = s.sw - s.vScrollWidth;
    drawWidth = bw;
    drawHeight = static_cast<int32_t>(int64_t{viewHeight} * bw / viewWidth);
    scrollMax = bh - drawHeight;
    out->scrollBar = SB_VERT;
  }
  if (scrollMax <= 0) return false;
  out->viewWidth = Short(viewWidth);
  out->viewHeight = Short(viewHeight);
  out->drawWidth = Short(drawWidth);
  out->drawHeight = Short(drawHeight);
  out->scrollMax = Short(scrollMax);
  return true;
}

}  // namespace

FullScreenLayout LayOutFullScreen(bool fill, int32_t bw, int32_t bh, bool smoothAllowed,
                                  const FullScreenShape& screen) {
  const FullScreenShape& s = screen;
  FullScreenLayout out = {};
  if (bw <= 0 || bh <= 0 || s.sw <= s.vScrollWidth || s.sh <= s.hScrollHeight) return out;
  const bool wider = Ratio(bw, s.sw) > Ratio(bh, s.sh);
  if (fill && Ratio(bw, s.sw) != Ratio(bh, s.sh) && LayOutFill(bw, bh, s, &out)) {
    out.drawMode = kDrawFill;
    return out;
  }
  int32_t dw = bw, dh = bh;
  out.drawMode = kDrawFit;
  if (smoothAllowed) {
    if (wider) {
      if (s.sw < 3 * bw) {
        dw = std::min(s.sw, 2 * bw - 1);
        dh = static_cast<int32_t>(int64_t{bh} * dw / bw);
        out.drawMode = kDrawSmooth;
      }
    } else if (s.sh < 3 * bh) {
      dh = std::min(s.sh, 2 * bh - 1);
      dw = static_cast<int32_t>(int64_t{bw} * dh / bh);
      out.drawMode = kDrawSmooth;
    }
    // Smoothing only where it enlarges both ways and its work block holds
    // the picture.
    if (out.drawMode == kDrawSmooth && !SmoothEnlargeFits(bw, bh, dw, dh)) out.drawMode = kDrawFit;
  }
  if (out.drawMode == kDrawFit) {
    if (wider) {
      dh = static_cast<int32_t>(int64_t{s.sw} * bh / bw);
      dw = s.sw;
    } else {
      dw = static_cast<int32_t>(int64_t{s.sh} * bw / bh);
      dh = s.sh;
    }
  }
  out.posX = Short((s.sw - dw) / 2);
  out.posY = Short((s.sh - dh) / 2);
  out.drawWidth = Short(dw);
  out.drawHeight = Short(dh);
  return out;
}

// ---- FullScreenView --------------------------------------------------------------

FullScreenView::FullScreenView(KObject* parentObject, WORD id, HDC dc, const DibImage* picture,
                               bool fill)
    : KSWindow(parentObject, id),
      wingDC(dc),
      image(picture),
      drawMode(fill ? kDrawFill : kDrawFit),
      requested(drawMode) {
  style = WS_POPUP | WS_VISIBLE;
  exStyle |= WS_EX_TOPMOST;
  x = y = 0;
  width = Short(GetSystemMetrics(SM_CXSCREEN));
  height = Short(GetSystemMetrics(SM_CYSCREEN));
}

FullScreenView::~FullScreenView() = default;

int FullScreenView::Create(int cmdShow) {
  ++callDepth;
  KSWindow::Create(cmdShow);
  --callDepth;
  if (!IsWindow(hwnd)) state = kStateUnbound;  // no window was made: nothing will release us
  ReleaseWhenDone();
  return 1;
}

const char* FullScreenView::GetClassName() { return kFullScreenClassName; }

void FullScreenView::GetWindowClass(WNDCLASS* wc) {
  KSWindow::GetWindowClass(wc);
  wc->lpfnWndProc = FullScreenProc;
}

void FullScreenView::OnCreate() { LayOut(); }

// The mode and geometry for the picture the main window shows now.
void FullScreenView::LayOut() {
  const int32_t sw = width, sh = height;
  const bool hasImage = image && image->bitmap && image->bits && image->width > 0 &&
                        image->height > 0;
  const int32_t w = hasImage ? std::min(image->width, kMaxBoxSide) : 1;
  const int32_t h = hasImage ? std::min(image->height, kMaxBoxSide) : 1;
  box = {0, 0, Short(w - 1), Short(h - 1)};
  const ViewerState& settings = TheViewerState();
  if (hasImage && settings.skipSpace) FindContentBox(&box, image->bits, image->stride, w, h, 0);
  box.right = Short(box.right - box.left + 1);
  box.bottom = Short(box.bottom - box.top + 1);
  const bool smooth = hasImage && image->header.biClrImportant == 16 && settings.replenish;
  FullScreenLayout layout = LayOutFullScreen(
      drawMode == kDrawFill, box.right, box.bottom, smooth,
      {sw, sh, GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL)});
  drawMode = layout.drawMode;
  posX = layout.posX;
  posY = layout.posY;
  drawWidth = layout.drawWidth;
  drawHeight = layout.drawHeight;
  viewWidth = drawMode == kDrawFill ? layout.viewWidth : Short(sw);
  viewHeight = drawMode == kDrawFill ? layout.viewHeight : Short(sh);
  if (drawMode == kDrawFill) {
    SetScrollRange(hwnd, layout.scrollBar, 0, layout.scrollMax, FALSE);
    SetScrollPos(hwnd, layout.scrollBar, 0, TRUE);
  }
}

// The next or previous picture of the main window's list, laid out anew.
void FullScreenView::Step(bool next) {
  if (!parent) return;
  SendMessage(parent->hwnd, WM_COMMAND, next ? kCmdNext : kCmdPrevious, 0);
  if (state != kStateBound) return;  // a click during the step closed the window
  // The new picture may need no bar, or the other one.
  for (int bar : {SB_HORZ, SB_VERT}) SetScrollRange(hwnd, bar, 0, 0, TRUE);
  drawMode = requested;
  LayOut();
  InvalidateRect(hwnd, nullptr, FALSE);
}

BOOL FullScreenView::OnDestroy() { return TRUE; }

void FullScreenView::DrawFitted(HDC hdc) {
  WinGStretchBlt(hdc, posX, posY, drawWidth, drawHeight, wingDC, box.left, box.top, box.right,
                 box.bottom);
}

// Every paint draws what the main window holds now, with the geometry fixed
// at creation. The smooth enlargement reads the pixels itself, so it runs
// only while the picture still has 16 colours and holds the whole box;
// otherwise the box is stretched over the same rectangle.
void FullScreenView::OnPaint(HDC hdc, PAINTSTRUCT*) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (!image || !image->bitmap) {
    MYBOXF(hdc, client.left, client.top, client.right, client.bottom, kBlack);
    return;
  }
  HGDIOBJ previous = SelectObject(wingDC, image->bitmap);
  PreparePicturePalette(hdc, wingDC, *image);
  if (drawMode == kDrawFill) {
    WinGStretchBlt(hdc, 0, 0, viewWidth, viewHeight, wingDC, box.left + posX, box.top + posY,
                   drawWidth, drawHeight);
  } else {
    MYBOXF(hdc, client.left, client.top, client.right, client.bottom, kBlack);
    const bool smooth = drawMode == kDrawSmooth && image->header.biClrImportant == 16 &&
                        int32_t{box.left} + box.right <= image->width &&
                        int32_t{box.top} + box.bottom <= image->height;
    SmoothPicture picture = {image->bits, image->stride, box.left, box.top, box.right,
                             box.bottom,  image->colors, drawWidth, drawHeight};
    if (!smooth || !DrawSmoothEnlarged(hdc, picture, posX, posY)) DrawFitted(hdc);
  }
  SelectObject(wingDC, previous);
}

LRESULT FullScreenView::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_CANCELMODE:
      Close();
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_ESCAPE:
        case VK_F11: Close(); break;
        case VK_RIGHT:
        case VK_NEXT:
        case VK_SPACE: Step(true); break;
        case VK_LEFT:
        case VK_PRIOR:
        case VK_BACK: Step(false); break;
        default: break;
      }
      return 0;
    case WM_MOUSEWHEEL:
      // Towards the user is the next picture, as the wheel scrolls down.
      for (int n = WheelNotches(wheelRest, static_cast<int16_t>(wParam)); n != 0 && state == kStateBound;
           n += n > 0 ? -1 : 1)
        Step(n < 0);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      Scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, static_cast<WORD>(wParam),
             static_cast<int16_t>(LOWORD(lParam)));
      return 0;
  }
  return KSWindow::WndProc(msg, wParam, lParam);
}

void FullScreenView::Scroll(int bar, WORD code, int16_t thumb) {
  if (drawMode != kDrawFill) return;
  if (code != SB_LINEUP && code != SB_LINEDOWN && code != SB_PAGEUP && code != SB_PAGEDOWN &&
      code != SB_THUMBTRACK)
    return;
  int16_t& pos = bar == SB_HORZ ? posX : posY;
  pos = ScrollTarget(hwnd, bar, code, pos, thumb, kFullScrollLine, kFullScrollPage);
  SetScrollPos(hwnd, bar, pos, TRUE);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void FullScreenView::ReleaseWhenDone() {
  if (callDepth == 0 && state == kStateUnbound) delete this;
}

// The object is fetched before the message is handled: WM_DESTROY unbinds
// it, and the release waits until the outermost message for this window
// (the click that closed it, say) has returned out of the object.
LRESULT FullScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* view = static_cast<FullScreenView*>(reinterpret_cast<KWindow*>(GetWindowLong(hwnd, 0)));
  if (!view) return KWINDOWPROC(hwnd, msg, wParam, lParam);
  ++view->callDepth;
  LRESULT result = KWINDOWPROC(hwnd, msg, wParam, lParam);
  --view->callDepth;
  view->ReleaseWhenDone();
  return result;
}
