#include "status_line.h"

#include <algorithm>
#include <cstring>

#include "brisa.h"

namespace {

constexpr int kTextBufferBytes = 160;
constexpr int kLabelX = 4;
constexpr int kRestX = 150;
constexpr int kRestRightInset = 4;  // the text ends this far in from the right side
constexpr char kSizeMark[] = "  (";  // starts the size and colour count that end the text
constexpr const char* kEllipsis = "…";
constexpr int kTextY = 5;
// Pane frames: the first ends, the second starts at these x.
constexpr int kFirstPaneRight = 147;
constexpr int kSecondPaneLeft = 148;
constexpr const char* kFontFace = "ＭＳ ゴシック";
constexpr int kFontHeight = 12;
constexpr int kBold = 1;

int Width(HDC hdc, const char* text, int length) {
  return LOWORD(GetTextExtent(hdc, text, length));
}

// The bytes of text's first length bytes that fit width pixels, in whole
// characters.
int FittingLength(HDC hdc, const char* text, int length, int width) {
  const char* end = text;
  for (const char* next = AnsiNext(end); next != end && next - text <= length; next = AnsiNext(end)) {
    if (Width(hdc, text, static_cast<int>(next - text)) > width) break;
    end = next;
  }
  return static_cast<int>(end - text);
}

// Draws the first length bytes of text at x, cut to whole characters and
// ended by an ellipsis when they are wider than width.
void DrawCut(HDC hdc, int x, const char* text, int length, int width, COLORREF colour) {
  char shown[kTextBufferBytes + 4];
  int kept = FittingLength(hdc, text, length, width);
  if (kept < length)
    kept = FittingLength(hdc, text, length,
                         std::max(width - Width(hdc, kEllipsis, lstrlen(kEllipsis)), 0));
  std::memcpy(shown, text, static_cast<size_t>(kept));
  shown[kept] = 0;
  if (kept < length) lstrcat(shown, kEllipsis);
  MYDRAWTEXT(hdc, x, kTextY, shown, colour);
}

// The second pane: comment, size and colours from kRestX to right. When
// they do not all fit, the size and colours stay whole at the right and the
// comment before them is cut.
void DrawRest(HDC hdc, const char* rest, int right, COLORREF colour) {
  const int length = lstrlen(rest);
  const int room = right - kRestX;
  if (Width(hdc, rest, length) <= room) {
    MYDRAWTEXT(hdc, kRestX, kTextY, rest, colour);
    return;
  }
  // The last mark (ASCII bytes, never the second byte of a character).
  const char* size = nullptr;
  for (const char* p = std::strstr(rest, kSizeMark); p; p = std::strstr(p + 1, kSizeMark)) size = p;
  if (!size) {
    DrawCut(hdc, kRestX, rest, length, room, colour);
    return;
  }
  const char* tail = size + 2;
  const int tailX = std::max(kRestX, right - Width(hdc, tail, lstrlen(tail)));
  if (size > rest)
    DrawCut(hdc, kRestX, rest, static_cast<int>(size - rest),
            std::max(tailX - kRestX - Width(hdc, kSizeMark, 2), 0), colour);
  MYDRAWTEXT(hdc, tailX, kTextY, tail, colour);
}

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
  if (length <= kStatusLabelBytes) {
    MYDRAWTEXT(hdc, kLabelX, kTextY, text, textColour);
  } else {
    char label[kStatusLabelBytes + 1];
    std::memcpy(label, text, kStatusLabelBytes);
    label[kStatusLabelBytes] = 0;
    MYDRAWTEXT(hdc, kLabelX, kTextY, label, textColour);
    DrawRest(hdc, text + kStatusLabelBytes, r.right - kRestRightInset, textColour);
  }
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
