/*
 * Paints the window's own text split over two sunken panes and hands dropped files to the parent.
 * No copy of the text is kept: each paint reads it again from the window. The extended style set
 * in the constructor is what lets drops reach WndProc.
 */
#include "status_line.h"

#include <cstring>

#include "brisa.h"

namespace {

constexpr int kTextBufferBytes = 160;
constexpr int kLabelX = 4;
constexpr int kRestX = 150;
constexpr int kTextY = 5;
// Pane frames: the first ends, the second starts at these x.
constexpr int kFirstPaneRight = 147;
constexpr int kSecondPaneLeft = 148;
constexpr const char* kFontFace = "ＭＳ ゴシック";
constexpr int kFontHeight = 12;
constexpr int kBold = 1;

}  // namespace

StatusLine::StatusLine(KObject* parentObject, WORD id) : KSWindow(parentObject, id) {
  exStyle |= WS_EX_ACCEPTFILES;
}

StatusLine::~StatusLine() = default;

void StatusLine::OnPaint(HDC hdc, PAINTSTRUCT*) {
  RECT r;
  GetClientRect(hwnd, &r);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  MYLINE(hdc, r.left, r.top, r.right, r.top, GetSysColor(COLOR_WINDOWFRAME));
  MYLINE(hdc, r.left, r.top + 1, r.right, r.top + 1, highlight);
  MYBOXF(hdc, r.left, r.top + 2, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));

  HFONT previous = MYSETFONT(hdc, kFontFace, kFontHeight, kBold);
  char text[kTextBufferBytes] = "";
  const int length = GetWindowText(hwnd, text, kTextBufferBytes);
  const COLORREF textColour = GetSysColor(COLOR_BTNTEXT);
  // Up to 20 bytes fit the label and the right pane stays empty; 25 bytes give 20 to the label and
  // 5 to the rest.
  if (length <= kStatusLabelBytes) {
    MYDRAWTEXT(hdc, kLabelX, kTextY, text, textColour);
  } else {
    char label[kStatusLabelBytes + 1];
    std::memcpy(label, text, kStatusLabelBytes);
    label[kStatusLabelBytes] = 0;
    MYDRAWTEXT(hdc, kLabelX, kTextY, label, textColour);
    MYDRAWTEXT(hdc, kRestX, kTextY, text + kStatusLabelBytes, textColour);
  }
  // Selecting the old font back returns the one made above, which must be out of the DC before it
  // is deleted.
  DeleteObject(SelectObject(hdc, previous));

  MY3DBOX(hdc, r.left + 1, r.top + 3, kFirstPaneRight, r.bottom - 1, shadow, highlight);
  MY3DBOX(hdc, kSecondPaneLeft, r.top + 3, r.right - 1, r.bottom - 1, shadow, highlight);
}

LRESULT StatusLine::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DROPFILES) {
    // The drop handle travels on in wParam, so releasing it is left to the parent.
    PostMessage(GetParent(hwnd), msg, wParam, lParam);
    return 0;
  }
  return KSWindow::WndProc(msg, wParam, lParam);
}
