// Top-level windows under openbox: the frame lies where the program put
// it, the client below the title bar; a saved position reopens exactly;
// the frames the layer counts are the ones the window manager draws.
#include <chrono>

#include "qt_test_support.h"
#include "wm_support.h"

namespace {

using qttest::HostWindow;
using qttest::Pump;

constexpr auto kFrameWait = std::chrono::seconds(5);

class WindowManagerTest : public qttest::QtWindowTest {
 protected:
  void SetUp() override {
    if (!wmtest::SkipReason().empty()) GTEST_SKIP() << wmtest::SkipReason();
    QtWindowTest::SetUp();
  }

  // Opens a window and waits (bounded) until the window manager has framed
  // it and everything it caused has been handled.
  HWND OpenFramed(DWORD style, int x, int y) {
    HWND hwnd = Open(qttest::kMenuClass, style, x, y, 320, 240);
    bool framed = false;
    auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (!framed && std::chrono::steady_clock::now() < deadline) {
      Pump();
      x11_.Frame(*Host(hwnd), &framed);
    }
    EXPECT_TRUE(framed) << "openbox did not frame the window";
    Pump();
    return hwnd;
  }

  static RECT WindowRect(HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return r;
  }

  // The frame on the screen is the window's rectangle, the client's origin
  // is where the layer says, and the caption is on the screen.
  void ExpectPlacedAsCounted(HWND hwnd) {
    bool framed = false;
    wmtest::ScreenRect frame = x11_.Frame(*Host(hwnd), &framed);
    RECT r = WindowRect(hwnd);
    EXPECT_EQ(frame.x, r.left);
    EXPECT_EQ(frame.y, r.top);
    EXPECT_EQ(frame.width, r.right - r.left);
    EXPECT_EQ(frame.height, r.bottom - r.top);
    POINT client = {0, 0};
    ClientToScreen(hwnd, &client);
    wmtest::ScreenRect inside = x11_.Inside(*Host(hwnd));
    EXPECT_EQ(inside.x, client.x);
    EXPECT_EQ(inside.y + GetSystemMetrics(SM_CYMENU), client.y);
    EXPECT_GT(inside.y, frame.y) << "the title bar lies above the client";
  }

  wmtest::XServer x11_;
};

TEST_F(WindowManagerTest, AWindowAtTheOriginHasItsFrameThere) {
  for (DWORD style : {static_cast<DWORD>(WS_OVERLAPPEDWINDOW),
                      static_cast<DWORD>(WS_CAPTION | WS_SYSMENU)}) {
    SCOPED_TRACE(style);
    HWND hwnd = OpenFramed(style, 0, 0);
    RECT r = WindowRect(hwnd);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    ExpectPlacedAsCounted(hwnd);
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowManagerTest, ASavedPositionReopensAtTheSamePlace) {
  POINT saved = {130, 90};
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    HWND hwnd = OpenFramed(WS_OVERLAPPEDWINDOW, saved.x, saved.y);
    RECT r = WindowRect(hwnd);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 90);
    ExpectPlacedAsCounted(hwnd);
    saved = {r.left, r.top};
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowManagerTest, TheLayerCountsTheFramesTheWindowManagerDraws) {
  // Sizing frames carry openbox's resize handle, fixed ones do not: their
  // bottoms differ, and each kind is counted as drawn.
  EXPECT_GT(GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYDLGFRAME));
  EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
  HWND hwnd = OpenFramed(WS_CAPTION | WS_SYSMENU, 200, 150);
  HostWindow* host = Host(hwnd);
  EXPECT_EQ(host->minimumSize(), host->maximumSize());
  ExpectPlacedAsCounted(hwnd);
}

}  // namespace
