// The headless desktop: every section's stand-in (headless_desktop.h).
#include "user/headless_desktop.h"

#include <cstdio>

#include "user/user_core.h"

namespace user {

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
  // Clears a record left under the same handle, so a reused hwnd starts hidden, untitled and with
  // no presents counted.
  w = {};
  w.shape = shape;
  // Kept apart from shape: SetNativeStyle changes these two, while shape still shows the values at
  // creation.
  w.style = shape.style;
  w.exStyle = shape.exStyle;
  return true;
}

void NullDriver::SetNativeStyle(HWND hwnd, DWORD style, DWORD exStyle) {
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
  // A std::string cannot be assigned from null, so a null title is kept as an empty one.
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

UINT NullDriver::RunPopupMenu(HWND, HMENU menu, POINT) {
  lastPopup_ = menu;
  UINT id = popupChoice_;
  // A choice serves one popup: after SetPopupChoice(7) the first run returns 7 and the next
  // returns 0, dismissed.
  popupChoice_ = 0;
  return id;
}

void NullDriver::SetScrollBar(HWND hwnd, int bar, const ScrollBarState& state) {
  // bar indexes the two-element bars array, so other values must stop here.
  if (bar != SB_HORZ && bar != SB_VERT) return;
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.bars[bar] = state;
}

bool NullDriver::KeyDown(int vk) {
  // Uses find, not [], so asking adds no entry; a key never set counts as up.
  auto it = keys_.find(vk);
  return it != keys_.end() && it->second;
}

void NullDriver::SetKeyDown(int vk, bool down) { keys_[vk] = down; }

// Nothing arrives headless: a wait without limit would never end.
bool NullDriver::Wait(int timeoutMs) {
  if (timeoutMs < 0) return false;
  // The whole timeout passes at once: Wait(250) at 1000 leaves the clock at 1250.
  clock_ += static_cast<DWORD>(timeoutMs);
  return true;
}

const NullDriver::NativeWindow* NullDriver::Native(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

// ---- Clipboard ----

MemoryClipboard& TheMemoryClipboard() {
  static MemoryClipboard memory;
  return memory;
}

bool MemoryClipboard::SetImage(const std::vector<uint8_t>& bmpFile) {
  image_ = bmpFile;
  has_ = true;
  return true;
}

void MemoryClipboard::Clear() {
  image_.clear();
  has_ = false;
}

bool MemoryClipboard::GetImage(std::vector<uint8_t>& bmpFile) {
  // With no image held, the caller's vector is left as it was.
  if (has_) bmpFile = image_;
  return has_;
}

// ---- Drag ----

LocalDrag& TheLocalDrag() {
  static LocalDrag local;
  return local;
}

// The file drops on this program's window under the pointer, if that takes files.
bool LocalDrag::DragFile(HWND, const std::string& hostPath, const PictureView&,
                         const PictureView&) {
  POINT pt = Driver().CursorPos();
  HWND under = WindowFromPoint(pt);
  if (under == 0) return false;
  // OnFilesDropped expects client coordinates of the window it is given.
  ScreenToClient(under, &pt);
  return OnFilesDropped(under, pt, {hostPath});
}

// ---- Dialogs ----

NullDialogHost& TheNullDialogHost() {
  static NullDialogHost host;
  return host;
}

int NullDialogHost::MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  boxes.push_back({owner, text ? text : "", caption ? caption : "", style});
  if ((style & kMessageBoxButtonsMask) != MB_YESNO) return IDOK;
  // MB_YESNO alone gives IDYES; with MB_DEFBUTTON2 it gives IDNO.
  return (style & MB_DEFBUTTON2) ? IDNO : IDYES;
}

bool NullDialogHost::ChooseFile(const FileRequest&, std::string*) { return false; }

bool NullDialogHost::ChooseColor(HWND, COLORREF*, COLORREF*, bool) { return false; }

// ---- Help ----

RecordingHelp& TheRecordingHelp() {
  static RecordingHelp recording;
  return recording;
}

const HelpRequest& LastHelpRequest() { return TheRecordingHelp().Last(); }

bool RecordingHelp::Show(const char* hostPath, const char* anchor) {
  ++last_.shows;
  std::snprintf(last_.hostPath, sizeof last_.hostPath, "%s", hostPath);
  // Cut to 15 characters and a NUL; WinHelp's longest context number, 4294967295, has 10 digits
  // and fits.
  std::snprintf(last_.anchor, sizeof last_.anchor, "%s", anchor);
  return true;
}

}  // namespace user
