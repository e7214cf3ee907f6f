#include "toolbar.h"

#include "brisa.h"
#include "command_ids.h"
#include "dib_layout.h"
#include "gdi.h"
#include "shell_exec.h"

namespace {

// Commands sent when the button goes down, not when it comes up; 0 ends.
constexpr int16_t kPressCommands[] = {kCmdPrevious, kCmdNext, kCmdFullScreen,
                                      kCmdFullScreenEnlarge, 0};

// Layout: buttons start at x 8; a button is 25 wide, a separator 8.
constexpr int16_t kFirstButtonX = 8;
constexpr int16_t kButtonStep = 25;
constexpr int16_t kSeparatorStep = 8;
// A button covers x .. x + 24 by 3 .. 26.
constexpr int kButtonTop = 3;
constexpr int kButtonWidth = 24;   // right - x
constexpr int kButtonHeight = 23;  // bottom - top
constexpr int kImageInset = 3;   // picture's corner inside the button, raised

// "DIB_TOOL": a whole BMP file image, 4 bits, eleven 18 x 15 cells side by
// side; colour entry 13 is replaced by the button face before drawing.
constexpr const char* kToolBitmapName = "DIB_TOOL";
constexpr const char* kToolBitmapType = "DIBITMAP";
constexpr int kCellWidth = 18;
constexpr int kCellRows = 15;
constexpr int kPictureHeight = 16;  // the rectangle the rows are drawn into
constexpr int kTransparentEntry = 13;
// The picture of the information button while the file has a document.
constexpr int16_t kDocumentFaceOffset = kCellWidth;

constexpr int kRaised = 0;
constexpr int kPressed = 1;

bool IsPressCommand(int16_t command) {
  for (const int16_t* c = kPressCommands; *c; ++c)
    if (*c == command) return true;
  return false;
}

HINSTANCE ProgramInstance() { return GetApp() ? GetApp()->hInstance : 0; }

// Draws the cell straight from the locked resource. A missing or malformed
// resource leaves the picture out; the frame is drawn all the same.
void DrawPicture(HDC hdc, int x, int y, int sourceX) {
  HINSTANCE instance = ProgramInstance();
  HRSRC found = FindResource(instance, kToolBitmapName, kToolBitmapType);
  DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  BYTE* bytes = static_cast<BYTE*>(LockResource(loaded));
  // A 4-bit bitmap, bottom-up, its table right after a 40-byte header (an
  // entry of it is rewritten), wide and high enough for the cell.
  constexpr DibRules kToolBitmap{DibDepth(4)};
  DibLayout layout;
  if (bytes && CheckBmpFile(bytes, size, kToolBitmap, &layout) == DibFault::kNone) {
    auto* info = reinterpret_cast<BITMAPINFO*>(bytes + layout.headerOffset);
    bool sound = layout.headerBytes == sizeof(BITMAPINFOHEADER) && !layout.topDown &&
                 layout.tableEntries > kTransparentEntry && layout.width >= sourceX + kCellWidth &&
                 layout.height >= kCellRows;
    if (sound) {
      COLORREF face = GetSysColor(COLOR_BTNFACE);
      RGBQUAD& transparent = info->bmiColors[kTransparentEntry];
      transparent.rgbRed = GetRValue(face);
      transparent.rgbGreen = GetGValue(face);
      transparent.rgbBlue = GetBValue(face);
      SetDIBitsToDevice(hdc, x, y, kCellWidth, kPictureHeight, sourceX, 0, 0, kCellRows,
                        bytes + layout.bitsOffset, info, DIB_RGB_COLORS);
    }
  }
  if (bytes) UnlockResource(loaded);
  if (loaded) FreeResource(loaded);
}

}  // namespace

const ToolButton kToolButtons[kToolButtonCount] = {
    {kCmdOpen, 0 * kCellWidth, 0},
    {kCmdFiler, 5 * kCellWidth, 0},
    {kToolSeparator, 0, 0},
    {kCmdPrevious, 8 * kCellWidth, 0},
    {kCmdNext, 9 * kCellWidth, 0},
    {kToolSeparator, 0, 0},
    {kCmdInformation, 2 * kCellWidth, 0},
    {kCmdFullScreen, 6 * kCellWidth, 0},
    {kCmdFullScreenEnlarge, 7 * kCellWidth, 0},
};

Toolbar::Toolbar(KObject* parentObject, WORD id, const WORD& present)
    : KSWindow(parentObject, id), documentPresent(present) {
  int16_t left = kFirstButtonX;
  for (int i = 0; i < kToolButtonCount; ++i) {
    buttons[i] = kToolButtons[i];
    if (buttons[i].command == kToolSeparator) {
      left += kSeparatorStep;
    } else {
      buttons[i].buttonX = left;
      left += kButtonStep;
    }
  }
}

Toolbar::~Toolbar() = default;

void Toolbar::OnPaint(HDC hdc, PAINTSTRUCT*) {
  RECT r;
  GetClientRect(hwnd, &r);
  MYBOXF(hdc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
  MYLINE(hdc, r.left, r.top, r.right, r.top, GetSysColor(COLOR_BTNHIGHLIGHT));
  MYLINE(hdc, r.left, r.bottom - 2, r.right, r.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
  MYLINE(hdc, r.left, r.bottom - 1, r.right, r.bottom - 1, GetSysColor(COLOR_WINDOWFRAME));
  for (int i = 0; i < buttonCount; ++i)
    if (buttons[i].command != kToolSeparator) DrawButton(hdc, i, kRaised);
}

void Toolbar::RedrawInfoButton() {
  HDC hdc = GetDC(hwnd);
  for (int i = 0; i < buttonCount; ++i)
    if (buttons[i].command == kCmdInformation) DrawButton(hdc, i, kRaised);
  ReleaseDC(hwnd, hdc);
}

void Toolbar::DrawButton(HDC hdc, int index, int isPressed) {
  const ToolButton& b = buttons[index];
  const int left = b.buttonX, top = kButtonTop;
  const int right = left + kButtonWidth, bottom = top + kButtonHeight;
  const int p = isPressed ? 1 : 0;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);

  // Erases the inner shadow lines a raised button leaves behind.
  MYBOX(hdc, left + 2, top + 2, right, bottom, face);
  int sourceX = b.imageX;
  if (b.command == kCmdInformation && documentPresent == 1) sourceX += kDocumentFaceOffset;
  DrawPicture(hdc, left + kImageInset + p, top + kImageInset + p, sourceX);

  if (isPressed) {
    MYLINE(hdc, left + 1, top + 1, right, top + 1, face);
    MYLINE(hdc, left + 1, top + 1, left + 1, bottom, face);
    MYLINE(hdc, left, top, right, top, shadow);
    MYLINE(hdc, left, top, left, bottom, shadow);
  } else {
    MYLINE(hdc, right - 1, top, right - 1, bottom - 1, shadow);
    MYLINE(hdc, left, bottom - 1, right, bottom - 1, shadow);
    MYLINE(hdc, left, top, right, top, highlight);
    MYLINE(hdc, left, top, left, bottom, highlight);
  }
  MYLINE(hdc, right, top, right, bottom, frame);
  MYLINE(hdc, left, bottom, right + 1, bottom, frame);
}

void Toolbar::PostCommand(int index) {
  if (!parent) return;
  PostMessage(parent->hwnd, WM_COMMAND, static_cast<WORD>(buttons[index].command),
              MAKELPARAM(hwnd, childId));
}

// Press, release and pointer movement. The capture keeps the release coming
// here when the pointer has left the toolbar; a release command goes out only
// when the button comes up under the pointer.
void Toolbar::ButtonLogic(UINT msg, LPARAM lParam) {
  const int px = GET_X_LPARAM(lParam), py = GET_Y_LPARAM(lParam);
  int hit = -1;
  for (int i = 0; i < buttonCount; ++i) {
    const ToolButton& b = buttons[i];
    if (b.command != kToolSeparator && b.buttonX <= px && px <= b.buttonX + kButtonWidth &&
        kButtonTop <= py && py <= kButtonTop + kButtonHeight)
      hit = i;
  }
  HDC hdc = GetDC(hwnd);
  if (hit != -1 && msg == WM_LBUTTONDOWN) {
    SetCapture(hwnd);
    captured = static_cast<int16_t>(hit);
    pressed = 1;
    DrawButton(hdc, hit, kPressed);
    if (IsPressCommand(buttons[hit].command)) PostCommand(hit);
  }
  if (captured != -1 && (msg == WM_LBUTTONUP || msg == WM_CANCELMODE)) {
    const int index = captured;
    captured = -1;
    if (pressed == 1) {
      pressed = 0;
      DrawButton(hdc, index, kRaised);
      if (!IsPressCommand(buttons[index].command)) PostCommand(index);
    }
    ReleaseCapture();
  }
  if (captured != -1 && msg == WM_MOUSEMOVE) {
    if (hit != captured && pressed == 1) {
      pressed = 0;
      DrawButton(hdc, captured, kRaised);
    } else if (hit == captured && pressed == 0 && !IsPressCommand(buttons[captured].command)) {
      pressed = 1;
      DrawButton(hdc, captured, kPressed);
    }
  }
  ReleaseDC(hwnd, hdc);
}

LRESULT Toolbar::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CANCELMODE:
      ButtonLogic(msg, lParam);
      return 0;
    case WM_ERASEBKGND:
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
