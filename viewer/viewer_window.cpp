// The main window: its record, the layout that follows the picture, the
// command dispatch, the palette messages, the hand-over of a second start,
// and the shut-down that stores the window position and the last file.
#include "viewer_window.h"

#include <algorithm>

#include "brisa.h"
#include "clipboard_commands.h"
#include "full_screen_view.h"
#include "program_link.h"
#include "image_information.h"
#include "image_view.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "pi_decoder.h"
#include "save_dialog.h"
#include "settings_dialogs.h"
#include "special_open.h"
#include "status_line.h"
#include "toolbar.h"

namespace {

constexpr const char* kSection = "Config";

// Commands that need a loaded picture; grayed in the menu without one.
constexpr WORD kImageCommands[] = {kCmdSave, kCmdFiler, kCmdCopy, kCmdCopyWithoutMargins,
                                   kCmdInformation, kCmdFullScreen, kCmdFullScreenEnlarge};
// The "special open" popup of the edit menu, by position.
constexpr int kEditMenu = 1;
constexpr int kSpecialOpenPosition = 5;

constexpr char kOpenFilter[] =
    "全ての形式\0*.bmp;*.mag;*.pi\0BMP(*.bmp)\0*.bmp\0MAG(*.mag)\0*.mag\0Pi(*.pi)\0*.pi\0";

bool IsImageCommand(WORD id) {
  return std::find(std::begin(kImageCommands), std::end(kImageCommands), id) !=
         std::end(kImageCommands);
}

const char* IniPath() { return TheViewerState().iniPath; }

int ReadSetting(const char* key, int fallback) {
  return static_cast<int16_t>(GetPrivateProfileInt(kSection, key, fallback, IniPath()));
}

void WriteSetting(const char* key, int value) {
  char text[16];
  wsprintf(text, "%i", value);
  WritePrivateProfileString(kSection, key, text, IniPath());
}

// MYMAKEPATH into a separate buffer, so that out may be one of the inputs.
void MakePath(char* out, const char* path, const char* name, const char* ext) {
  char made[MAX_PATH_BYTES];
  MYMAKEPATH(made, path, nullptr, nullptr, name, ext);
  lstrcpy(out, made);
}

}  // namespace

ViewerWindow::ViewerWindow(const char* startFile)
    : KWindow(nullptr, kViewerTitle), path(images.path) {
  exStyle |= WS_EX_ACCEPTFILES;
  x = static_cast<int16_t>(ReadSetting("AttrX", 0x8000));
  y = static_cast<int16_t>(ReadSetting("AttrY", 0x8000));
  useMenu = static_cast<int16_t>(ReadSetting("UseMenu", 1));
  wingDC = WinGCreateDC();
  images.wingDC = wingDC;
  if (startFile && startFile[0])
    lstrcpyn(path, startFile, MAX_PATH_BYTES);
  else
    GetPrivateProfileString(kSection, "LastView", "", path, MAX_PATH_BYTES, IniPath());
  ViewerState& viewer = TheViewerState();
  viewer.documentCheck = static_cast<int16_t>(ReadSetting("DocumetCheck", 1));
  viewer.skipSpace = static_cast<int16_t>(ReadSetting("SkipSpace", 1));
  viewer.replenish = static_cast<int16_t>(ReadSetting("Replenish", 1));
}

ViewerWindow::~ViewerWindow() = default;

const char* ViewerWindow::GetClassName() { return kViewerClassName; }

void ViewerWindow::GetWindowClass(WNDCLASS* wc) {
  KWindow::GetWindowClass(wc);
  wc->hIcon = LoadIcon(wc->hInstance, "ICON_00000");
  if (useMenu) wc->lpszMenuName = "MENU_00000";
}

// The children cover the whole client area.
void ViewerWindow::OnPaint(HDC, PAINTSTRUCT*) {}

void ViewerWindow::OnCreate() {
  view = new ImageView(this, 0, wingDC, &current);
  view->Create(SW_SHOW);
  toolbar = new Toolbar(this, 0, TheViewerState().documentPresent);
  toolbar->Create(SW_SHOW);
  statusLine = new StatusLine(this, 0);
  statusLine->Create(SW_SHOW);
  HDC dc = GetDC(hwnd);
  TheViewerState().paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? 1 : 0;
  ReleaseDC(hwnd, dc);
  char start[MAX_PATH_BYTES];
  lstrcpy(start, path);
  OpenPath(start);
  // Without a picture the window still takes the empty layout.
  if (!HasImage()) Layout();
}

BOOL ViewerWindow::OnDestroy() {
  KWindow** children[] = {reinterpret_cast<KWindow**>(&view), reinterpret_cast<KWindow**>(&toolbar),
                          reinterpret_cast<KWindow**>(&statusLine)};
  for (KWindow** child : children) {
    if (!*child) continue;
    (*child)->Destroy();
    delete *child;
    *child = nullptr;
  }
  EmptySlots(false);
  ClearImageList(list);
  images.names = nullptr;
  images.nameCount = 0;
  DeleteDC(wingDC);
  wingDC = images.wingDC = 0;
  ViewerState& viewer = TheViewerState();
  if (viewer.palette) DeleteObject(viewer.palette);
  viewer.palette = 0;
  SaveSettings();
  return TRUE;
}

void ViewerWindow::SaveSettings() {
  if (!IsIconic(hwnd)) {
    RECT r;
    GetWindowRect(hwnd, &r);
    WriteSetting("AttrX", r.left);
    WriteSetting("AttrY", r.top);
  }
  WritePrivateProfileString(kSection, "LastView", path, IniPath());
}

void ViewerWindow::Message(const char* text) {
  MessageBox(hwnd, text, kViewerTitle, MB_ICONINFORMATION);
}

// ---- Layout ---------------------------------------------------------------------------

// The window takes the size the picture needs, cut to the screen; a window
// too far right for the narrowest area moves left. Everything is 16-bit.
void ViewerWindow::Layout() {
  RECT frame, client;
  GetWindowRect(hwnd, &frame);
  GetClientRect(hwnd, &client);
  int16_t left = frame.left, top = frame.top;
  int16_t frameW = static_cast<int16_t>((frame.right - frame.left) - client.right);
  int16_t frameH = static_cast<int16_t>((frame.bottom - frame.top) - client.bottom);
  int16_t vScrollW = static_cast<int16_t>(GetSystemMetrics(SM_CXVSCROLL));
  int16_t hScrollH = static_cast<int16_t>(GetSystemMetrics(SM_CYHSCROLL));
  int16_t screenW = static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN));
  int16_t screenH = static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN));
  if (!HasImage()) {
    layoutWidth = minWidth;
    layoutHeight = kEmptyImageHeight;
  }
  int16_t w = layoutWidth, h = layoutHeight;
  if (left + w + frameW + vScrollW > screenW) w = static_cast<int16_t>(screenW - left - frameW - vScrollW);
  if (w < minWidth) {
    w = minWidth;
    if (left + w + frameW + vScrollW > screenW)
      left = static_cast<int16_t>(screenW - w - frameW - vScrollW);
  }
  int16_t bars = kToolbarHeight + kStatusLineHeight;
  if (top + h + frameH + hScrollH + bars > screenH)
    h = static_cast<int16_t>(screenH - top - frameH - hScrollH - bars);
  int16_t maxX = layoutWidth > w ? static_cast<int16_t>(layoutWidth - w) : 0;
  int16_t maxY = layoutHeight > h ? static_cast<int16_t>(layoutHeight - h) : 0;
  view->SetScrollBars(1, maxX, maxY);
  int16_t viewW = w, viewH = h;
  if (layoutWidth > w) viewH = static_cast<int16_t>(viewH + hScrollH);
  if (layoutHeight > h) viewW = static_cast<int16_t>(viewW + vScrollW);
  MoveWindow(toolbar->hwnd, 0, 0, viewW, kToolbarHeight, TRUE);
  MoveWindow(view->hwnd, 0, kToolbarHeight, viewW, viewH, TRUE);
  MoveWindow(statusLine->hwnd, 0, kToolbarHeight + viewH, viewW, kStatusLineHeight, TRUE);
  MoveWindow(hwnd, left, top, viewW + frameW, viewH + frameH + bars, TRUE);
}

// ---- Messages -------------------------------------------------------------------------

LRESULT ViewerWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) break;
      Layout();
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_INITMENU:
      if (static_cast<HMENU>(wParam) == GetMenu(hwnd)) InitMenu(static_cast<HMENU>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (sequenceActive)
        --sequenceActive;
      else if (msg == WM_RBUTTONDOWN)
        CloseWindow(hwnd);
      return 0;
    case WM_DROPFILES:
      OpenDroppedFiles(static_cast<HDROP>(wParam));
      return 0;
    case WM_QUERYNEWPALETTE:
      return RealizeViewerPalette();
    case WM_PALETTECHANGED:
      if (static_cast<HWND>(wParam) == hwnd) return 0;
      return RealizeViewerPalette();
    case kHandOverMessage:
      HandOver(wParam, lParam);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void ViewerWindow::InitMenu(HMENU menu) {
  UINT paste = MF_GRAYED;
  if (OpenClipboard(hwnd)) {
    if (GetClipboardData(CF_DIB)) paste = MF_ENABLED;
    CloseClipboard();
  }
  EnableMenuItem(menu, kCmdPaste, MF_BYCOMMAND | paste);
  UINT enable = HasImage() ? MF_ENABLED : MF_GRAYED;
  for (WORD id : kImageCommands) EnableMenuItem(menu, id, MF_BYCOMMAND | enable);
  EnableMenuItem(GetSubMenu(menu, kEditMenu), kSpecialOpenPosition, MF_BYPOSITION | enable);
}

LRESULT ViewerWindow::RealizeViewerPalette() {
  HPALETTE palette = TheViewerState().palette;
  if (!palette) return 0;
  HDC dc = GetDC(view->hwnd);
  SelectPalette(dc, palette, FALSE);
  UINT n = RealizePalette(dc);
  ReleaseDC(view->hwnd, dc);
  if (n != 0) InvalidateRect(view->hwnd, nullptr, TRUE);
  return n;
}

// A second start's command line arrives in a global block that is now ours.
void ViewerWindow::HandOver(WPARAM wParam, LPARAM lParam) {
  if (wParam == 1) {
    ShowEntry(currentIndex + 1);
    return;
  }
  if (wParam != 0) return;
  char received[MAX_PATH_BYTES];
  TakeHandedOverPath(LOWORD(static_cast<DWORD>(lParam)), received);
  if (!received[0]) return;
  ViewerState& viewer = TheViewerState();
  viewer.handoffActive = 1;
  SetFocus(hwnd);
  OpenPath(received);
  if (IsWindow(hwnd) && IsIconic(hwnd)) OpenIcon(hwnd);
  viewer.handoffActive = 0;
}

// ---- Commands -------------------------------------------------------------------------

void ViewerWindow::OnCommand(WORD id, LONG) {
  // A command during a sequence only stops it.
  if (sequenceActive) {
    --sequenceActive;
    return;
  }
  if (!HasImage() && IsImageCommand(id)) return;
  DispatchCommand(id);
}

void ViewerWindow::DispatchCommand(WORD id) {
  switch (id) {
    case kCmdOpen: {
      char file[MAX_PATH_BYTES];
      lstrcpy(file, path);
      if (MYGETOPENFILENAME(hwnd, "オープン", file, kOpenFilter)) OpenPath(file);
      break;
    }
    case kCmdExit:
      Close();
      break;
    case kCmdPrevious:
    case kCmdNext: {
      int i = currentIndex + (id == kCmdNext ? 1 : -1);
      if (i >= 0 && i < list.count) ShowEntry(i);
      break;
    }
    case kCmdContinuous:
      ContinuousDisplay();
      break;
    case kCmdFirst:
      ShowEntry(0);
      break;
    case kCmdFiler:
      StartFiler();
      break;
    case kCmdFullScreen:
    case kCmdFullScreenEnlarge:
      // The full-screen window releases itself when it closes.
      (new FullScreenView(this, 0, wingDC, &current, id == kCmdFullScreenEnlarge))->Create(SW_SHOW);
      break;
    case kCmdSave:
      SaveImage(*this);
      break;
    case kCmdCopy:
    case kCmdCopyWithoutMargins:
      CopyImage(*this, id == kCmdCopyWithoutMargins);
      break;
    case kCmdPaste:
      PasteImage(*this);
      break;
    case kCmdAbout:
      RunAbout(*this);
      break;
    case kCmdInformation:
      ShowImageInformation(*this);
      break;
    case kCmdHelp:
      ViewerHelp(hwnd, HELP_INDEX, 0);
      break;
    case kCmdViewerSettings:
      RunViewerSettings(*this);
      break;
    case kCmdFilerSettings:
      RunFilerSettings(*this);
      break;
    default:
      if (id >= kCmdLoadPalette && id <= kCmdConnectRight) SpecialOpen(*this, id);
      break;
  }
}

// The filer is started beside the viewer on the shown list entry.
void ViewerWindow::StartFiler() {
  char entry[MAX_PATH_BYTES];
  MakePath(entry, path, NameOf(list, currentIndex), nullptr);
  char command[2 * MAX_PATH_BYTES + 8];
  if (ProgramCommandLine(command, sizeof command, TheViewerState().iniPath, "kovafile", entry))
    WinExec(command, SW_SHOW);
}

// ---- The image list and the shown picture ---------------------------------------------

// keepShown: the shown picture's bitmap stays (its slot holds no entry any
// more), so that a file that is not found leaves the picture on screen.
void ViewerWindow::EmptySlots(bool keepShown) {
  for (int k = 0; k < 3; ++k) {
    SlotIndex(k) = -1;
    if (keepShown && Slot(k).bitmap == current.bitmap) continue;
    if (Slot(k).bitmap) DeleteObject(Slot(k).bitmap);
    Slot(k).bitmap = 0;
  }
}

void ViewerWindow::OpenPath(const char* p) {
  if (p != path) lstrcpyn(path, p, MAX_PATH_BYTES);
  if (!path[0]) return;
  char pattern[MAX_PATH_BYTES];
  MYMAKEPATH(pattern, path, nullptr, nullptr, "*", nullptr);
  if (lstrcmp(pattern, listPattern) != 0) {
    lstrcpy(listPattern, pattern);
    ScanImageList(list, pattern);
    images.names = list.order;
    images.nameCount = list.count;
    EmptySlots(true);
  }
  ShowEntry(FindInImageList(list, path));
}

void ViewerWindow::ShowEntry(int i) {
  if (i < 0 || i >= list.count) return;
  currentIndex = static_cast<int16_t>(i);
  // Bring the slots holding i - 1, i, i + 1 into places 0, 1, 2.
  for (int k = 0; k < 3; ++k) {
    int want = i - 1 + k;
    int s = -1;
    for (int candidate : {2, 0, 1})
      if (SlotIndex(candidate) == want) {
        s = candidate;
        break;
      }
    if (s != -1 && s != k) std::swap(images.slot[s], images.slot[k]);
  }
  if (SlotIndex(1) != i) LoadImageFile(1, i, images);
  MakePath(path, path, NameOf(list, i), nullptr);
  current = Slot(1);
  AfterLoad();
  MESSAGEGETATTARAYARE();
  // The pumped message may have closed the window.
  if (state != kStateBound || TheViewerState().handoffActive) return;
  if (i < list.count - 1 && SlotIndex(2) != i + 1)
    LoadImageFile(2, i + 1, images);
  else if (i > 1 && SlotIndex(0) != i - 1)
    LoadImageFile(0, i - 1, images);
}

void ViewerWindow::AfterLoad() {
  lstrcpy(idText, kKovaMagIdText);
  comment[0] = 0;
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, path, "", "", "", nullptr);
  int n;
  if (!HasImage()) {
    lstrcpy(comment, "no file !");
    n = 0;
  } else if (lstrcmpi(ext, ".mag") == 0) {
    MagHeader header;
    char id[kIdTextBytes + 1], text[kCommentBytes];
    if (LoadMagHeader(path, &header, id, text, kCommentBytes - 1)) {
      lstrcpyn(idText, id, kIdTextBytes);
      lstrcpy(comment, text);
      n = (header.screenMode & 0x80) ? 256 : 16;
    } else {
      n = 16;
    }
  } else if (lstrcmpi(ext, ".pi") == 0) {
    PiHeader header;
    int planes = 4;
    if (ReadPiHeader(path, &header)) {
      ReadPiComment(path, idText + 12, comment, kCommentBytes - 1);
      planes = header.Plane;
    }
    n = MYPOW(2, planes);
  } else {
    n = LOWORD(current.header.biClrImportant);
  }
  current.header.biClrImportant = static_cast<DWORD>(n);
  ViewerState& viewer = TheViewerState();
  if (viewer.paletteDevice && HasImage()) {
    LOGPALETTE* logical = ToggleLogPalette(&current, 1);
    if (viewer.palette) DeleteObject(viewer.palette);
    viewer.palette = CreatePalette(logical);
    ToggleLogPalette(&current, 0);
  }
  view->SetScrollBars(0, 0, 0);
  int32_t imageWidth = HasImage() ? current.width : 0;
  int32_t imageHeight = HasImage() ? current.height : 0;
  if (layoutWidth == imageWidth && layoutHeight == imageHeight) {
    InvalidateRect(view->hwnd, nullptr, FALSE);
    UpdateWindow(view->hwnd);
  } else {
    layoutWidth = static_cast<int16_t>(imageWidth);
    layoutHeight = static_cast<int16_t>(imageHeight);
    SendMessage(hwnd, WM_SIZE, 0, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  // Trailing blanks and control bytes of the identification text go.
  for (int k = kIdTextBytes - 1; k >= 12; --k) {
    if (static_cast<BYTE>(idText[k]) > 0x20) break;
    idText[k] = 0;
  }
  const char* label = idText;
  if (lstrlen(label) > 20) label = lstrlen(idText + 8) <= 20 ? idText + 8 : idText + 12;
  char status[512];
  wsprintf(status, "%-20s%s  (%lix%li %i色)", label, comment, static_cast<LONG>(imageWidth),
           static_cast<LONG>(imageHeight), n);
  SetWindowText(statusLine->hwnd, status);
  InvalidateRect(statusLine->hwnd, nullptr, FALSE);
  UpdateWindow(statusLine->hwnd);
  viewer.documentPresent = static_cast<WORD>(DocumentCheck(path));
  toolbar->RedrawInfoButton();
  char windowText[MAX_PATH_BYTES + 16];
  wsprintf(windowText, "Kova - %s", path);
  SetWindowText(hwnd, windowText);
}

int ViewerWindow::DocumentCheck(const char* p) {
  if (!TheViewerState().documentCheck) return 0;
  for (const char* ext : {".doc", ".hed", ".txt"}) {
    char document[MAX_PATH_BYTES];
    MYMAKEPATH(document, p, nullptr, nullptr, nullptr, ext);
    HFILE file = _lopen(document, OF_READ);
    if (file != HFILE_ERROR) {
      _lclose(file);
      return 1;
    }
  }
  return 0;
}

// ---- Sequences ------------------------------------------------------------------------

// Shows every following entry once, as fast as they decode; any click,
// button or command stops it.
void ViewerWindow::ContinuousDisplay() {
  sequenceActive = 1;
  int start = currentIndex == list.count - 1 ? 0 : currentIndex + 1;
  for (int i = start; i < list.count && sequenceActive && state == kStateBound; ++i) {
    ShowEntry(i);
    if (state == kStateBound) MESSAGEGETATTARAYARE();
  }
  sequenceActive = 0;
}

void ViewerWindow::OpenDroppedFiles(HDROP drop) {
  SetFocus(hwnd);
  UINT n = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  sequenceActive = 1;
  for (UINT j = 0; j < n && state == kStateBound; ++j) {
    char name[MAX_PATH_BYTES];
    // A name too long for the path buffer is skipped, not cut.
    UINT length = DragQueryFile(drop, j, nullptr, 0);
    if (length < MAX_PATH_BYTES && DragQueryFile(drop, j, name, sizeof name) == length &&
        sequenceActive)
      OpenPath(name);
    if (state == kStateBound) MESSAGEGETATTARAYARE();
  }
  sequenceActive = 0;
  DragFinish(drop);
}
