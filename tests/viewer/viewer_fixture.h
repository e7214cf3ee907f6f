// A headless viewer for the tests: the main window made as the program makes
// it (on the null driver), its settings in a scratch kova.ini, and picture
// files written with the system's own encoders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brisa.h"
#include "dib_exchange.h"
#include "dib_image.h"
#include "file_answer_host.h"
#include "mag_encoder.h"
#include "resources.h"
#include "test_support.h"
#include "user/headless_desktop.h"
#include "viewer_resources.h"
#include "viewer_window.h"

namespace test {

// Steps run inside the modal dialog that a command under test opens, one per
// timer tick, so that what a step caused (clicks, keys) has been handled
// before the next. Each step gets the dialog: the active window, or the
// parent of the focused control. A dialog the steps leave open is ended with
// -3 a little later, so that a failing test does not hang.
using DialogSteps = std::vector<std::function<void(HWND)>>;
inline DialogSteps& PendingSteps() {
  static DialogSteps steps;
  return steps;
}
constexpr UINT kStepTimer = 41;
constexpr UINT kStepMs = 10;
constexpr int kRescueTicks = 300;
inline int& IdleTicks() {
  static int idle = 0;
  return idle;
}
inline HWND& StepDialog() {
  static HWND dialog = 0;
  return dialog;
}
inline void RunDialogStep(HWND hwnd, UINT, UINT, DWORD) {
  int& idle = IdleTicks();
  HWND& dialog = StepDialog();
  if (!dialog) {
    dialog = GetActiveWindow();
    if (!dialog || dialog == hwnd) dialog = GetParent(GetFocus());
  }
  DialogSteps& steps = PendingSteps();
  if (steps.empty()) {
    if (++idle < kRescueTicks) return;
    KillTimer(hwnd, kStepTimer);
    if (IsWindow(dialog) && dialog != hwnd) EndDialog(dialog, -3);
    return;
  }
  idle = 0;
  std::function<void(HWND)> step = std::move(steps.front());
  steps.erase(steps.begin());
  step(dialog);
}

// Runs command (which opens the dialog) with steps from timerOwner's timer.
inline void RunWithDialog(HWND timerOwner, const std::function<void()>& command,
                          DialogSteps steps) {
  PendingSteps() = std::move(steps);
  IdleTicks() = 0;
  StepDialog() = 0;
  SetTimer(timerOwner, kStepTimer, kStepMs, RunDialogStep);
  command();
  KillTimer(timerOwner, kStepTimer);
  PendingSteps().clear();
}

// The null driver with another screen size and frame metrics.
class MetricsDriver : public user::NullDriver {
 public:
  MetricsDriver(int cx, int cy, const user::FrameMetrics& m) : cx_(cx), cy_(cy), metrics_(m) {}
  void ScreenSize(int* cx, int* cy) override {
    *cx = cx_;
    *cy = cy_;
  }
  user::FrameMetrics Metrics() override { return metrics_; }

 private:
  int cx_, cy_;
  user::FrameMetrics metrics_;
};

// A width x height 16-colour MAG file; pixel (x, y) has colour value(x, y).
// A 16-colour picture in memory; pixel (x, y) has colour value(x, y).
template <typename Value>
DibImage MakePicture(HDC dc, int width, int height, Value value) {
  DibImage image{};
  for (int i = 0; i < 16; ++i)
    image.colors[i] = {BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 8), 0};
  EXPECT_NE(CreateDibImage(dc, &image, width, height, 0), 0);
  for (int y = 0; y < height && image.bits; ++y)
    for (int x = 0; x < width; ++x) image.bits[y * image.stride + x] = BYTE(value(x, y) & 15);
  image.header.biClrImportant = 16;
  return image;
}

template <typename Value>
void WriteMag(const std::string& path, int width, int height, Value value,
              const char* idText = kKovaMagIdText, const char* comment = "") {
  HDC dc = WinGCreateDC();
  DibImage image = MakePicture(dc, width, height, value);
  EXPECT_EQ(SaveMag(path.c_str(), dc, &image, idText, comment), 1) << path;
  ReleaseDibImage(&image);
  DeleteDC(dc);
}

// The same as an 8-bit BMP file (any width).
template <typename Value>
void WriteBmp(const std::string& path, int width, int height, Value value) {
  HDC dc = WinGCreateDC();
  DibImage image = MakePicture(dc, width, height, value);
  HGLOBAL dib = BuildClipboardDib(&image, 0, 0, width - 1, height - 1);
  Bytes packed = BlockBytes(dib);
  GlobalFree(dib);
  Bytes file = {'B', 'M'};
  PutLE32(file, uint32_t(14 + packed.size()));
  PutLE32(file, 0);
  PutLE32(file, 14 + 40 + 256 * 4);
  file.insert(file.end(), packed.begin(), packed.end());
  WriteBytes(path, file);
  ReleaseDibImage(&image);
  DeleteDC(dc);
}

inline void WriteMag(const std::string& path, int width, int height) {
  WriteMag(path, width, height, [](int x, int y) { return (x / 8 + y / 8) % 16; });
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterResources(ViewerResources());
    ViewerState& state = TheViewerState();
    state = ViewerState{};
    lstrcpy(state.iniPath, (dir + "/kova.ini").c_str());
  }
  void TearDown() override {
    Close();
    TheViewerState() = ViewerState{};
  }
  // Makes and shows the main window as the program does, on startFile.
  ViewerWindow& Open(const std::string& startFile = "") {
    window = new ViewerWindow(startFile.c_str());
    window->Create(SW_SHOWNORMAL);
    Drain();
    return *window;
  }
  void Close() {
    if (!window) return;
    window->Destroy();
    delete window;
    window = nullptr;
    Drain();
    // The next window registers the class anew, with its own menu setting.
    UnregisterClass(kViewerClassName, 0);
  }
  // Dispatches every queued message.
  static void Drain() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void Command(WORD id) { SendMessage(window->hwnd, WM_COMMAND, id, 0); }
  std::string File(const std::string& name) const { return dir + "/" + name; }
  std::string Ini(const char* key) const {
    char value[MAX_PATH_BYTES];
    GetPrivateProfileString("Config", key, "?", value, sizeof value, TheViewerState().iniPath);
    return value;
  }
  static RECT WindowRect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }
  // A child's rectangle in its parent's client coordinates.
  static RECT ChildRect(HWND child) {
    RECT r = WindowRect(child);
    POINT origin = {0, 0};
    ClientToScreen(GetParent(child), &origin);
    return {int16_t(r.left - origin.x), int16_t(r.top - origin.y), int16_t(r.right - origin.x),
            int16_t(r.bottom - origin.y)};
  }
  std::string Title() const {
    char text[MAX_PATH_BYTES + 16];
    GetWindowText(window->hwnd, text, sizeof text);
    return text;
  }

  std::string dir = ScratchDir("viewer");
  ViewerWindow* window = nullptr;
};

}  // namespace test
