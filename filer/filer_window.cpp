// The filer window: settings, the grid's layout and scrolling, drawing the
// cells, background loading of thumbnails, the keys and the mouse, the menu
// bar and the system-menu items, and the hand-over of a second start.
#include "filer_window.h"

#include <algorithm>

#include "archive_start.h"
#include "brisa.h"
#include "dialogs.h"
#include "file_drag.h"
#include "filer_commands.h"
#include "filer_resources.h"
#include "grid_keys.h"
#include "messages.h"
#include "picture_types.h"
#include "program_link.h"
#include "settings.h"

namespace {

constexpr const char* kFace = "ＭＳ ゴシック";
constexpr int kFontHeight = 12;
constexpr const char* kTitleFormat = "KovaFiler - %s%s";
constexpr const char* kNoDecoderNote = " (デコーダーが見つかりません: DecKova設定をして下さい)";
constexpr const char* kNoMemoryNote = " (メモリが足りないため一覧を作れません)";
constexpr const char* kEllipsis = "…";  // 0x81 0x63 in CP932
constexpr const char* kDefaultExtension = ".mag";
constexpr UINT kBackgroundTimer = 0;
constexpr int kWheelShare = 8;  // a notch scrolls this fraction of the rows shown
constexpr const char* kAboutText = "KovaFiler Ver.1.30\nMAG・Pi・BMP のサムネイル一覧";
constexpr const char* kChangeDirectoryTitle = "ディレクトリー";
constexpr char kImageFilter[] =
    "全ての形式\0*.bmp;*.mag;*.mki;*.pi\0MAG(*.mag)\0*.mag\0Pi(*.pi)\0*.pi\0MKI(*.mki)\0*.mki\0"
    "BMP(*.bmp)\0*.bmp\0";
// Why the grid is empty, in two lines at the top left of the window.
constexpr const char* kNoDirectory = "ディレクトリーが選ばれていません";
constexpr const char* kChooseDirectory = "Ctrl+L でディレクトリーを選んで下さい";
constexpr const char* kDirectoryMissing = "ディレクトリーが見つかりません";
constexpr const char* kNoMemory = "メモリが足りないため一覧を作れません";
constexpr const char* kNoFilesFormat = "このディレクトリーには %s のファイルがありません";
constexpr const char* kNoPictures = "このディレクトリーには画像ファイルがありません";
constexpr const char* kOtherTypes = "他の形式は「種類」メニューで選べます";
constexpr const char* kOtherDirectory = "Ctrl+L でディレクトリーを変えられます";
constexpr int kReasonLeft = 8;
constexpr int kReasonTop = 8;
constexpr int kReasonLineHeight = 18;
constexpr const char* kNoThumbnail = "- -";
// A cell's frame, in pixels from its left and top sides; insets count from
// the right and bottom sides too.
constexpr int kFrameInset = 1;         // the raised 3D frame
constexpr int kPanelInset = 3;         // the face-coloured panel inside it
constexpr int kPanelTop = 17;          // the panel starts below the caption bar
constexpr int kWellInset = 4;          // an unhighlighted cell's flat well
constexpr int kWellTop = 16;           // its top, drawn as a shadow line under the caption
constexpr int kCaptionBarInset = 3;    // the caption bar's left and top
constexpr int kCaptionBarRight = 4;    // its right side, in from the cell's
constexpr int kCaptionBarBottom = 15;  // its bottom side
constexpr int kCaptionLeft = 8;        // where the name starts
constexpr int kCaptionTop = 3;
// "- -" starts this far left of the cell's centre, so that it is centred.
constexpr int kNoThumbnailHalfWidth = 12;

const char* IniPath() { return TheFilerState().iniPath; }

// The bytes of name that fit into width pixels of dc's font, whole
// characters only.
int FittingLength(HDC dc, const char* name, int width) {
  int length = lstrlen(name);
  if (LOWORD(GetTextExtent(dc, name, length)) <= width) return length;
  const char* end = name;
  for (const char* next = AnsiNext(end); next != end; next = AnsiNext(end)) {
    if (LOWORD(GetTextExtent(dc, name, static_cast<int>(next - name))) > width) break;
    end = next;
  }
  return static_cast<int>(end - name);
}

// A name too long for width pixels is cut to whole characters and ends in
// an ellipsis; name has room for the ellipsis after its text.
void FitCaption(HDC dc, char* name, int width) {
  if (FittingLength(dc, name, width) == lstrlen(name)) return;
  int room = width - LOWORD(GetTextExtent(dc, kEllipsis, lstrlen(kEllipsis)));
  name[FittingLength(dc, name, std::max(room, 0))] = 0;
  lstrcat(name, kEllipsis);
}

// The pattern shown last: the window's, else the one the settings
// remember.
void LastShownPattern(const char* pattern, char* last) {
  lstrcpy(last, pattern);
  if (last[0] == 0) ReadSettingText(kSettingFilerLastView, last, MAX_PATH_BYTES, IniPath());
}

// The pattern of a folder: all its files of the type shown last (all
// pictures when they were shown; else the extension, MAG when nothing was
// shown yet).
void FolderPattern(char* out, const char* folder, const char* last) {
  char directory[MAX_PATH_BYTES];
  lstrcpy(directory, folder);
  int length = lstrlen(directory);
  if (length > 0 && directory[length - 1] != '/' && length + 1 < MAX_PATH_BYTES)
    lstrcat(directory, "/");
  if (PatternType(last) == kAllPictureTypes) {
    TypePattern(out, directory, kAllPictureTypes);
    return;
  }
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, last, "", "", "", nullptr);
  if (ext[0] == 0) lstrcpy(ext, kDefaultExtension);
  MYMAKEPATH(out, directory, nullptr, nullptr, "*", ext);
}

// The pattern path asks for: a folder's pictures of the type shown last; a
// remembered pattern of all pictures as it is; a file's folder with its
// extension, or with all pictures while those are shown.
void PatternFor(char* out, const char* path, const char* last) {
  if (MYISFOLDER(path))
    FolderPattern(out, path, last);
  else if (PatternType(path) == kAllPictureTypes ||
           (PatternType(last) == kAllPictureTypes && PictureTypeOf(path) >= 0))
    TypePattern(out, path, kAllPictureTypes);
  else
    MYMAKEPATH(out, path, nullptr, nullptr, "*", nullptr);
}

}  // namespace

// ---- Construction and destruction -------------------------------------------------

FilerWindow::FilerWindow(const char* startPath) : KWindow(nullptr, kFilerTitle) {
  x = static_cast<int16_t>(ReadSetting(kSettingFilerX, IniPath()));
  y = static_cast<int16_t>(ReadSetting(kSettingFilerY, IniPath()));
  width = static_cast<int16_t>(ReadSetting(kSettingFilerWidth, IniPath()));
  height = static_cast<int16_t>(ReadSetting(kSettingFilerHeight, IniPath()));
  char start[MAX_PATH_BYTES];
  if (startPath != nullptr && startPath[0] != 0)
    CommandLinePath(startPath, start);
  else
    ReadSettingText(kSettingFilerLastView, start, sizeof start, IniPath());
  SetDirectory(start);
  FilerState& filer = TheFilerState();
  filer.singleClick = static_cast<int16_t>(ReadSetting(kSettingFilerSingleClick, IniPath()));
  filer.backRead = static_cast<int16_t>(ReadSetting(kSettingFilerBackRead, IniPath()));
}

FilerWindow::~FilerWindow() {
  Destroy();
  ClearThumbnailList(list);
}

const char* FilerWindow::GetClassName() { return kFilerClassName; }

void FilerWindow::OnCommand(WORD id, LONG) {
  if (id >= kCmdShowType && id <= kCmdShowAllTypes) {
    ShowType(id - kCmdShowType);
    return;
  }
  switch (id) {
    case kCmdChangeDirectory: ChangeDirectory(); break;
    case kCmdAbout: MessageBox(hwnd, Tr(kAboutText), kFilerTitle, MB_ICONINFORMATION); break;
    case kKeyOpen:
      if (hotCell != -1) Open(PositionOf(hotCell));
      break;
    case kKeyPageUp: Scroll(SB_PAGEUP, 0); break;
    case kKeyPageDown: Scroll(SB_PAGEDOWN, 0); break;
    default: {
      const int to = ArrowKeyTarget(id, hotCell == -1 ? -1 : PositionOf(hotCell), PositionOf(0),
                                    list.count, columns);
      if (to != -1) Select(to);
      break;
    }
  }
}

// Double clicks open files only in double-click mode; in single-click mode
// they arrive as two presses.
void FilerWindow::GetWindowClass(WNDCLASS* wc) {
  KWindow::GetWindowClass(wc);
  if (TheFilerState().singleClick == 0) wc->style |= CS_DBLCLKS;
  wc->hIcon = LoadIcon(GetProgramInstance(), kFilerIconName);
  wc->lpszMenuName = kFilerMenuName;
}

void FilerWindow::OnCreate() {
  OpenThumbnailDecoder();
  ShowTitle();
  CheckShownType();
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kSysChangeDirectory, Tr("ディレクトリーの変更..."));
  AppendMenu(menu, MF_STRING, kSysAbout, Tr("KovaFilerについて..."));
  // The WM_SIZE of the window's creation came before the object was bound.
  RECT client;
  GetClientRect(hwnd, &client);
  Layout(client.right, client.bottom);
}

BOOL FilerWindow::OnDestroy() {
  if (background.running) KillTimer(hwnd, kBackgroundTimer);
  background.running = false;
  CloseThumbnailDecoder();
  ClearThumbnailList(list);
  if (!IsIconic(hwnd)) {
    RECT r;
    GetWindowRect(hwnd, &r);
    WriteSetting(kSettingFilerX, r.left, IniPath());
    WriteSetting(kSettingFilerY, r.top, IniPath());
    WriteSetting(kSettingFilerWidth, r.right - r.left, IniPath());
    WriteSetting(kSettingFilerHeight, r.bottom - r.top, IniPath());
  }
  WriteSettingText(kSettingFilerLastView, pattern, IniPath());
  return TRUE;
}

// ---- Directory and list ---------------------------------------------------------------

void FilerWindow::SetDirectory(const char* path) {
  // Nothing to show yet (no path given, none remembered): an empty grid,
  // not the working directory.
  if (path[0] == 0) return;
  // An archive shows as the folder of its first picture; one that cannot
  // be listed, or holds none, as an empty folder whose title says why.
  char first[MAX_PATH_BYTES];
  archiveTrouble[0] = 0;
  if (FirstPictureInArchive(path, first))
    path = first;
  else
    ArchiveTrouble(path, archiveTrouble);
  char last[MAX_PATH_BYTES], p[MAX_PATH_BYTES];
  LastShownPattern(pattern, last);
  if (archiveTrouble[0])
    FolderPattern(p, path, last);
  else
    PatternFor(p, path, last);
  // The same list: the title may have a new trouble to tell.
  if (lstrcmp(p, pattern) == 0 && hwnd) ShowTitle();
  ShowPattern(p);
}

void FilerWindow::ShowType(int type) {
  // Without a directory there is nothing to show of any type.
  if (pattern[0] == 0) return;
  char p[MAX_PATH_BYTES];
  TypePattern(p, pattern, type);
  ShowPattern(p);
}

void FilerWindow::ShowPattern(const char* p) {
  if (p[0] == 0 || lstrcmp(p, pattern) == 0) return;
  scrollRow = 0;
  // The highlight and the selection named a file of the old list.
  if (hotCell != -1 && GetCapture() == hwnd && hwnd != 0) ReleaseCapture();
  hotCell = -1;
  dragArmed = 0;
  if (list.count != 0) ClearThumbnailList(list);
  lstrcpy(pattern, p);
  listRefused = ScanThumbnailList(list, pattern) < 0;
  if (hwnd == 0) return;
  ShowTitle();
  CheckShownType();
  // One pixel smaller: the WM_SIZE lays the grid out again and snaps the
  // window back to whole cells.
  RECT r;
  GetWindowRect(hwnd, &r);
  MoveWindow(hwnd, r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1, TRUE);
}

void FilerWindow::ShowTitle() {
  char text[kFormatBufferBytes];
  char trouble[kArchiveTroubleBytes + 4];
  wsprintf(trouble, " (%s)", archiveTrouble);
  wsprintf(text, kTitleFormat, pattern,
           listRefused                     ? Tr(kNoMemoryNote)
           : archiveTrouble[0]             ? trouble
           : TheThumbnailDecoder().missing ? Tr(kNoDecoderNote)
                                           : "");
  SetWindowText(hwnd, text);
}

void FilerWindow::CheckShownType() {
  HMENU menu = GetMenu(hwnd);
  const int shown = PatternType(pattern);
  for (int type = 0; type <= kAllPictureTypes; ++type) {
    const UINT id = kCmdShowType + type;
    CheckMenuItem(menu, id, MF_BYCOMMAND | (type == shown ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, id, MF_BYCOMMAND | (pattern[0] == 0 ? MF_GRAYED : MF_ENABLED));
  }
}

void FilerWindow::EmptyReason(char* first, char* second) const {
  second[0] = 0;
  char directory[MAX_PATH_BYTES];
  MYMAKEPATH(directory, pattern, nullptr, nullptr, "", "");
  const int type = PatternType(pattern);
  if (pattern[0] == 0) {
    lstrcpy(first, Tr(kNoDirectory));
    lstrcpy(second, Tr(kChooseDirectory));
  } else if (listRefused) {
    lstrcpy(first, Tr(kNoMemory));
  } else if (archiveTrouble[0]) {
    lstrcpy(first, Tr(archiveTrouble));
    lstrcpy(second, Tr(kOtherDirectory));
  } else if (!MYISFOLDER(directory)) {
    lstrcpy(first, Tr(kDirectoryMissing));
    lstrcpy(second, Tr(kOtherDirectory));
  } else if (type == kAllPictureTypes) {
    lstrcpy(first, Tr(kNoPictures));
    lstrcpy(second, Tr(kOtherDirectory));
  } else {
    char part[MAX_PATH_BYTES];
    MYMAKEPATH(part, pattern, "", "", nullptr, nullptr);
    wsprintf(first, Tr(kNoFilesFormat), part);
    lstrcpy(second, Tr(kOtherTypes));
  }
}

const char* FilerWindow::FullPath(int p, char (&out)[MAX_PATH_BYTES]) const {
  const ThumbnailEntry* entry = EntryAt(list, p);
  if (entry == nullptr) return nullptr;
  char directory[MAX_PATH_BYTES];
  MYMAKEPATH(directory, pattern, nullptr, nullptr, "", "");
  if (lstrlen(directory) + lstrlen(entry->name) >= MAX_PATH_BYTES) return nullptr;
  lstrcpy(out, directory);
  lstrcat(out, entry->name);
  return out;
}

int FilerWindow::DecodeThumbnailAt(int p) {
  ThumbnailEntry* entry = EntryAt(list, p);
  if (entry == nullptr) return 0;
  char file[MAX_PATH_BYTES];
  const char* path = FullPath(p, file);
  if (path != nullptr) lstrcpy(lastPath, path);
  const bool wasMissing = TheThumbnailDecoder().missing;
  const int decoded = DecodeThumbnail(hwnd, *entry, path);
  if (TheThumbnailDecoder().missing != wasMissing) ShowTitle();
  return decoded;
}

void FilerWindow::Open(int p) {
  char file[MAX_PATH_BYTES];
  if (FullPath(p, file) == nullptr) return;
  lstrcpy(lastPath, file);
  OpenInViewer(IniPath(), file);
}

// ---- Layout, scrolling, hit test -------------------------------------------------------

void FilerWindow::Layout(int cx, int cy) {
  RECT window, client;
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  int frameW = (window.right - window.left) - client.right;
  int frameH = (window.bottom - window.top) - client.bottom;
  // A column or row counts when more than half a thumbnail of it shows.
  columns = static_cast<int16_t>(std::max(1, (cx + thumbWidth / 2) / cellWidth));
  rows = static_cast<int16_t>(std::max(1, (cy + thumbHeight / 2) / cellHeight));
  int cells = columns * rows;
  LONG_PTR bars = GetWindowLong(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_HSCROLL | WS_VSCROLL);
  if (cells < list.count) bars |= WS_VSCROLL;
  SetWindowLong(hwnd, GWL_STYLE, bars);
  scrollRow = 0;
  if (cells < list.count) {
    // Scroll positions are 16-bit: a list of more rows scrolls through the
    // first 32767.
    SetScrollRange(hwnd, SB_VERT, 0, std::min((list.count - cells + columns - 1) / columns, 0x7FFF),
                   FALSE);
    SetScrollPos(hwnd, SB_VERT, 0, TRUE);
  }
  MoveWindow(hwnd, window.left, window.top, columns * cellWidth + frameW,
             rows * cellHeight + frameH, TRUE);
}

void FilerWindow::Scroll(int code, int position) {
  int page = std::max<int>(rows, 1);
  int step = code == SB_LINEUP     ? -1
             : code == SB_LINEDOWN ? 1
             : code == SB_PAGEUP   ? -page
             : code == SB_PAGEDOWN ? page
                                   : 0;
  int row = code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? position : scrollRow + step;
  int low, high;
  GetScrollRange(hwnd, SB_VERT, &low, &high);
  row = std::clamp(row, low, std::max(low, high));
  if (row == scrollRow) return;
  SetScrollPos(hwnd, SB_VERT, row, TRUE);
  // The same file stays highlighted.
  if (hotCell != -1) hotCell += (scrollRow - row) * columns;
  scrollRow = row;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void FilerWindow::Wheel(int delta) {
  wheelRest += delta;
  int notches = wheelRest / WHEEL_DELTA;
  wheelRest -= notches * WHEEL_DELTA;
  // Away from the user is up.
  if (notches != 0) Scroll(SB_THUMBPOSITION, scrollRow - notches * std::max(1, rows / kWheelShare));
}

void FilerWindow::Highlight(int cell) {
  if (cell == hotCell) return;
  if (hotCell != -1) DrawCell(hotCell, kCellFrame, false);
  hotCell = cell;
  if (cell != -1) DrawCell(cell, kCellFrame, true);
}

void FilerWindow::Select(int p) {
  int row = p / columns;
  if (row < scrollRow)
    Scroll(SB_THUMBPOSITION, row);
  else if (row >= scrollRow + rows)
    Scroll(SB_THUMBPOSITION, row - rows + 1);
  Highlight(p - PositionOf(0));
}

int FilerWindow::HitTest(POINT pt) const {
  RECT client;
  GetClientRect(hwnd, &client);
  if (list.count == 0 || pt.x < 0 || pt.y < 0 || pt.x >= client.right || pt.y >= client.bottom)
    return -1;
  int column = pt.x / cellWidth;
  if (column >= columns) return -1;  // right of the grid (the window is wider than its cells)
  int cell = (pt.y / cellHeight) * columns + column;
  return PositionOf(cell) < list.count ? cell : -1;
}

// ---- Drawing ----------------------------------------------------------------------

void FilerWindow::DrawCell(int cell, CellMode mode, bool highlighted) {
  int p = PositionOf(cell);
  ThumbnailEntry* entry = EntryAt(list, p);
  if (entry == nullptr || cell < 0) return;
  int left = (cell % columns) * cellWidth;
  int top = (cell / columns) * cellHeight;
  HDC dc = GetDC(hwnd);
  HFONT oldFont = MYSETFONT(dc, kFace, kFontHeight, 0);
  if (mode != kCellThumbnail) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    int right = left + cellWidth, bottom = top + cellHeight;
    MY3DBOX(dc, left + kFrameInset, top + kFrameInset, right - kFrameInset, bottom - kFrameInset,
            GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    MYBOX(dc, left + kPanelInset, top + kPanelTop, right - kPanelInset, bottom - kPanelInset, face);
    COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
    if (!highlighted) {
      caption = face;
      text = GetSysColor(COLOR_BTNTEXT);
      MYBOX(dc, left + kWellInset, top + kWellTop, right - kWellInset, bottom - kWellInset, face);
      MYLINE(dc, left + kWellInset, top + kWellTop, right - kWellInset, top + kWellTop,
             GetSysColor(COLOR_BTNSHADOW));
    }
    MYBOXF(dc, left + kCaptionBarInset, top + kCaptionBarInset, right - kCaptionBarRight,
           top + kCaptionBarBottom, caption);
    // Host names can be longer than a caption: they are cut to fit it.
    char name[kThumbnailNameBytes + 2];
    lstrcpy(name, entry->name);
    FitCaption(dc, name, cellWidth - kCaptionBarRight - kCaptionLeft);
    MYDRAWTEXT(dc, left + kCaptionLeft, top + kCaptionTop, name, text);
  }
  if (mode != kCellFrame) {
    if (mode == kCellThumbnail && entry->thumbnail == 0) DecodeThumbnailAt(p);
    if (entry->thumbnail != 0) {
      BITMAP bm = {};
      GetObject(entry->thumbnail, sizeof bm, &bm);
      MYBITBLT(dc, left + kThumbLeft + (thumbWidth - bm.bmWidth) / 2,
               top + kThumbTop + (thumbHeight - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight,
               entry->thumbnail, 0, 0);
    } else if (mode == kCellThumbnail) {
      MYDRAWTEXT(dc, left + cellWidth / 2 - kNoThumbnailHalfWidth, top + cellHeight / 2,
                 kNoThumbnail, RGB(0, 0, 0));
    }
  }
  DeleteObject(SelectObject(dc, oldFont));
  ReleaseDC(hwnd, dc);
}

void FilerWindow::OnPaint(HDC hdc, PAINTSTRUCT* ps) {
  BackgroundLoad& b = background;
  int c0 = ps->rcPaint.left / cellWidth, r0 = ps->rcPaint.top / cellHeight;
  int c1 = (ps->rcPaint.right - 1) / cellWidth, r1 = (ps->rcPaint.bottom - 1) / cellHeight;
  // While loading runs, the cells it has not reached yet stay asked for.
  if (b.running) {
    c0 = std::min<int>(c0, b.c0);
    r0 = std::min<int>(r0, b.r0);
    c1 = std::max<int>(c1, b.c1);
    r1 = std::max<int>(r1, b.r1);
  }
  c1 = std::min(c1, columns - 1);
  r1 = std::min(r1, rows - 1);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      MYBOXF(hdc, c * cellWidth, r * cellHeight, (c + 1) * cellWidth, (r + 1) * cellHeight, face);
      DrawCell(r * columns + c, kCellAll, false);
    }
  }
  if (hotCell != -1) DrawCell(hotCell, kCellFrame, true);
  if (list.count == 0) {
    char first[kFormatBufferBytes], second[kFormatBufferBytes];
    EmptyReason(first, second);
    HFONT oldFont = MYSETFONT(hdc, kFace, kFontHeight, 0);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    MYDRAWTEXT(hdc, kReasonLeft, kReasonTop, first, text);
    if (second[0] != 0) MYDRAWTEXT(hdc, kReasonLeft, kReasonTop + kReasonLineHeight, second, text);
    DeleteObject(SelectObject(hdc, oldFont));
  }
  b.c0 = static_cast<int16_t>(c0);
  b.r0 = static_cast<int16_t>(r0);
  b.c1 = static_cast<int16_t>(c1);
  b.r1 = static_cast<int16_t>(r1);
  b.span = c1 < c0 || r1 < r0 ? 0 : (c1 - c0 + 1) * (r1 - r0 + 1);
  b.next = 0;
  b.nextAll = 0;
  BackgroundStep();
}

// ---- Background loading ----------------------------------------------------------------

void FilerWindow::BackgroundStep() {
  BackgroundLoad& b = background;
  int across = b.c1 - b.c0 + 1;
  // The visible range first, row by row.
  bool drawn = false;
  while (b.next < b.span && !drawn) {
    int cell = (b.r0 + b.next / across) * columns + b.c0 + b.next % across;
    const ThumbnailEntry* entry = EntryAt(list, PositionOf(cell));
    if (entry != nullptr && entry->thumbnail == 0) {
      DrawCell(cell, kCellThumbnail, false);
      drawn = true;
    }
    ++b.next;
  }
  if (b.next < b.span) {
    if (!b.running) {
      SetTimer(hwnd, kBackgroundTimer, 1, nullptr);
      b.running = true;
    }
    return;
  }
  // At most one thumbnail a step: the files out of view wait for the next
  // tick.
  if (drawn || !b.running) return;
  // Then, with "BackRead", the files out of view, without drawing them.
  if (TheFilerState().backRead == 0) b.nextAll = list.count;
  while (b.nextAll < list.count && EntryAt(list, b.nextAll)->thumbnail != 0) ++b.nextAll;
  if (b.nextAll < list.count) {
    DecodeThumbnailAt(b.nextAll);
    ++b.nextAll;
    return;
  }
  KillTimer(hwnd, kBackgroundTimer);
  b.running = false;
}

// ---- Messages ------------------------------------------------------------------------

LRESULT FilerWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) break;
      Layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == kSysChangeDirectory) {
        ChangeDirectory();
        return 0;
      }
      if (wParam == kSysAbout) {
        OnCommand(kCmdAbout, 0);
        return 0;
      }
      break;
    case WM_TIMER: {
      const DWORD start = GetTickCount();
      do BackgroundStep();
      while (background.running && GetTickCount() - start < TheFilerState().tickBudgetMs);
      return 0;
    }
    case kFilerStepMessage:
      BackgroundStep();
      return 0;
    case WM_VSCROLL:
      Scroll(wParam, static_cast<int16_t>(LOWORD(lParam)));
      return 0;
    case WM_MOUSEWHEEL:
      Wheel(static_cast<int16_t>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Click(msg, lParam);
      return 0;
    case WM_LBUTTONUP:
      dragArmed = 0;
      return 0;
    case WM_RBUTTONDOWN:
      Close();
      return 0;
    case kFilerHandOverMessage:
      HandOver(LOWORD(lParam));
      return 0;
  }
  return KWindow::WndProc(msg, wParam, lParam);
}

// ---- The mouse --------------------------------------------------------------------

void FilerWindow::MouseMove(LPARAM lParam) {
  if (TheFilerState().singleClick == 0) {
    // The first move after a press on a cell starts the drag of the
    // selected file, while the button is still held: a release outside the
    // window, which the filer does not see, leaves nothing to drag.
    const bool drag = dragArmed && GetAsyncKeyState(VK_LBUTTON) < 0;
    dragArmed = 0;
    char file[MAX_PATH_BYTES];
    if (drag && FullPath(PositionOf(hotCell), file) != nullptr) {
      lstrcpy(lastPath, file);
      DragOut(hwnd, file);
    }
    return;
  }
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int cell = HitTest(pt);
  ClientToScreen(hwnd, &pt);
  if (cell != -1 && WindowFromPoint(pt) == hwnd) {
    // The capture reports the move that leaves the window.
    if (hotCell == -1) SetCapture(hwnd);
    Highlight(cell);
  } else if (hotCell != -1) {
    ReleaseCapture();
    Highlight(-1);
  }
}

void FilerWindow::Click(UINT message, LPARAM lParam) {
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int cell = HitTest(pt);
  if (cell == -1) return;
  if (message == WM_LBUTTONDBLCLK || TheFilerState().singleClick != 0) {
    Open(PositionOf(cell));
    return;
  }
  dragArmed = 1;
  Highlight(cell);
}

// ---- Menus and hand-over ----------------------------------------------------------

// A second start's path: the window comes forward and shows its directory.
void FilerWindow::HandOver(HGLOBAL block) {
  if (IsIconic(hwnd)) OpenIcon(hwnd);
  SetFocus(hwnd);
  char path[MAX_PATH_BYTES];
  TakeHandedOverPath(block, path);
  if (path[0] == 0) return;
  lstrcpy(lastPath, path);
  SetDirectory(path);
}

// The open-file dialog picks a file; the grid then shows its directory and
// extension (all pictures while those are shown).
void FilerWindow::ChangeDirectory() {
  char file[MAX_PATH_BYTES];
  lstrcpy(file, lastPath[0] != 0 ? lastPath : pattern);
  if (!MYGETOPENFILENAME(hwnd, kChangeDirectoryTitle, file, kImageFilter)) return;
  lstrcpy(lastPath, file);
  SetDirectory(file);
}
