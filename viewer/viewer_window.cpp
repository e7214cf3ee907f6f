// The main window: its record, the layout that follows the picture, the
// command dispatch, the palette messages, the hand-over of a second start,
// and the shut-down that stores the window position and the last file.
#include "viewer_window.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "archive_start.h"
#include "brisa.h"
#include "command_table.h"
#include "continuous_display.h"
#include "failure_texts.h"
#include "host.h"
#include "image_view.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "pi_decoder.h"
#include "program_link.h"
#include "setting_number.h"
#include "status_line.h"
#include "toolbar.h"

namespace {

constexpr const char* kSection = "Config";

// Posted to the main window when a modal dialog has ended and hand-overs or
// drops wait.
constexpr UINT kApplyDeferredMessage = WM_USER + 110;

// Why a file is not shown, beside the decoders' reasons.
constexpr char kNotShown[] = "表示出来ませんでした";
constexpr char kNoSuchFile[] = "ファイルが見つかりません";
constexpr char kIsFolder[] = "フォルダは表示出来ません";

// The "special open" popup of the edit menu, by position.
constexpr int kEditMenu = 1;
constexpr int kSpecialOpenPosition = 5;

// The status text: the label blank-padded to the status line's label pane,
// then the comment, the size and the colour count.
constexpr char kStatusFormat[] = "%-20s%s  (%lix%li %i色)";
static_assert(kStatusLabelBytes == 20, "kStatusFormat pads the label to the label pane");
constexpr int kStatusTextBytes = 512;
constexpr char kTitleFormat[] = "Kova - %s";
constexpr char kNoFileComment[] = "no file !";
constexpr int kPiDefaultPlanes = 4;  // an unreadable Pi header counts as 16 colours

const char* IniPath() { return TheViewerState().iniPath; }

int ReadSetting(const char* key, int fallback) {
  return static_cast<int16_t>(GetPrivateProfileInt(kSection, key, fallback, IniPath()));
}

void WriteSetting(const char* key, int value) {
  WriteSettingNumber(kSection, key, value, IniPath());
}

// Trailing blanks and control bytes go, back to the user name at most.
void TrimIdText(char (&idText)[kIdTextBytes]) {
  for (int k = kIdTextBytes - 1; k >= kMagUserNameStart; --k) {
    if (static_cast<BYTE>(idText[k]) > ' ') break;
    idText[k] = 0;
  }
}

// Leaves out the "." parts and repeated slashes of a path in place
// ("/p/./a//b.mag" is "/p/a/b.mag"). ".." parts stay: through a linked
// folder they need not lead where the text says. Neither byte can be the
// second byte of a double-byte character.
void DropDotParts(char* path) {
  const char* in = path;
  char* out = path;
  if (*in == '/') *out++ = '/';
  bool first = true;
  while (*in) {
    while (*in == '/') ++in;
    const char* part = in;
    while (*in && *in != '/') ++in;
    const size_t length = static_cast<size_t>(in - part);
    if (length == 0 || (length == 1 && part[0] == '.')) continue;
    if (!first) *out++ = '/';
    std::memmove(out, part, length);
    out += length;
    first = false;
  }
  *out = 0;
}

// Whether path names a folder on the host.
bool IsFolder(const char* path) {
  std::string hostPath;
  struct stat st;
  return host::ResolvePath(path, hostPath) && stat(hostPath.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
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
  startFromLastView = !(startFile && startFile[0]);
  if (!startFromLastView)
    lstrcpyn(path, startFile, MAX_PATH_BYTES);
  else
    GetPrivateProfileString(kSection, "LastView", "", path, MAX_PATH_BYTES, IniPath());
  ViewerState& viewer = TheViewerState();
  viewer.documentCheck = static_cast<int16_t>(ReadSetting("DocumetCheck", 1));
  viewer.skipSpace = static_cast<int16_t>(ReadSetting("SkipSpace", 1));
  viewer.replenish = static_cast<int16_t>(ReadSetting("Replenish", 1));
  viewer.slideInterval = static_cast<int16_t>(ReadSetting("SlideInterval", kDefaultSlideInterval));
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
  // The file of the last run may be gone without anyone asking for it: only
  // a file named on the command line is reported. The path stays either
  // way, so that "LastView" is kept.
  char start[MAX_PATH_BYTES];
  lstrcpy(start, path);
  OpenPath(start, !startFromLastView);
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
  EmptySlots();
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
    layoutWidth = kMinImageWidth;
    layoutHeight = kEmptyImageHeight;
  }
  int16_t w = layoutWidth, h = layoutHeight;
  if (left + w + frameW + vScrollW > screenW) w = static_cast<int16_t>(screenW - left - frameW - vScrollW);
  if (w < kMinImageWidth) {
    w = kMinImageWidth;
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
    case WM_TIMER:
      if (wParam != kContinuousTimer) break;
      ContinuousDisplayStep(*this);
      return 0;
    case WM_KEYDOWN:
      // A key that is no command stops a sequence too; Shift, Ctrl and Alt
      // alone do not, so that the command they begin is the one dropped.
      if (sequenceActive && wParam != VK_SHIFT && wParam != VK_CONTROL && wParam != VK_MENU)
        --sequenceActive;
      break;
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
    case WM_ENABLE:
      // The modal dialog that disabled the window has ended; what waited is
      // shown once the command that opened the dialog has returned.
      if (wParam && !deferred.empty()) PostMessage(hwnd, kApplyDeferredMessage, 0, 0);
      return 0;
    case kApplyDeferredMessage:
      ApplyDeferred();
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void ViewerWindow::InitMenu(HMENU menu) {
  // Whether a picture is there, without fetching it: every key of the
  // menu's commands sets the menu up too.
  UINT paste = MF_GRAYED;
  if (OpenClipboard(hwnd)) {
    if (IsClipboardFormatAvailable(CF_DIB)) paste = MF_ENABLED;
    CloseClipboard();
  }
  EnableMenuItem(menu, kCmdPaste, MF_BYCOMMAND | paste);
  UINT pictureState = HasImage() ? MF_ENABLED : MF_GRAYED;
  for (const CommandBinding& command : CommandBindings())
    if (command.needsPicture) EnableMenuItem(menu, command.id, MF_BYCOMMAND | pictureState);
  EnableMenuItem(GetSubMenu(menu, kEditMenu), kSpecialOpenPosition, MF_BYPOSITION | pictureState);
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
// While a modal dialog is open (it disables the window) the request waits.
void ViewerWindow::HandOver(WPARAM wParam, LPARAM lParam) {
  if (wParam == kHandOverNext) {
    if (!IsWindowEnabled(hwnd))
      deferred.emplace_back();
    else
      ShowEntry(currentIndex + 1);
    return;
  }
  if (wParam != kHandOverPath) return;
  char received[MAX_PATH_BYTES];
  TakeHandedOverPath(LOWORD(static_cast<DWORD>(lParam)), received);
  if (!received[0]) return;
  if (!IsWindowEnabled(hwnd)) {
    deferred.emplace_back(received);
    return;
  }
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
  const CommandBinding* command = FindCommand(id);
  if (!command || (command->needsPicture && !HasImage())) return;
  command->run(*this, id);
}

// ---- The image list and the shown picture ---------------------------------------------

// Every slot empty, the shown picture's with them.
void ViewerWindow::EmptySlots() {
  for (ImageSlot& slot : images.slot) {
    ReleaseDibImage(&slot.image);
    slot.listIndex = -1;
    slot.facts = PictureFacts{};
  }
}

int ViewerWindow::OpenPath(const char* p, bool report) {
  char wanted[MAX_PATH_BYTES];
  lstrcpyn(wanted, p, MAX_PATH_BYTES);
  DropDotParts(wanted);
  if (!wanted[0]) return 0;
  // An archive opens as the folder of its first picture.
  FirstPictureInArchive(wanted, wanted);
  if (IsFolder(wanted)) {
    if (report) ReportFailure(wanted, kIsFolder);
    return 0;
  }
  char pattern[MAX_PATH_BYTES];
  MYMAKEPATH(pattern, wanted, nullptr, nullptr, "*", nullptr);
  if (lstrcmp(pattern, listPattern) == 0) {
    int i = FindInImageList(list, wanted);
    if (i >= 0) return ShowEntry(i, report);
  }
  // Another folder or extension, or a file newer than the list: the folder
  // is scanned (again), and nothing changes until the file has decoded.
  ImageList scanned;
  ScanImageList(scanned, pattern);
  const int i = FindInImageList(scanned, wanted);
  if (i < 0 && report) ReportFailure(wanted, kNoSuchFile);
  char file[MAX_PATH_BYTES];
  MYMAKEPATH(file, pattern, nullptr, nullptr, NameOf(scanned, i), "");
  DibImage image{};
  PictureFacts facts;
  if (i >= 0 && Decode(file, &image, &facts, report)) {
    ClearImageList(list);
    list = scanned;  // the blocks are the window's list's now
    images.names = list.order;
    images.nameCount = list.count;
    lstrcpy(listPattern, pattern);
    EmptySlots();
    Place(i, image, facts);
    return ShowEntry(i, report);
  }
  ClearImageList(scanned);
  return 0;
}

int ViewerWindow::ShowEntry(int i, bool report) {
  if (i < 0 || i >= list.count) return 0;
  // The entry's file lies in the list's folder; its name has its extension.
  char file[MAX_PATH_BYTES];
  MYMAKEPATH(file, listPattern, nullptr, nullptr, NameOf(list, i), "");
  bool held = false;
  for (int k = 0; k < 3; ++k) held = held || SlotIndex(k) == i;
  DibImage image{};
  PictureFacts facts;
  if (!held && !Decode(file, &image, &facts, report)) return 0;
  currentIndex = i;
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
  if (!held) Place(i, image, facts);
  lstrcpy(path, file);
  current = Slot(1);
  AfterLoad();
  MESSAGEGETATTARAYARE();
  // The pumped message may have closed the window.
  if (state != kStateBound || TheViewerState().handoffActive) return 1;
  if (i < list.count - 1 && SlotIndex(2) != i + 1)
    LoadImageFile(2, i + 1, images);
  else if (i > 1 && SlotIndex(0) != i - 1)
    LoadImageFile(0, i - 1, images);
  return 1;
}

// Decodes file by its extension; a failure says why when report is set.
int ViewerWindow::Decode(const char* file, DibImage* image, PictureFacts* facts, bool report) {
  ImageError why = ImageError::kNone;
  if (LoadImageByExtension(file, wingDC, image, &why, facts)) return 1;
  if (report) ReportFailure(file, ImageErrorReason(why));
  return 0;
}

// A decoded entry into slot 1, whose previous picture goes.
void ViewerWindow::Place(int i, const DibImage& image, const PictureFacts& facts) {
  ImageSlot& slot = images.slot[1];
  ReleaseDibImage(&slot.image);
  slot.image = image;
  slot.listIndex = i;
  slot.facts = facts;
}

void ViewerWindow::ReportFailure(const char* file, const char* reason) {
  const std::string text = std::string(kNotShown) + "\n" + reason + "\n\n" + file;
  Message(text.c_str());
}

void ViewerWindow::AfterLoad() {
  const int colors = ReadFileTexts();
  current.header.biClrImportant = static_cast<DWORD>(colors);
  MakePalette();
  view->SetScrollBars(0, 0, 0);
  const int32_t pictureWidth = HasImage() ? current.width : 0;
  const int32_t pictureHeight = HasImage() ? current.height : 0;
  FitLayoutTo(pictureWidth, pictureHeight);
  TrimIdText(idText);
  ShowStatus(pictureWidth, pictureHeight, colors);
  TheViewerState().documentPresent = static_cast<WORD>(DocumentCheck(path));
  toolbar->RedrawInfoButton();
  ShowTitle();
}

// The identification text and the comment of the shown file, from its
// header where the format has them; returns the picture's colour count.
int ViewerWindow::ReadFileTexts() {
  lstrcpy(idText, kKovaMagIdText);
  comment[0] = 0;
  if (!HasImage()) {
    lstrcpy(comment, kNoFileComment);
    return 0;
  }
  // A header that cannot be read (a pasted picture's "notitle" names no
  // file) leaves the count the picture was made with.
  auto OwnColors = [this](int fallback) {
    const int made = LOWORD(current.header.biClrImportant);
    return made ? made : fallback;
  };
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, path, "", "", "", nullptr);
  if (lstrcmpi(ext, ".mag") == 0) {
    MagHeader header;
    char id[kIdTextBytes + 1], text[kCommentBytes];
    if (!LoadMagHeader(path, &header, id, text, kCommentBytes - 1)) return OwnColors(16);
    lstrcpyn(idText, id, kIdTextBytes);
    lstrcpy(comment, text);
    return (header.screenMode & kScreenMode256) ? 256 : 16;
  }
  if (lstrcmpi(ext, ".pi") == 0) {
    PiHeader header;
    if (!ReadPiHeader(path, &header)) return OwnColors(MYPOW(2, kPiDefaultPlanes));
    ReadPiComment(path, idText + kMagUserNameStart, comment, kCommentBytes - 1);
    return MYPOW(2, header.Plane);
  }
  return LOWORD(current.header.biClrImportant);
}

// On palette displays: a new logical palette for the shown picture.
void ViewerWindow::MakePalette() {
  ViewerState& viewer = TheViewerState();
  if (!viewer.paletteDevice || !HasImage()) return;
  LOGPALETTE* logical = ToggleLogPalette(&current, 1);
  if (viewer.palette) DeleteObject(viewer.palette);
  viewer.palette = CreatePalette(logical);
  ToggleLogPalette(&current, 0);
}

// A picture of the laid-out size is only painted again; another size lays
// the window out anew first.
void ViewerWindow::FitLayoutTo(int32_t pictureWidth, int32_t pictureHeight) {
  if (layoutWidth == pictureWidth && layoutHeight == pictureHeight) {
    InvalidateRect(view->hwnd, nullptr, FALSE);
    UpdateWindow(view->hwnd);
    return;
  }
  layoutWidth = static_cast<int16_t>(pictureWidth);
  layoutHeight = static_cast<int16_t>(pictureHeight);
  SendMessage(hwnd, WM_SIZE, 0, 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void ViewerWindow::ShowStatus(int32_t pictureWidth, int32_t pictureHeight, int colors) {
  // The whole text when it fits the label pane, else from the machine code
  // on, else the user name alone.
  const char* label = idText;
  if (lstrlen(label) > kStatusLabelBytes)
    label = lstrlen(idText + kMagMachineStart) <= kStatusLabelBytes ? idText + kMagMachineStart
                                                                   : idText + kMagUserNameStart;
  char status[kStatusTextBytes];
  wsprintf(status, kStatusFormat, label, comment, static_cast<LONG>(pictureWidth),
           static_cast<LONG>(pictureHeight), colors);
  SetWindowText(statusLine->hwnd, status);
  InvalidateRect(statusLine->hwnd, nullptr, FALSE);
  UpdateWindow(statusLine->hwnd);
}

void ViewerWindow::ShowTitle() {
  char caption[MAX_PATH_BYTES + 16];
  wsprintf(caption, kTitleFormat, path);
  SetWindowText(hwnd, caption);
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

// The names are taken at once and the drop released; while a modal dialog
// is open they wait for it to end.
void ViewerWindow::OpenDroppedFiles(HDROP drop) {
  std::vector<std::string> names;
  UINT n = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  for (UINT j = 0; j < n; ++j) {
    char name[MAX_PATH_BYTES];
    // A name too long for the path buffer is skipped, not cut.
    UINT length = DragQueryFile(drop, j, nullptr, 0);
    if (length > 0 && length < MAX_PATH_BYTES && DragQueryFile(drop, j, name, sizeof name) == length)
      names.emplace_back(name);
  }
  DragFinish(drop);
  if (!IsWindowEnabled(hwnd)) {
    deferred.insert(deferred.end(), names.begin(), names.end());
    return;
  }
  SetFocus(hwnd);
  OpenInTurn(names);
}

// What waited for a modal dialog, once no dialog is open any more (another
// one may have opened before this message came: then its end posts again).
void ViewerWindow::ApplyDeferred() {
  if (deferred.empty() || !IsWindowEnabled(hwnd)) return;
  std::vector<std::string> waiting;
  waiting.swap(deferred);
  SetFocus(hwnd);
  if (IsIconic(hwnd)) OpenIcon(hwnd);
  OpenInTurn(waiting);
}

// Opens each path in turn (an empty one: the next entry), one message pumped
// after each; a click or command stops it. A sequence that runs inside
// another's pump leaves the outer one running.
void ViewerWindow::OpenInTurn(const std::vector<std::string>& paths) {
  const WORD outer = sequenceActive;
  sequenceActive = 1;
  for (const std::string& p : paths) {
    if (!sequenceActive || state != kStateBound) break;
    if (p.empty())
      ShowEntry(currentIndex + 1);
    else
      OpenPath(p.c_str());
    if (state == kStateBound) MESSAGEGETATTARAYARE();
  }
  sequenceActive = outer;
}
