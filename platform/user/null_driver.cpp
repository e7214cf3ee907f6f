// The null driver: native windows as records, a fixed screen, a manual clock.
#include "user/null_driver.h"

namespace user {

// Built on first use and shared by all callers, so state set through this reference is what
// Driver() works on while nothing else is installed.
NullDriver& TheNullDriver() {
  static NullDriver driver;
  return driver;
}

void NullDriver::ScreenSize(int* cx, int* cy) {
  *cx = kScreenCx;
  *cy = kScreenCy;
}

bool NullDriver::CreateNativeWindow(HWND hwnd, const NativeWindowShape& shape) {
  NativeWindow& w = windows_[hwnd];
  // A handle may already have a record; resetting it keeps an old title or present count out of
  // the new window.
  w = {};
  w.shape = shape;
  w.style = shape.style;
  w.exStyle = shape.exStyle;
  return true;
}

void NullDriver::SetNativeStyle(HWND hwnd, DWORD style, DWORD exStyle) {
  // The setters use find, not operator[], so a call for an unknown or destroyed window is ignored
  // instead of creating a record that Native would report.
  if (auto it = windows_.find(hwnd); it != windows_.end()) {
    it->second.style = style;
    it->second.exStyle = exStyle;
  }
}

void NullDriver::SetGeometry(HWND hwnd, const WindowGeometry& geometry) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.geometry = geometry;
}

void NullDriver::Show(HWND hwnd, ShowState state) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.show = state;
}

void NullDriver::SetTitle(HWND hwnd, const char* text) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.title = text ? text : "";
}

void NullDriver::SetIcon(HWND hwnd, const PictureView&) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.hasIcon = true;
}

void NullDriver::Present(HWND hwnd, const RECT& rect) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) {
    ++it->second.presents;
    it->second.lastPresent = rect;
  }
}

void NullDriver::SetMenuBar(HWND hwnd, HMENU menu) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.menuBar = menu;
}

// A choice serves one menu only: after SetPopupChoice(5) the next call returns 5 and the one after
// it 0, meaning dismissed.
UINT NullDriver::RunPopupMenu(HWND, HMENU menu, POINT) {
  lastPopup_ = menu;
  UINT id = popupChoice_;
  popupChoice_ = 0;
  return id;
}

void NullDriver::SetScrollBar(HWND hwnd, int bar, const ScrollBarState& state) {
  // The record has just two bars, indexed by this value, so any other bar must be turned away.
  if (bar != SB_HORZ && bar != SB_VERT) return;
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.bars[bar] = state;
}

bool NullDriver::KeyDown(int vk) {
  auto it = keys_.find(vk);
  return it != keys_.end() && it->second;
}

void NullDriver::SetKeyDown(int vk, bool down) { keys_[vk] = down; }

bool NullDriver::Wait(int timeoutMs) {
  // A negative timeout means no timer is running, so only the idle handler can supply work, and
  // its answer decides whether GetMessage goes on.
  if (timeoutMs < 0) return idle_ && idle_();
  // Jumps straight to the due time: with a timer 250 ms away, Wait(250) adds 250 and TakeTimer
  // then finds it due.
  clock_ += static_cast<DWORD>(timeoutMs);
  if (idle_) idle_();
  return true;
}

// The pointer refers into the map and is valid until that window's record is erased; adding other
// windows does not move it.
const NullDriver::NativeWindow* NullDriver::Native(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace user
