// The filer's one window: the files of one directory pattern as a grid of
// 128 x 96 thumbnails with their names, in whole cells, scrolled by rows.
// Thumbnails are decoded by the decoder plug-ins, one per timer tick, the
// visible cells first; files open in the viewer or are dragged out
// (file_drag.h).
#pragma once

#include "framework.h"
#include "thumbnail_list.h"

constexpr const char* kFilerClassName = "KovaFile:Class";
constexpr const char* kFilerTitle = "KovaFiler";
constexpr const char* kFilerSection = "KovaFiler";
// The single-instance hand-over: a global block holding the second start's
// command line in LOWORD(lParam); the receiver frees it.
constexpr UINT kFilerHandOverMessage = WM_USER + 102;
// Runs one background-loading step, as a timer tick does.
constexpr UINT kFilerStepMessage = WM_USER + 121;
// Items the filer appends to its system menu.
constexpr UINT kSysChangeDirectory = 101;
constexpr UINT kSysAbout = 103;

constexpr int16_t kThumbBoxWidth = 128;
constexpr int16_t kThumbBoxHeight = 96;
// A cell holds its thumbnail box this far in from its top-left corner,
// below the caption, with a margin to its right and below.
constexpr int16_t kThumbLeft = 4;
constexpr int16_t kThumbTop = 20;
constexpr int16_t kCellMargin = 5;
constexpr int16_t kCellWidth = kThumbLeft + kThumbBoxWidth + kCellMargin;   // 137
constexpr int16_t kCellHeight = kThumbTop + kThumbBoxHeight + kCellMargin;  // 121

// What DrawCell draws.
enum CellMode {
  kCellAll = 1,        // frame, caption and the thumbnail if there is one
  kCellThumbnail = 2,  // the thumbnail only, decoding it first if need be
  kCellFrame = 3,      // frame and caption only
};

// The filer-wide values.
struct FilerState {
  char iniPath[MAX_PATH_BYTES] = {};  // the settings file (kova.ini)
  // The MAG decoder plug-in installed beside the filer, used while
  // "DecKovaPath" names none; empty: no such fallback.
  char installedDecoder[MAX_PATH_BYTES] = {};
  int16_t singleClick = 0;            // "SingleClick": hover highlights, one click opens
  int16_t backRead = 0;               // "BackRead": decode the cells out of view too
  // The last full file path the filer composed; the change-directory
  // dialog starts from it.
  char path[MAX_PATH_BYTES] = {};
};

FilerState& TheFilerState();

// Background loading: the range of cells the last paint asked for and how
// far the steps have come.
struct BackgroundLoad {
  int16_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;  // columns and rows of the range
  int span = 0;                              // cells in the range
  int next = 0;                              // the next cell of the range to look at
  int nextAll = 0;                           // the next list position of the off-screen phase
  bool running = false;                      // the 1 ms timer exists
};

constexpr UINT kBackgroundTimer = 0;

class FilerWindow : public KWindow {
 public:
  // startPath: a file or directory path; empty: the "LastView" setting.
  explicit FilerWindow(const char* startPath);
  // Takes the window down (OnDestroy) if it still exists and clears the list.
  ~FilerWindow() override;

  // The keys of the accelerator table (filer_resources.h).
  void OnCommand(WORD id, LONG lParam) override;
  const char* GetClassName() override;
  void OnPaint(HDC hdc, PAINTSTRUCT* ps) override;
  void GetWindowClass(WNDCLASS* wc) override;
  void OnCreate() override;
  BOOL OnDestroy() override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Lists every file of path's directory with path's extension (a new
  // pattern only); with a window, retitles it and lays the grid out again.
  // A folder's path, with or without a trailing "/", lists that folder's
  // files of the type shown last.
  void SetDirectory(const char* path);
  // The title: the pattern shown, and a note while no decoder plug-in can
  // be found.
  void ShowTitle();
  // Fits the grid to a client area of cx x cy and snaps the window to
  // whole cells.
  void Layout(int cx, int cy);
  // WM_VSCROLL: moves the grid by rows; the thumb moves it while dragged.
  void Scroll(int code, int position);
  // WM_MOUSEWHEEL: about an eighth of the rows shown per notch, a row at
  // least; parts of a notch add up.
  void Wheel(int delta);
  // Moves the highlight (the selection in double-click mode) to cell,
  // redrawing the old and the new cell; -1 is none.
  void Highlight(int cell);
  // The cell under a client point (counted from the first visible cell),
  // -1 when no file is there.
  int HitTest(POINT pt) const;
  void DrawCell(int cell, CellMode mode, bool highlighted);
  // One thumbnail: the next visible cell without one, else (with
  // "BackRead") the next file out of view.
  void BackgroundStep();
  // The list position a cell shows.
  int PositionOf(int cell) const { return cell + scrollRow * columns; }
  // The full path of list position p into TheFilerState().path; null when
  // there is no such entry or the path does not fit.
  const char* FullPath(int p);

  int16_t scrollRow = 0;
  int16_t thumbWidth = kThumbBoxWidth;
  int16_t thumbHeight = kThumbBoxHeight;
  int16_t cellWidth = kCellWidth;
  int16_t cellHeight = kCellHeight;
  int16_t columns = 1;
  int16_t rows = 1;
  char pattern[MAX_PATH_BYTES] = {};  // e.g. /Pics/*.mag, in the case given
  int16_t hotCell = -1;   // highlighted (single click) or selected cell; -1 none
  int16_t dragArmed = 0;  // 1 from a press on a cell to its release
  ThumbnailList list;
  BackgroundLoad background;
  int wheelRest = 0;  // wheel rotation not yet scrolled

 private:
  void HandOver(HGLOBAL block);
  void ChangeDirectory();
};
