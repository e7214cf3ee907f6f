// The headless desktop: the stand-in for every section of user/desktop.h,
// which runs wherever no host is installed (tests, the headless tools).
//
//   windows       NullDriver: native windows as records, a fixed 1024 x 768
//                 screen with fixed frame metrics, a clock that advances only
//                 through Wait timeouts and AdvanceClock, so timers are exact
//                 and nothing sleeps
//   clipboard     MemoryClipboard: the image kept in memory
//   drag          LocalDrag: the drag ends at once where the pointer is, over
//                 this program's own windows
//   dialogs       NullDialogHost: controls stay records (the core's own
//                 controls take mouse and key messages), every message box is
//                 recorded and answered with its default button, file and
//                 colour dialogs are cancelled
//   help          RecordingHelp: the requests are recorded
//   instanceLink  none: nothing is announced, FindWindow finds no other program
//   text          none: text draws nothing and measures 0 x 0
//
// Tests read the records and feed input through the entry points of
// user/driver.h.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "user/driver.h"

namespace user {

class NullDriver : public UserDriver {
 public:
  static constexpr int kScreenCx = 1024;
  static constexpr int kScreenCy = 768;
  static constexpr FrameMetrics kMetrics = {
      .frameX = 4, .frameY = 4, .borderX = 1, .borderY = 1, .caption = 20,
      .menuBar = 19, .vscrollWidth = 14, .hscrollHeight = 14, .doubleClickMs = 500,
      .dlgFrameX = 4, .dlgFrameY = 4};

  // What the core last told about one native window.
  struct NativeWindow {
    NativeWindowShape shape = {};
    DWORD style = 0, exStyle = 0;
    WindowGeometry geometry = {};
    ShowState show = ShowState::kHidden;
    std::string title;
    HMENU menuBar = 0;
    ScrollBarState bars[2] = {};
    bool hasIcon = false;
    int presents = 0;
    RECT lastPresent = {};
  };

  void ScreenSize(int* cx, int* cy) override;
  FrameMetrics Metrics() override { return kMetrics; }
  DWORD TickCount() override { return clock_; }
  bool CreateNativeWindow(HWND hwnd, const NativeWindowShape& shape) override;
  void DestroyNativeWindow(HWND hwnd) override { windows_.erase(hwnd); }
  void SetNativeStyle(HWND hwnd, DWORD style, DWORD exStyle) override;
  void SetGeometry(HWND hwnd, const WindowGeometry& geometry) override;
  void Show(HWND hwnd, ShowState state) override;
  void Activate(HWND) override {}
  void SetTitle(HWND hwnd, const char* text) override;
  void SetIcon(HWND hwnd, const PictureView& icon) override;
  void Present(HWND hwnd, const RECT& rect) override;
  void SetMenuBar(HWND hwnd, HMENU menu) override;
  UINT RunPopupMenu(HWND owner, HMENU menu, POINT screen) override;
  void OpenMenuBar(HWND hwnd) override { menuBarOpened_ = hwnd; }
  void SetScrollBar(HWND hwnd, int bar, const ScrollBarState& state) override;
  void SetCursorShape(const PictureView& cursor) override { cursor_ = cursor; }
  POINT CursorPos() override { return cursorPos_; }
  void SetCursorPos(POINT screen) override { cursorPos_ = screen; }
  bool KeyDown(int vk) override;
  void SetCapture(HWND hwnd) override { capture_ = hwnd; }
  void Poll() override {}
  bool Wait(int timeoutMs) override;
  void WakeUp() override {}

  // ---- For tests ----
  // The record of a native window, null when there is none.
  const NativeWindow* Native(HWND hwnd) const;
  void AdvanceClock(DWORD ms) { clock_ += ms; }
  void SetKeyDown(int vk, bool down);
  // The id the next RunPopupMenu returns (0: dismissed), and what it ran.
  void SetPopupChoice(UINT id) { popupChoice_ = id; }
  HMENU LastPopup() const { return lastPopup_; }
  // The window whose menu bar OpenMenuBar opened last.
  HWND MenuBarOpened() const { return menuBarOpened_; }
  HWND Capture() const { return capture_; }
  const PictureView& Cursor() const { return cursor_; }

 private:
  std::map<HWND, NativeWindow> windows_;
  DWORD clock_ = 0;
  POINT cursorPos_ = {};
  PictureView cursor_ = {};
  HWND capture_ = 0;
  UINT popupChoice_ = 0;
  HMENU lastPopup_ = 0;
  HWND menuBarOpened_ = 0;
  std::map<int, bool> keys_;
};

NullDriver& TheNullDriver();

class MemoryClipboard final : public ClipboardHost {
 public:
  bool SetImage(const std::vector<uint8_t>& bmpFile) override;
  void Clear() override;
  bool GetImage(std::vector<uint8_t>& bmpFile) override;
  bool HasImage() override { return has_; }

 private:
  std::vector<uint8_t> image_;
  bool has_ = false;
};
MemoryClipboard& TheMemoryClipboard();

class LocalDrag final : public DragHost {
 public:
  bool DragFile(HWND source, const std::string& hostPath, const PictureView& refused,
                const PictureView& accepted) override;
};
LocalDrag& TheLocalDrag();

class NullDialogHost : public DialogHost {
 public:
  struct Box {
    HWND owner;
    std::string text, caption;
    UINT style;
  };
  void CreateControl(HWND, ControlKind, DWORD, const char*, HFONT) override {}
  void SetControlText(HWND, const char*) override {}
  void SetControlCheck(HWND, bool) override {}
  void FocusControl(HWND) override {}
  int MessageBox(HWND owner, const char* text, const char* caption, UINT style) override;
  bool ChooseFile(const FileRequest& request, std::string* path) override;
  bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool fullOpen) override;

  std::vector<Box> boxes;
};
NullDialogHost& TheNullDialogHost();

// What the recording help was last asked.
struct HelpRequest {
  int shows = 0;
  int closes = 0;
  char hostPath[MAX_PATH_BYTES] = {};
  char anchor[16] = {};
};
class RecordingHelp final : public HelpHost {
 public:
  bool Show(const char* hostPath, const char* anchor) override;
  void Close() override { ++last_.closes; }
  const HelpRequest& Last() const { return last_; }

 private:
  HelpRequest last_;
};
RecordingHelp& TheRecordingHelp();
const HelpRequest& LastHelpRequest();

}  // namespace user
