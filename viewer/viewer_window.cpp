// The main window: its record, the layout that follows the picture, the
// command dispatch, the palette messages, the hand-over of a second start,
// and the shut-down that stores the window position and the last file.
#include "viewer_window.h"

#include <sys/stat.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "archive_start.h"
#include "brisa.h"
#include "command_table.h"
#include "continuous_display.h"
#include "failure_texts.h"
#include "host.h"
#include "image_view.h"
#include "mag_decoder.h"
#include "mki_decoder.h"
#include "pixel_aspect.h"
#include "mag_encoder.h"
#include "messages.h"
#include "pi_decoder.h"
#include "picture_types.h"
#include "program_link.h"
#include "settings.h"
#include "status_line.h"
#include "toolbar.h"
#include "zoom.h"
#include "zoom_commands.h"

namespace {

// Posted to the main window when a modal dialog has ended and hand-overs or
// drops wait.
constexpr UINT kApplyDeferredMessage = WM_USER + 110;
// Posted when a hand-over has been answered and what it could not show waits
// to be said.
constexpr UINT kShowLaterReportsMessage = WM_USER + 111;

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
constexpr char kReducedTitleFormat[] = "Kova - %s (256色に減色)";
constexpr char kNoFileComment[] = "no file !";
// A file skipped by a sequence: why in the label pane, then its name and
// the decoder's reason.
constexpr char kSkippedFormat[] = "%-20s%s: %s";
static_assert(sizeof kNotShown - 1 <= kStatusLabelBytes, "the reason fits the label pane");
constexpr int kPiDefaultPlanes = 4;  // an unreadable Pi header counts as 16 colours

const char* IniPath() { return TheViewerState().iniPath; }

// Trailing blanks and control bytes go, back to the user name at most.
void TrimIdText(char (&idText)[kIdTextBytes]) {
  for (int k = kIdTextBytes - 1; k >= kMagUserNameStart; --k) {
    if (static_cast<BYTE>(idText[k]) > ' ') break;
    idText[k] = 0;
  }
}

// The path as the disk spells each of its components, when it names an
// existing file or folder (maybe reached through another case); else as
// given. Saving, the title and "LastView" then name the file itself.
void SpellAsOnDisk(char* path) {
  std::string hostPath, spelled;
  struct stat st;
  if (host::ResolvePath(path, hostPath) && stat(hostPath.c_str(), &st) == 0 &&
      host::Cp932PathFromHost(hostPath, spelled) && spelled.size() < MAX_PATH_BYTES)
    lstrcpy(path, spelled.c_str());
}

// Whether two list patterns give the same list: the same folder, and the
// same extension in any case, as the directory search matches it.
bool SameListPattern(const char* a, const char* b) {
  // '/' is never the second byte of a double-byte character.
  const char* slashA = std::strrchr(a, '/');
  const char* slashB = std::strrchr(b, '/');
  if (!slashA || !slashB || slashA - a != slashB - b) return false;
  return std::memcmp(a, b, static_cast<size_t>(slashA - a)) == 0 && lstrcmpi(slashA, slashB) == 0;
}

}  // namespace

ViewerWindow::ViewerWindow(const char* startFile)
    : KWindow(nullptr, kViewerTitle), path(images.path) {
  exStyle |= WS_EX_ACCEPTFILES;
  x = static_cast<int16_t>(ReadSetting(kSettingViewerX, IniPath()));
  y = static_cast<int16_t>(ReadSetting(kSettingViewerY, IniPath()));
  useMenu = static_cast<int16_t>(ReadSetting(kSettingViewerUseMenu, IniPath()));
  wingDC = WinGCreateDC();
  images.wingDC = wingDC;
  startFromLastView = !(startFile && startFile[0]);
  if (!startFromLastView)
    lstrcpyn(path, startFile, MAX_PATH_BYTES);
  else
    ReadSettingText(kSettingViewerLastView, path, MAX_PATH_BYTES, IniPath());
  ViewerState& viewer = TheViewerState();
  viewer.documentCheck = static_cast<int16_t>(ReadSetting(kSettingViewerDocumentCheck, IniPath()));
  viewer.skipSpace = static_cast<int16_t>(ReadSetting(kSettingViewerSkipSpace, IniPath()));
  viewer.replenish = static_cast<int16_t>(ReadSetting(kSettingViewerReplenish, IniPath()));
  viewer.slideInterval = static_cast<int16_t>(ReadSetting(kSettingViewerSlideInterval, IniPath()));
  viewer.startZoom = static_cast<int16_t>(ReadSetting(kSettingViewerStartZoom, IniPath()));
  viewer.allTypes = static_cast<int16_t>(ReadSetting(kSettingViewerAllTypes, IniPath()));
  viewer.aspectCorrection = static_cast<int16_t>(ReadSetting(kSettingViewerAspectCorrection, IniPath()));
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
  if (TheViewerState().startZoom) view->zoom = kZoomLargestWhole;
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
  OpenPath(start, startFromLastView ? Report::kNone : Report::kBox);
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
  ReleaseDibImage(&aspectShown);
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
    WriteSetting(kSettingViewerX, r.left, IniPath());
    WriteSetting(kSettingViewerY, r.top, IniPath());
  }
  WriteSettingText(kSettingViewerLastView, path, IniPath());
}

// A fixed text is shown in the user's language.
void ViewerWindow::Message(const char* text) {
  MessageBox(hwnd, Tr(text), kViewerTitle, MB_ICONINFORMATION);
}

// ---- Messages -------------------------------------------------------------------------

LRESULT ViewerWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      // The user's size (or the one Layout chose) is kept: the children
      // follow it.
      if (wParam == SIZE_MINIMIZED) break;
      Arrange();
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
    case kShowLaterReportsMessage:
      ShowLaterReports();
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void ViewerWindow::InitMenu(HMENU menu) {
  // Whether a picture is there, without fetching it: every key of the
  // menu's commands sets the menu up too, and the answer is the one the
  // desktop clipboard last gave, never a wait for another program.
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
  CheckZoomItems(*this, menu);
  CheckMenuItem(menu, kCmdAspectCorrection,
                MF_BYCOMMAND | (TheViewerState().aspectCorrection ? MF_CHECKED : MF_UNCHECKED));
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
    if (!IsWindowEnabled(hwnd)) {
      Defer({""});
      return;
    }
    ++answeringHandOver;
    ShowEntry(currentIndex + 1);
    --answeringHandOver;
    return;
  }
  if (wParam != kHandOverPath) return;
  char received[MAX_PATH_BYTES];
  TakeHandedOverPath(LOWORD(static_cast<DWORD>(lParam)), received);
  if (!received[0]) return;
  if (!IsWindowEnabled(hwnd)) {
    Defer({received});
    return;
  }
  ViewerState& viewer = TheViewerState();
  viewer.handoffActive = 1;
  ++answeringHandOver;
  SetFocus(hwnd);
  OpenPath(received);
  if (IsWindow(hwnd) && IsIconic(hwnd)) OpenIcon(hwnd);
  --answeringHandOver;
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
  command->run(*this, command->argument);
}

// ---- The image list and the shown picture ---------------------------------------------

// Every slot empty, the shown picture's with them unless keepShown is set:
// then slot 1 keeps it as a picture of no list entry.
void ViewerWindow::EmptySlots(bool keepShown) {
  for (ImageSlot& slot : images.slot) {
    if (keepShown && &slot == &images.slot[1]) {
      slot.listIndex = -1;
      continue;
    }
    ReleaseDibImage(&slot.image);
    slot.listIndex = -1;
    slot.facts = PictureFacts{};
  }
}

int ViewerWindow::OpenPath(const char* p, Report report) {
  char wanted[MAX_PATH_BYTES];
  lstrcpyn(wanted, p, MAX_PATH_BYTES);
  MYDROPDOTPARTS(wanted);
  if (!wanted[0]) return 0;
  // An archive opens as the folder of its first picture (one that cannot
  // is a file that does not decode, and says why).
  FirstPictureInArchive(wanted, wanted);
  SpellAsOnDisk(wanted);
  if (MYISFOLDER(wanted)) {
    ReportFailure(wanted, Tr(kIsFolder), report);
    return 0;
  }
  // The folder's files with the file's extension, or all its pictures.
  char pattern[MAX_PATH_BYTES];
  if (TheViewerState().allTypes && PictureTypeOf(wanted) >= 0)
    TypePattern(pattern, wanted, kAllPictureTypes);
  else
    MYMAKEPATH(pattern, wanted, nullptr, nullptr, "*", nullptr);
  if (SameListPattern(pattern, listPattern)) {
    int i = FindInImageList(list, wanted);
    if (i >= 0) return ShowEntry(i, report);
  }
  // Another folder or extension, or a file newer than the list: the folder
  // is scanned (again), and nothing changes until the file has decoded.
  ImageList scanned;
  ScanImageList(scanned, pattern);
  const int i = FindInImageList(scanned, wanted);
  if (i < 0) {
    ReportFailure(wanted, Tr(kNoSuchFile), report);
    ClearImageList(scanned);
    return 0;
  }
  char file[MAX_PATH_BYTES];
  MYMAKEPATH(file, pattern, nullptr, nullptr, NameOf(scanned, i), "");
  DibImage image{};
  PictureFacts facts;
  const bool decoded = Decode(file, &image, &facts, report);
  ClearImageList(list);
  list = scanned;  // the blocks are the window's list's now
  images.names = list.order;
  images.nameCount = list.count;
  lstrcpy(listPattern, pattern);
  if (!decoded) {
    // The shown picture stays, but the list is the file's folder's and its
    // position the file's, so that the next step goes on from there.
    EmptySlots(true);
    currentIndex = i;
    return 0;
  }
  EmptySlots();
  Place(i, image, facts);
  return ShowEntry(i, report);
}

int ViewerWindow::ShowEntry(int i, Report report) {
  if (i < 0 || i >= list.count) return 0;
  char file[MAX_PATH_BYTES];
  EntryPath(i, file);
  bool held = false;
  for (int k = 0; k < 3; ++k) held = held || SlotIndex(k) == i;
  DibImage image{};
  PictureFacts facts;
  currentIndex = i;
  // An entry that does not decode leaves the shown picture (and the slots)
  // as they are; the position is the entry's all the same, so that the next
  // step passes it.
  if (!held && !Decode(file, &image, &facts, report)) return 0;
  // Bring the slots holding i - 1, i, i + 1 into places 0, 1, 2. The
  // slots are looked at in the order 2, 0, 1: when several hold no entry
  // (-1, as after a paste or a failed open) an empty place 0 stays where it
  // is and the picture in slot 1 is the one replaced.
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
  // One neighbour a call, the next one first. The previous one only from
  // entry 2 on (i > 1, not i > 0): entry 0 is never prefetched backwards.
  if (i < list.count - 1 && SlotIndex(2) != i + 1)
    LoadImageFile(2, i + 1, images);
  else if (i > 1 && SlotIndex(0) != i - 1)
    LoadImageFile(0, i - 1, images);
  return 1;
}

void ViewerWindow::EntryPath(int i, char* out) const {
  // The entry's file lies in the list's folder; its name has its extension.
  MYMAKEPATH(out, listPattern, nullptr, nullptr, NameOf(list, i), "");
}

// Decodes file by its extension; a failure says why as report asks.
int ViewerWindow::Decode(const char* file, DibImage* image, PictureFacts* facts, Report report) {
  ImageError why = ImageError::kNone;
  if (LoadImageByExtension(file, wingDC, image, &why, facts)) return 1;
  // A member of an archive that cannot be read says what the archive says.
  char trouble[kArchiveTroubleBytes];
  ReportFailure(file, ArchiveTrouble(file, trouble) ? trouble : ImageErrorReason(why), report);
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

// A box says why; while a hand-over is answered it waits until the sender
// has its answer. The status line says it in the label pane and the rest,
// the file's name first.
void ViewerWindow::ReportFailure(const char* file, const char* reason, Report report) {
  if (report == Report::kStatusLine) {
    char name[MAX_PATH_BYTES];
    MYMAKEPATH(name, file, "", "", nullptr, nullptr);
    char status[kStatusTextBytes];
    wsprintf(status, kSkippedFormat, Tr(kNotShown), name, reason);
    SetWindowText(statusLine->hwnd, status);
    InvalidateRect(statusLine->hwnd, nullptr, FALSE);
    UpdateWindow(statusLine->hwnd);
    return;
  }
  if (report != Report::kBox) return;
  const std::string text = std::string(Tr(kNotShown)) + "\n" + reason + "\n\n" + file;
  if (!answeringHandOver) {
    Message(text.c_str());
    return;
  }
  laterReports.push_back(text);
  PostMessage(hwnd, kShowLaterReportsMessage, 0, 0);
}

void ViewerWindow::ShowLaterReports() {
  std::vector<std::string> reports;
  reports.swap(laterReports);
  for (const std::string& text : reports) {
    if (state != kStateBound) return;
    Message(text.c_str());
  }
}

void ViewerWindow::AfterLoad() {
  const int colors = ReadFileTexts();
  current.header.biClrImportant = static_cast<DWORD>(colors);
  MakePalette();
  view->SetScrollBars(0, 0, 0);
  const int32_t pictureWidth = HasImage() ? current.width : 0;
  const int32_t pictureHeight = HasImage() ? current.height : 0;
  TrimIdText(idText);
  ShowAspect();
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
  if (lstrcmpi(ext, ".mki") == 0) {
    MkiHeader header;
    char id[kMkiIdBytes + 1];
    if (!ReadMkiHeader(path, &header, id)) return OwnColors(16);
    lstrcpyn(idText, id, kIdTextBytes);  // saved as MAG with the MAG signature
    return 16;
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

void ViewerWindow::ToggleAspectCorrection() {
  ViewerState& viewer = TheViewerState();
  viewer.aspectCorrection = viewer.aspectCorrection ? 0 : 1;
  WriteSetting(kSettingViewerAspectCorrection, viewer.aspectCorrection, IniPath());
  ShowAspect();
}

void ViewerWindow::ShowAspect() {
  ReleaseDibImage(&aspectShown);
  const KovaImage& facts = ShownFacts().image;
  if (HasImage() && TheViewerState().aspectCorrection && facts.format == KOVA_FORMAT_PI)
    StretchToAspect(wingDC, current, facts.pi_n, facts.pi_m, &aspectShown);
  view->image = &Shown();
  FitLayoutTo(HasImage() ? Shown().width : 0, HasImage() ? Shown().height : 0);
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
  Layout();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void ViewerWindow::ShowStatus(int32_t pictureWidth, int32_t pictureHeight, int colors) {
  // The whole text when it fits the label pane, else from the machine code
  // on, else the user name alone. A Pi file has no identification text,
  // only its author (kept in the user name's place, after a blank): that
  // is its label, without the viewer's own MAG signature before it.
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, path, "", "", "", nullptr);
  const char* label = idText;
  if (HasImage() && lstrcmpi(ext, ".pi") == 0) {
    label = idText + kMagUserNameStart;
    if (*label == ' ') ++label;
  } else if (lstrlen(label) > kStatusLabelBytes) {
    label = lstrlen(idText + kMagMachineStart) <= kStatusLabelBytes ? idText + kMagMachineStart
                                                                   : idText + kMagUserNameStart;
  }
  char status[kStatusTextBytes];
  wsprintf(status, Tr(kStatusFormat), label, comment, static_cast<LONG>(pictureWidth),
           static_cast<LONG>(pictureHeight), colors);
  // One line: a comment's line breaks (any run of control bytes, which are
  // never part of a double-byte character) are shown as one blank.
  char* out = status;
  for (const char* in = status; *in;) {
    if (static_cast<BYTE>(*in) >= ' ') {
      *out++ = *in++;
      continue;
    }
    while (*in && static_cast<BYTE>(*in) < ' ') ++in;
    *out++ = ' ';
  }
  *out = 0;
  char zoom[16];
  ZoomText(zoom, pictureWidth, pictureHeight, {view->DrawnWidth(), view->DrawnHeight()});
  lstrcat(status, zoom);
  SetWindowText(statusLine->hwnd, status);
  InvalidateRect(statusLine->hwnd, nullptr, FALSE);
  UpdateWindow(statusLine->hwnd);
}

void ViewerWindow::ShowCurrentStatus() {
  ShowStatus(HasImage() ? current.width : 0, HasImage() ? current.height : 0,
             HasImage() ? LOWORD(current.header.biClrImportant) : 0);
}

void ViewerWindow::ShowTitle() {
  char caption[MAX_PATH_BYTES + 32];
  wsprintf(caption, ShownFacts().reduced ? Tr(kReducedTitleFormat) : kTitleFormat, path);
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
    Defer(std::move(names));
    return;
  }
  SetFocus(hwnd);
  OpenInTurn(names);
}

// Keeps paths until the modal dialog has ended, at most kMaxWaitingOpens:
// the sender's answer is 0 in any case, and a sender that never stops
// cannot make the viewer hold more.
void ViewerWindow::Defer(std::vector<std::string> paths) {
  for (std::string& p : paths) deferred.push_back(std::move(p));
  while (deferred.size() > kMaxWaitingOpens) deferred.pop_front();
}

// What waited for a modal dialog, once no dialog is open any more (another
// one may have opened before this message came: then its end posts again).
void ViewerWindow::ApplyDeferred() {
  if (deferred.empty() || !IsWindowEnabled(hwnd)) return;
  std::vector<std::string> waiting(std::make_move_iterator(deferred.begin()),
                                   std::make_move_iterator(deferred.end()));
  deferred.clear();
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
