// The image view: the child window in the middle of the viewer's main window
// that shows the current picture one to one from its WinG bitmap, with
// scroll bars when it is larger than the view and centred on grey when it is
// narrower. Clicks and drops go to the main window; a double click is the
// open command.
#pragma once

#include "dib_image.h"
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

  HDC wingDC;
  const DibImage* image;
  int16_t scrollX = 0;
  int16_t scrollY = 0;

 private:
  void Scroll(int bar, WORD code, int16_t thumb);
  void Wheel(int delta);
  void MoveTo(int bar, int16_t position);
};
