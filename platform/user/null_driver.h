// The null driver: the host of headless runs. Native windows are records in
// memory, the screen is a fixed 1024 x 768 with fixed frame metrics, and the
// clock advances only through Wait timeouts and AdvanceClock, so timers are
// exact and nothing sleeps. Tests read its records and feed input through
// the core's entry points in driver.h.
#pragma once

#include <functional>
#include <map>
#include <string>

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
  void Activate(HWND hwnd) override { activated_ = hwnd; }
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
  HWND Activated() const { return activated_; }
  const PictureView& Cursor() const { return cursor_; }
  // Called by a Wait without limit, which otherwise reports that nothing can
  // arrive; it returns true when it gave the queue something.
  void SetIdleHandler(std::function<bool()> idle) { idle_ = std::move(idle); }

 private:
  std::map<HWND, NativeWindow> windows_;
  DWORD clock_ = 0;
  POINT cursorPos_ = {};
  PictureView cursor_ = {};
  HWND capture_ = 0;
  HWND activated_ = 0;
  UINT popupChoice_ = 0;
  HMENU lastPopup_ = 0;
  HWND menuBarOpened_ = 0;
  std::map<int, bool> keys_;
  std::function<bool()> idle_;
};

}  // namespace user
