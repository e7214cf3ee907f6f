// The filer's one window: the files of one directory pattern as a grid of
// 128 x 96 thumbnails with their names, in whole cells, scrolled by rows.
// Thumbnails are decoded by the decoder plug-ins (thumbnail_decoder.h), one
// per background step, as many steps a timer tick as fit in its time budget
// (FilerState), the visible cells first; files open in the viewer or are
// dragged out (file_drag.h). "SingleClick" decides the gestures:
//   single-click mode: hovering highlights a cell, a press opens its file;
//   double-click mode: a press selects, a double click opens, moving with
//                      the button down drags the selected file.
// The menu bar (filer_commands.h) chooses the kind of picture shown, or all
// of them, and changes the directory, also by Ctrl+L; an empty grid says
// why it is empty.
// The grid's state is the window's own: other code reads it through the
// functions below.
#pragma once

#include "archive_start.h"
#include "filer_state.h"
#include "framework.h"
#include "thumbnail_decoder.h"
#include "thumbnail_list.h"

constexpr const char* kFilerClassName = "KovaFile:Class";
constexpr const char* kFilerTitle = "KovaFiler";
// The single-instance hand-over: a global block holding the second start's
// command line in LOWORD(lParam); the receiver frees it.
constexpr UINT kFilerHandOverMessage = WM_USER + 102;
// Runs one background-loading step, as a timer tick does.
constexpr UINT kFilerStepMessage = WM_USER + 121;
// Items the filer appends to its system menu (the menu bar has them too).
constexpr UINT kSysChangeDirectory = 101;
constexpr UINT kSysAbout = 103;

// A cell holds its thumbnail box this far in from its top-left corner,
// below the caption, with a margin to its right and below.
constexpr int16_t kThumbLeft = 4;
constexpr int16_t kThumbTop = 20;
constexpr int16_t kCellMargin = 5;
constexpr int16_t kCellWidth = kThumbLeft + kThumbBoxWidth + kCellMargin;   // 137
constexpr int16_t kCellHeight = kThumbTop + kThumbBoxHeight + kCellMargin;  // 121

class FilerWindow : public KWindow {
 public:
  // startPath: a file or directory path; empty: the "LastView" setting.
  explicit FilerWindow(const char* startPath);
  // Takes the window down (OnDestroy) if it still exists and clears the list.
  ~FilerWindow() override;

  // The keys of the accelerator table (grid_keys.h).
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
  // files of the type shown last. While all pictures are shown (the menu's
  // choice, remembered as the pattern), a picture's path lists all
  // pictures of its folder.
  void SetDirectory(const char* path);
  // Lists the directory shown with the files of one kind of picture
  // (picture_types.h), or all of them; nothing without a directory.
  void ShowType(int type);
  // The two lines an empty grid shows at its top left: why it is empty and
  // what the user can do (second may be empty).
  void EmptyReason(char* first, char* second) const;
  // The full path of list position p into out; null when there is no such
  // entry or the path does not fit.
  const char* FullPath(int p, char (&out)[MAX_PATH_BYTES]) const;
  // Decodes list position p's thumbnail (thumbnail_decoder.h); the title
  // tells when no plug-in can be found, and again when one is. 1 when the
  // entry has a thumbnail now.
  int DecodeThumbnailAt(int p);

  // What the grid shows, to read.
  const char* Pattern() const { return pattern; }  // e.g. /Pics/*.mag, in the case given
  const ThumbnailList& List() const { return list; }
  int Columns() const { return columns; }
  int Rows() const { return rows; }
  int ScrollRow() const { return scrollRow; }
  // The highlighted (single click) or selected cell, counted from the first
  // cell shown; -1 none.
  int HotCell() const { return hotCell; }
  // From a press on a cell to its release (double-click mode).
  bool DragArmed() const { return dragArmed != 0; }
  // The background loading's timer runs.
  bool Loading() const { return background.running; }
  // The list position a cell shows.
  int PositionOf(int cell) const { return cell + scrollRow * columns; }
  // The cell under a client point (counted from the first visible cell),
  // -1 when no file is there.
  int HitTest(POINT pt) const;

 private:
  // What DrawCell draws.
  enum CellMode {
    kCellAll = 1,        // frame, caption and the thumbnail if there is one
    kCellThumbnail = 2,  // the thumbnail only, decoding it first if need be
    kCellFrame = 3,      // frame and caption only
  };

  // The title: the pattern shown, and a note while no decoder plug-in can
  // be found or the list could not be held.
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
  // Selects list position p, scrolling it into view.
  void Select(int p);
  void DrawCell(int cell, CellMode mode, bool highlighted);
  // One thumbnail: the next visible cell without one, else (with
  // "BackRead") the next file out of view.
  void BackgroundStep();
  // Starts the viewer on list position p.
  void Open(int p);
  // WM_MOUSEMOVE: the hover highlight, or the drag of the selected file.
  void MouseMove(LPARAM lParam);
  // WM_LBUTTONDOWN and WM_LBUTTONDBLCLK.
  void Click(UINT message, LPARAM lParam);
  void HandOver(HGLOBAL block);
  void ChangeDirectory();
  // SetDirectory's and ShowType's end: a new pattern p is listed and shown.
  void ShowPattern(const char* p);
  // The kind of picture shown is checked in the menu; without a directory
  // the kinds are grayed.
  void CheckShownType();

  // Background loading: the range of cells the last paint asked for and how
  // far the steps have come.
  struct BackgroundLoad {
    int16_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;  // columns and rows of the range
    int span = 0;                              // cells in the range
    int next = 0;                              // the next cell of the range to look at
    int nextAll = 0;                           // the next list position of the off-screen phase
    bool running = false;                      // the 1 ms timer exists
  };

  int scrollRow = 0;
  int16_t thumbWidth = kThumbBoxWidth;
  int16_t thumbHeight = kThumbBoxHeight;
  int16_t cellWidth = kCellWidth;
  int16_t cellHeight = kCellHeight;
  int16_t columns = 1;
  int16_t rows = 1;
  char pattern[MAX_PATH_BYTES] = {};
  int hotCell = -1;
  int16_t dragArmed = 0;
  ThumbnailList list;
  bool listRefused = false;  // the last scan ran out of memory
  char archiveTrouble[kArchiveTroubleBytes] = "";  // why the archive shown cannot be
  BackgroundLoad background;
  int wheelRest = 0;  // wheel rotation not yet scrolled
  // The last file path the filer composed or was handed; the
  // change-directory dialog starts from it.
  char lastPath[MAX_PATH_BYTES] = {};
};
