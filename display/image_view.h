// The image view: the child window in the middle of the viewer's main window
// that shows the current picture from its WinG bitmap, one to one or zoomed
// (nearest neighbour), with scroll bars when it is larger than the view and
// centred on grey when it is smaller. Dragging the picture scrolls it; clicks
// and drops go to the main window as well; a double click is the open
// command; Ctrl with the wheel asks the main window to zoom.
#pragma once

#include "dib_image.h"
#include "drag_scroll.h"
#include "framework.h"

constexpr WORD kCommandOpen = 101;

class ImageView : public KSWindow {
 public:
  // image: the main window's current picture, read at every paint.
  ImageView(KObject* parent, WORD childId, HDC wingDC, const DibImage* image);
  ~ImageView() override;

  const char* GetClassName() override;
  void OnPaint(HDC hdc, PAINTSTRUCT* ps) override;
  void GetWindowClass(WNDCLASS* wc) override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Mode 0: both positions back to 0. Mode 1: ranges 0..maxX and 0..maxY,
  // a bar shown only for a range above 0. Other modes do nothing.
  void SetScrollBars(int mode, int16_t maxX, int16_t maxY);

  // The size the picture is drawn at, which the main window's layout sets
  // from the zoom; 0: the picture's own size.
  void SetDrawnSize(int16_t drawnWidth, int16_t drawnHeight);
  int16_t DrawnWidth() const;
  int16_t DrawnHeight() const;
  // Scrolls so that drawn pixel (left, top) is at the view's top-left
  // corner, as far as the scroll ranges reach.
  void ScrollTo(int left, int top);

  HDC wingDC;
  const DibImage* image;
  int16_t scrollX = 0;  // in drawn pixels: the picture's own at 1x
  int16_t scrollY = 0;
  int16_t zoom = 1;     // 1..8, kZoomFit or kZoomLargestWhole (zoom.h)

 private:
  void Scroll(int bar, WORD code, int16_t thumb);
  void Wheel(int delta);
  void MoveTo(int bar, int16_t position);
  void Drag(UINT msg, WPARAM wParam, LPARAM lParam);

  int16_t drawWidth = 0, drawHeight = 0;
  DragScroll drag;
  int zoomWheelRest = 0;  // Ctrl+wheel turns of less than a notch
};
