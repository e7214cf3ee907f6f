// Top-level windows under openbox: the frame lies where the program put
// it, the client below the title bar; a saved position reopens exactly;
// the frames the layer counts are the ones the window manager draws; a
// window whose program keeps its size ends at that size after the user
// dragged its frame.

#include <chrono>
#include <string>
#include <vector>

#include "qt_test_support.h"
#include "wm_server.h"
#include "wm_support.h"

namespace {

using qttest::HostWindow;
using qttest::Pump;
using wmtest::Xdotool;

constexpr auto kFrameWait = std::chrono::seconds(5);
constexpr int kKeptCx = 320, kKeptCy = 240;

// A window whose program answers every size with its own, as the viewer
// and the filer do from WM_SIZE.
int g_sizeAnswers = 0;
LRESULT KeepSizeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && wParam == SIZE_RESTORED) {
    RECT r;
    GetWindowRect(hwnd, &r);
    if (r.right - r.left != kKeptCx || r.bottom - r.top != kKeptCy) {
      ++g_sizeAnswers;
      MoveWindow(hwnd, r.left, r.top, kKeptCx, kKeptCy, TRUE);
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
constexpr const char* kKeepSizeClass = "WmTest:KeepSize";

class WindowManagerTest : public qttest::QtWindowTest {
 protected:
  void SetUp() override {
    if (!wmtest::SkipReason().empty()) GTEST_SKIP() << wmtest::SkipReason();
    QtWindowTest::SetUp();
  }

  // Opens a window and waits (bounded) until the window manager has framed
  // it and everything it caused has been handled.
  HWND OpenFramed(DWORD style, int x, int y, const char* className = qttest::kMenuClass) {
    HWND hwnd = Open(className, style, x, y, kKeptCx, kKeptCy);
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
    EXPECT_EQ(inside.y + (GetMenu(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0), client.y);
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

TEST_F(WindowManagerTest, AWindowKeepsTheSizeItsProgramAnswersADragWith) {
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "needs xdotool";
  WNDCLASS wc = {};
  wc.lpfnWndProc = KeepSizeProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kKeepSizeClass;
  RegisterClass(&wc);
  HWND hwnd = OpenFramed(WS_OVERLAPPEDWINDOW, 100, 100, kKeepSizeClass);
  bool framed = false;
  wmtest::ScreenRect frame = x11_.Frame(*Host(hwnd), &framed);
  // The user drags the frame's bottom-right corner; the program answers
  // while the window manager still holds the drag.
  int cornerX = frame.x + frame.width - 2, cornerY = frame.y + frame.height - 2;
  g_sizeAnswers = 0;
  // (openbox takes a press only after the pointer rested on the frame, and
  // resizes from the second move of a drag on.)
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(cornerX), std::to_string(cornerY), "sleep",
                       "0.1", "mousedown", "1", "sleep", "0.1", "mousemove",
                       std::to_string(cornerX + 50), std::to_string(cornerY + 30), "sleep", "0.1",
                       "mousemove", std::to_string(cornerX + 150), std::to_string(cornerY + 100),
                       "sleep", "0.1"}));
  auto deadline = std::chrono::steady_clock::now() + kFrameWait;
  while (g_sizeAnswers == 0 && std::chrono::steady_clock::now() < deadline) Pump();
  ASSERT_GT(g_sizeAnswers, 0) << "the drag did not resize the window";
  // The release ends the drag at the size the user dragged to.
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  // Once the drag ends the window has the program's size again, on the
  // screen as in the layer.
  wmtest::ScreenRect inside;
  RECT client = {};
  deadline = std::chrono::steady_clock::now() + kFrameWait;
  do {
    Pump();
    inside = x11_.Inside(*Host(hwnd));
    GetClientRect(hwnd, &client);
  } while ((inside.width != client.right || inside.height != client.bottom) &&
           std::chrono::steady_clock::now() < deadline);
  RECT r = WindowRect(hwnd);
  EXPECT_EQ(r.right - r.left, kKeptCx);
  EXPECT_EQ(r.bottom - r.top, kKeptCy);
  EXPECT_EQ(inside.width, client.right);
  EXPECT_EQ(inside.height, client.bottom);
  ExpectPlacedAsCounted(hwnd);
}

}  // namespace
