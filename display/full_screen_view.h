// The full-screen display: a top-most popup over the whole screen that shows
// the main window's current picture (or its content box, with "SkipSpace")
// in one of three ways fixed when it opens: fitted and centred on black,
// filling the screen with a scroll bar for the cut side, or smoothly
// enlarged (16-colour pictures with "Replenish"). The stepping keys and the
// wheel show the main window's next or previous picture in it, laid out
// anew. A click of either button, Escape or F11, or losing the mouse to
// another window, closes it.
//
// The object is built with new and belongs to its window: it deletes itself
// once the window is gone and no call of its own is running any more, so
// the main window keeps no pointer to it.
#pragma once

#include "dib_image.h"
#include "framework.h"

enum FullScreenMode : WORD {
  kDrawFit = 0,     // stretched to fit, centred on black
  kDrawFill = 1,    // covers the screen, one side scrolled
  kDrawSmooth = 2,  // smooth enlargement, centred on black
};

constexpr int16_t kFullScrollLine = 8;   // image pixels per line step
constexpr int16_t kFullScrollPage = 24;  // image pixels per page step

// The screen the picture is laid out on.
struct FullScreenShape {
  int32_t sw, sh;          // screen size
  int32_t hScrollHeight;   // SM_CYHSCROLL
  int32_t vScrollWidth;    // SM_CXVSCROLL
};

// The drawing mode and geometry a full-screen window keeps while it lives.
struct FullScreenLayout {
  FullScreenMode drawMode;
  // Fit and smooth: the drawn picture's top-left corner and size on the
  // screen. Fill: scroll position and size, in image pixels, of the shown
  // part of the box.
  int16_t posX, posY, drawWidth, drawHeight;
  int16_t viewWidth, viewHeight;  // fill: the screen less the scroll bar
  int scrollBar;                  // fill: SB_HORZ or SB_VERT
  int16_t scrollMax;              // fill: the bar runs 0..scrollMax
};

// Lays a bw x bh box out on the screen. fill: the filling display was asked
// for, else the fitting one. smoothAllowed: the picture has 16 colours and
// "Replenish" is on.
FullScreenLayout LayOutFullScreen(bool fill, int32_t bw, int32_t bh, bool smoothAllowed,
                                  const FullScreenShape& screen);

class FullScreenView : public KSWindow {
 public:
  // image: the main window's current picture, read at every paint and not
  // owned. fill: fill the screen rather than fit it.
  FullScreenView(KObject* parentObject, WORD id, HDC dc, const DibImage* picture, bool fill);
  ~FullScreenView() override;

  // Opens the window. From here on the object belongs to it: when Create
  // returns the caller must not use the object again.
  int Create(int cmdShow) override;
  const char* GetClassName() override;
  void OnPaint(HDC hdc, PAINTSTRUCT* ps) override;
  // The framework's class, with a procedure in front of KWINDOWPROC that
  // releases the object once its window has gone.
  void GetWindowClass(WNDCLASS* wc) override;
  void OnCreate() override;
  BOOL OnDestroy() override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  HDC wingDC;
  const DibImage* image;
  FullScreenMode drawMode;  // the mode asked for (fit or fill) until OnCreate chooses
  int16_t posX = 0, posY = 0;
  int16_t drawWidth = 0, drawHeight = 0;
  int16_t viewWidth = 0, viewHeight = 0;
  RECT box = {};  // left, top, then the box's width and height

 private:
  friend LRESULT FullScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Scroll(int bar, WORD code, int16_t thumb);
  void LayOut();
  void Step(bool next);
  // Stretches the box over the fit rectangle (also the smooth mode's
  // fallback); the picture is selected into wingDC.
  void DrawFitted(HDC hdc);
  // Deletes the object once its window is gone and no call into it runs.
  void ReleaseWhenDone();

  int callDepth = 0;  // calls into the object now running (messages, Create)
  FullScreenMode requested;  // fit or fill, as the command asked
  int wheelRest = 0;         // wheel turns of less than a notch
};

// The window procedure of "KovaFull": KWINDOWPROC, then the release check.
LRESULT FullScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
