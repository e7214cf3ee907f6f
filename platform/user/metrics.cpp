// System metrics (from the windows section of the desktop) and the fixed
// system colours.
#include <algorithm>
#include <vector>

#include "user/user_core.h"

namespace user {
namespace {

// The classic Windows 3.1 colour scheme, by COLOR_* index.
constexpr COLORREF kSystemColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};
// GetSysColor indexes the table directly with the COLOR_* value, so the rows must keep the order
// of the constants. The assert catches a missing or surplus row, but not two rows that changed
// places.
static_assert(std::size(kSystemColors) == COLOR_BTNHIGHLIGHT + 1);

constexpr int kIconSize = 32;
constexpr int kMinTrackWidth = 112;
constexpr int kDoubleClickBox = 4;

}  // namespace

FrameMetrics CurrentMetrics() { return Driver().Metrics(); }

void ScreenSizeOf(int* cx, int* cy) { Driver().ScreenSize(cx, cy); }

// Gives the screen that contains p, or else the nearest one. When two screens are equally near,
// the one the driver lists first wins, because min_element returns the first smallest element.
RECT ScreenAreaAt(POINT p) {
  std::vector<RECT> screens = Driver().Screens();
  // min_element returns the end iterator for an empty list, which must not be dereferenced, so a
  // driver without a screen list gets one screen at the origin.
  if (screens.empty()) {
    int cx, cy;
    ScreenSizeOf(&cx, &cy);
    return {0, 0, static_cast<int16_t>(cx), static_cast<int16_t>(cy)};
  }
  // How far p lies outside r (0 inside), squared.
  auto distance = [&](const RECT& r) {
    // The right and bottom edges are exclusive. For a screen from 0 to 1024, x = 1023 gives 0, x =
    // 1024 gives 1 and x = -5 gives 5.
    long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
  };
  return *std::min_element(screens.begin(), screens.end(),
                           [&](const RECT& a, const RECT& b) { return distance(a) < distance(b); });
}

}  // namespace user

using namespace user;

// GetScreenRectAt
RECT GetScreenRectAt(POINT point) { return ScreenAreaAt(point); }

// GetSystemMetrics
int GetSystemMetrics(int index) {
  FrameMetrics m = CurrentMetrics();
  int cx, cy;
  ScreenSizeOf(&cx, &cy);
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return cx;
    case SM_CYSCREEN: return cy;
    // The full-screen height leaves out the caption: with the null driver's 768 rows and caption
    // of 20 this is 748.
    case SM_CYFULLSCREEN: return cy - m.caption;
    case SM_CXVSCROLL: case SM_CYVTHUMB: case SM_CYVSCROLL: return m.vscrollWidth;
    case SM_CYHSCROLL: case SM_CXHTHUMB: case SM_CXHSCROLL: return m.hscrollHeight;
    case SM_CYCAPTION: case SM_CXSIZE: case SM_CYSIZE: return m.caption;
    case SM_CXBORDER: return m.borderX;
    case SM_CYBORDER: return m.borderY;
    case SM_CXFRAME: return m.frameX;
    case SM_CYFRAME: return m.frameY;
    case SM_CXDLGFRAME: return m.dlgFrameX;
    case SM_CYDLGFRAME: return m.dlgFrameY;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return kIconSize;
    case SM_CYMENU: return m.menuBar;
    case SM_MOUSEPRESENT: case SM_DBCSENABLED: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return kMinTrackWidth;
    case SM_CYMIN: case SM_CYMINTRACK: return m.frameX + m.caption + m.frameY;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return kDoubleClickBox;
  }
  // An index without a case yields 0, which a caller cannot tell from a metric that really is 0.
  return 0;
}

// GetSysColor
COLORREF GetSysColor(int index) {
  // The check keeps the lookup inside the table. The 0 returned for a bad index is also the value
  // of black, so it does not mark an error.
  if (index < 0 || index >= static_cast<int>(std::size(kSystemColors))) return 0;
  return kSystemColors[index];
}
