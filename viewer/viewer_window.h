// The viewer's main window: toolbar, image view and status line stacked
// from top to bottom, sized to the shown picture. It carries the menu, runs
// menu and toolbar commands through the command table, answers the palette
// messages, takes dropped files and the hand-over of a second start, and
// keeps the record every viewer operation shares.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "command_ids.h"
#include "framework.h"
#include "image_list.h"
#include "image_loader.h"
#include "mag_encoder.h"
#include "mag_header.h"
#include "viewer_state.h"

class ImageView;
class Toolbar;
class StatusLine;

// The single-instance hand-over: a second start's command line in a
// global block in LOWORD(lParam), or a request for the next entry.
constexpr UINT kHandOverMessage = WM_USER + 101;
enum HandOverRequest : WPARAM {
  kHandOverPath = 0,  // show the path in the block, which the receiver frees
  kHandOverNext = 1,  // show the list entry after the current one
};

// The most hand-overs and dropped names that wait for a modal dialog to
// end; past it the oldest go, so the picture shown in the end is still the
// last one that came.
constexpr size_t kMaxWaitingOpens = 4096;

constexpr const char* kViewerClassName = "Kova:Class";
constexpr const char* kViewerTitle = "Kova Version 1.30";

// Buffers of the shown file's texts: a MAG identification text (its layout
// in mag_header.h) or a Pi author, and a MAG comment or Pi memo, each with
// its NUL.
constexpr int kIdTextBytes = kMagIdBytes + 1;
constexpr int kCommentBytes = kMagCommentMax + 1;
constexpr int16_t kMinImageWidth = 232;  // the narrowest image area
constexpr int16_t kEmptyImageHeight = 120;
constexpr int kToolbarHeight = 31;
constexpr int kStatusLineHeight = 19;

class ViewerWindow : public KWindow {
 public:
  // startFile: the file to show first; empty: the "LastView" setting.
  explicit ViewerWindow(const char* startFile);
  ~ViewerWindow() override;

  void OnCommand(WORD id, LONG lParam) override;
  const char* GetClassName() override;
  void OnPaint(HDC hdc, PAINTSTRUCT* ps) override;
  void GetWindowClass(WNDCLASS* wc) override;
  void OnCreate() override;
  BOOL OnDestroy() override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // How a file that cannot be shown says so: not at all, in a message box,
  // or in the status line (a sequence, which goes on).
  enum class Report { kNone, kBox, kStatusLine };
  // Shows the file at p, scanning its directory when the directory or the
  // extension changed (or, with "AllTypes", the directory's pictures when
  // the directory changed), or once more when the file is not in the list; the
  // path is kept as the disk spells it. A file that cannot be shown leaves
  // the shown picture; when it is there but does not decode, the list is its
  // folder's, at its position. 1 when it is shown.
  int OpenPath(const char* p, Report report = Report::kBox);
  // Shows list entry i (nothing for a position outside the list). An entry
  // that cannot be decoded leaves the shown picture, but the list position
  // is i. 1 when it is shown.
  int ShowEntry(int i, Report report = Report::kBox);
  // The path of list entry i.
  void EntryPath(int i, char* out) const;
  // After every change of the shown picture: colour count, palette, layout,
  // status line, document indicator and title.
  void AfterLoad();
  // 1 when the file has a companion document (.doc, .hed, .txt) and the
  // check is on.
  int DocumentCheck(const char* p);
  // A message box with the viewer's caption.
  void Message(const char* text);
  // After the image view's zoom changed: the window takes the new drawn
  // size, the picture starts at its top-left corner, the status line says
  // the zoom.
  void Rezoom();

  int HasImage() const { return current.bitmap != 0; }
  // slot k's picture and the list entry it holds.
  DibImage& Slot(int k) { return images.slot[k].image; }
  int32_t& SlotIndex(int k) { return images.slot[k].listIndex; }
  // What the shown picture's file said about itself (zero for a picture
  // that came from no MAG or Pi file); saving writes it back.
  PictureFacts& ShownFacts() { return images.slot[1].facts; }
  // The picture as the window shows it: the current picture, or its copy
  // stretched to square pixels when its file says they are not and the
  // correction is on. Saving and copying take the current picture.
  const DibImage& Shown() const { return aspectShown.bitmap ? aspectShown : current; }
  // Turns the correction off or on, keeps the setting and shows the picture
  // anew.
  void ToggleAspectCorrection();

  ImageView* view = nullptr;
  Toolbar* toolbar = nullptr;
  StatusLine* statusLine = nullptr;
  HDC wingDC = 0;
  // The shown file's path is images.path; the loader takes the directory
  // and the extension of every list entry from it.
  char (&path)[MAX_PATH_BYTES];
  char idText[kIdTextBytes] = {};
  char comment[kCommentBytes] = {};
  WORD sequenceActive = 0;  // nonzero while a sequence runs: a click, key or command stops it
  int32_t currentIndex = -1;
  DibImage current{};
  ImageLoader images;  // wingDC, path, the list's names and the three slots
  ImageList list;

 private:
  // The window to the picture's drawn size, then Arrange (window_layout.cpp).
  DibImage aspectShown{};  // the stretched copy, owned here; empty when none
  void Layout();
  // The children to the window's client area.
  void Arrange();
  void InitMenu(HMENU menu);
  LRESULT RealizeViewerPalette();
  void HandOver(WPARAM wParam, LPARAM lParam);
  void OpenDroppedFiles(HDROP drop);
  void OpenInTurn(const std::vector<std::string>& paths);
  void Defer(std::vector<std::string> paths);
  void ApplyDeferred();
  void EmptySlots(bool keepShown = false);
  // The steps of OpenPath and ShowEntry.
  int Decode(const char* file, DibImage* image, PictureFacts* facts, Report report);
  void Place(int i, const DibImage& image, const PictureFacts& facts);
  void ReportFailure(const char* file, const char* reason, Report report);
  void ShowLaterReports();
  void SaveSettings();
  // The steps of AfterLoad.
  int ReadFileTexts();
  void MakePalette();
  // Makes the stretched copy anew (or drops it) for the current picture and
  // the setting, and lays the window out for the picture shown.
  void ShowAspect();
  void FitLayoutTo(int32_t pictureWidth, int32_t pictureHeight);
  void ShowStatus(int32_t pictureWidth, int32_t pictureHeight, int colors);
  void ShowCurrentStatus();
  void ShowTitle();

  int16_t layoutWidth = 0;  // the picture size the window is laid out for
  int16_t layoutHeight = 0;
  char listPattern[MAX_PATH_BYTES] = {};  // directory and extension (or all pictures) of the list
  int16_t useMenu = 1;
  bool startFromLastView = false;  // no start file was given
  // Hand-overs and drops that arrived while a modal dialog was open, shown
  // once it has ended, so that the dialog acts on the picture it was opened
  // for. An empty path stands for a hand-over's request for the next entry.
  std::deque<std::string> deferred;
  // Nonzero while a hand-over is answered: its sender waits, so a message
  // box waits instead (in laterReports) until the answer has gone.
  int answeringHandOver = 0;
  std::vector<std::string> laterReports;
};
