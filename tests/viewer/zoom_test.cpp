// The viewer's zoom on the null driver (a 1024 x 768 screen, a frame of
// 8 x 47 with the menu, 14-pixel scroll bars): the window per step, the
// pixels of a zoomed picture, the keys, the wheel and the menu, "fit", the
// zoom kept while stepping, the start setting, dragging the picture, and the
// full-screen display's stepping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "command_ids.h"
#include "image_view.h"
#include "status_line.h"
#include "user/driver.h"
#include "viewer_fixture.h"
#include "zoom.h"

namespace test {
namespace {

constexpr int kFrameW = 8, kFrameH = 47, kBar = 14, kBars = 31 + 19;

// Neighbouring pixels differ, so a block that took a neighbour shows.
int Pattern(int x, int y) { return (x * 3 + y * 5) % 16; }

class ZoomTest : public ViewerTest {
 protected:
  void TearDown() override {
    user::TheNullDriver().SetKeyDown(VK_CONTROL, false);
    ViewerTest::TearDown();
  }
  // Opens a width x height picture (and b.mag beside it when given).
  void OpenPicture(int width, int height) {
    WritePrivateProfileString("Config", "AttrX", "0", TheViewerState().iniPath);
    WritePrivateProfileString("Config", "AttrY", "0", TheViewerState().iniPath);
    WriteMag(File("a.mag"), width, height, Pattern);
    Open(File("a.mag"));
    ASSERT_TRUE(window->HasImage());
  }
  // A key pressed and released, handled as the program's loop does.
  void Press(WORD vk, bool shift = false) {
    user::TheNullDriver().SetKeyDown(VK_SHIFT, shift);
    user::OnKey(window->hwnd, true, vk, 0, false);
    user::OnKey(window->hwnd, false, vk, 0, false);
    HACCEL keys = LoadAccelerators(GetProgramInstance(), kViewerKeysName);
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
      HWND main = window->hwnd;
      if ((msg.hwnd == main || IsChild(main, msg.hwnd)) && TranslateAccelerator(main, keys, &msg))
        continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    user::TheNullDriver().SetKeyDown(VK_SHIFT, false);
  }
  RECT ViewClient() const {
    RECT r;
    GetClientRect(window->view->hwnd, &r);
    return r;
  }
  int Range(int bar) const {
    HWND h = window->view->hwnd;
    int lo = 0, hi = 0;
    GetScrollRange(h, bar, &lo, &hi);
    return (GetWindowLong(h, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) ? hi : 0;
  }
  std::string Status() const {
    char text[512];
    GetWindowText(window->statusLine->hwnd, text, sizeof text);
    return text;
  }
  // The view shows the picture drawn at width x height from its top-left
  // corner, cut to the client, with the scroll bars making up the rest.
  void ExpectDrawnAt(int width, int height) {
    RECT client = ViewClient();
    EXPECT_EQ(window->view->DrawnWidth(), width);
    EXPECT_EQ(window->view->DrawnHeight(), height);
    EXPECT_EQ(std::min<int>(client.right, width) + Range(SB_HORZ), width);
    EXPECT_EQ(std::min<int>(client.bottom, height) + Range(SB_VERT), height);
    RECT frame = WindowRect(window->hwnd);
    EXPECT_LE(frame.right, user::NullDriver::kScreenCx);
    EXPECT_LE(frame.bottom, user::NullDriver::kScreenCy);
  }
  // The colour of picture pixel (x, y).
  COLORREF Picture(int x, int y) const {
    const DibImage& p = window->current;
    const RGBQUAD& c = p.colors[p.bits[y * p.stride + x]];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  // Every view pixel of the drawn picture is the picture pixel under it
  // (the picture centred in a larger view).
  void ExpectCrisp(int zoom) {
    Drain();
    RECT client = ViewClient();
    const int dw = window->view->DrawnWidth(), dh = window->view->DrawnHeight();
    const int x0 = client.right > dw ? (client.right - dw) / 2 : 0;
    const int y0 = client.bottom > dh ? (client.bottom - dh) / 2 : 0;
    HDC dc = GetDC(window->view->hwnd);
    int wrong = 0;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        const int dx = x - x0 + window->view->scrollX, dy = y - y0 + window->view->scrollY;
        if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
        const int sx = dx / zoom, sy = dy / zoom;
        wrong += GetPixel(dc, x, y) != Picture(sx, sy);
      }
    ReleaseDC(window->view->hwnd, dc);
    EXPECT_EQ(wrong, 0) << zoom << "x";
  }
};

TEST_F(ZoomTest, EachStepGivesTheWindowTheZoomedSizeCutToTheScreen) {
  OpenPicture(152, 72);
  ExpectDrawnAt(152, 72);
  EXPECT_EQ(Range(SB_HORZ), 0);
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    Command(static_cast<WORD>(kCmdZoom1 + n - 1));
    ExpectDrawnAt(152 * n, 72 * n);
    RECT client = ViewClient();
    // Up to 6 (1002 / 152) the width fits, up to 9 the height; beyond, the
    // window is cut to the screen, room kept for a vertical bar.
    EXPECT_EQ(client.bottom, 72 * n);
    EXPECT_EQ(client.right, n <= 6 ? std::max(152 * n, int{kMinImageWidth}) : 1024 - kFrameW - kBar);
    EXPECT_EQ(Range(SB_HORZ) > 0, n > 6);
  }
  // A picture too large for 8 times the 16-bit scroll range goes no further.
  Close();
  OpenPicture(5000, 10);
  Command(kCmdZoom8);
  ExpectDrawnAt(30000, 60);
  EXPECT_EQ(window->view->zoom, 6);
}

TEST_F(ZoomTest, ZoomedPixelsAreExactBlocks) {
  OpenPicture(160, 100);
  for (int zoom : {1, 2, 3, 5, 8}) {
    Command(static_cast<WORD>(kCmdZoom1 + zoom - 1));
    ExpectCrisp(zoom);
  }
  // Scrolled to an odd position, the blocks are cut, not shifted.
  SendMessage(window->view->hwnd, WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(13, 0));
  SendMessage(window->view->hwnd, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(7, 0));
  ASSERT_EQ(window->view->scrollX, 13);
  ExpectCrisp(8);
}

TEST_F(ZoomTest, KeysAndTheMenuStepTheZoomAndTheStatusLineSaysIt) {
  OpenPicture(64, 40);
  const std::string plain = Status();
  EXPECT_EQ(plain.find("倍"), std::string::npos);
  struct Step {
    WORD vk;
    bool shift;
    int16_t zoom;
  } steps[] = {{0xBB, true, 2}, {VK_ADD, false, 3}, {0xBB, false, 4}, {0xBD, false, 3},
               {VK_SUBTRACT, false, 2}, {'0', false, 1}, {0xBD, false, 1}, {VK_NUMPAD0, false, 1}};
  for (const Step& s : steps) {
    Press(s.vk, s.shift);
    EXPECT_EQ(window->view->zoom, s.zoom) << s.vk;
    ExpectDrawnAt(64 * s.zoom, 40 * s.zoom);
    if (s.zoom == 1)
      EXPECT_EQ(Status(), plain);
    else
      EXPECT_EQ(Status(), plain + "  " + std::to_string(s.zoom) + "倍");
  }
  for (int i = 0; i < 12; ++i) Press(VK_ADD);
  EXPECT_EQ(window->view->zoom, 8);

  // The View menu checks the zoom shown, one item at a time.
  HMENU menu = GetMenu(window->hwnd);
  Command(kCmdZoom1 + 2);
  SendMessage(window->hwnd, WM_INITMENU, menu, 0);
  for (UINT id = kCmdZoom1; id <= kCmdZoom8; ++id)
    EXPECT_EQ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == kCmdZoom1 + 2) << id;
  EXPECT_FALSE(GetMenuState(menu, kCmdZoomFit, MF_BYCOMMAND) & MF_CHECKED);
  Command(kCmdZoomFit);
  SendMessage(window->hwnd, WM_INITMENU, menu, 0);
  EXPECT_TRUE(GetMenuState(menu, kCmdZoomFit, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, kCmdZoom1 + 2, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(ZoomTest, CtrlWithTheWheelZoomsAndTheWheelAloneScrolls) {
  OpenPicture(200, 150);
  HWND view = window->view->hwnd;
  user::TheNullDriver().SetKeyDown(VK_CONTROL, true);
  struct Turn {
    int delta;
    int16_t zoom;
  } turns[] = {{WHEEL_DELTA, 2}, {60, 2}, {60, 3}, {2 * WHEEL_DELTA, 5}, {-3 * WHEEL_DELTA, 2}};
  for (const Turn& t : turns) {
    SendMessage(view, WM_MOUSEWHEEL, static_cast<WPARAM>(t.delta), 0);
    Drain();
    EXPECT_EQ(window->view->zoom, t.zoom) << t.delta;
  }
  EXPECT_EQ(window->view->scrollY, 0);
  user::TheNullDriver().SetKeyDown(VK_CONTROL, false);
  Command(kCmdZoom1 + 4);
  ASSERT_GT(Range(SB_VERT), 0);
  SendMessage(view, WM_MOUSEWHEEL, static_cast<WPARAM>(-WHEEL_DELTA), 0);
  Drain();
  EXPECT_EQ(window->view->zoom, 5);
  EXPECT_GT(window->view->scrollY, 0);
}

TEST_F(ZoomTest, FitShowsTheWholePictureAsLargeAsTheScreenHolds) {
  struct Case {
    int width, height;
    int drawnW, drawnH;
    const char* status;
  } cases[] = {
      // (1024 - 8 - 14) / 104 = 9 across, (768 - 47 - 14 - 50) / 80 = 8 down.
      {104, 80, 832, 640, "  8倍"},
      // Larger than the screen: shrunk whole, its proportions kept.
      {2000, 650, 1002, 325, "  50%"},
      {304, 1314, 152, 657, "  50%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    OpenPicture(c.width, c.height);
    Command(kCmdZoomFit);
    ExpectDrawnAt(c.drawnW, c.drawnH);
    EXPECT_EQ(Range(SB_HORZ), 0);
    EXPECT_EQ(Range(SB_VERT), 0);
    const std::string status = Status();
    EXPECT_EQ(status.substr(status.size() - std::string(c.status).size()), c.status);
    if (c.width == 2000) {
      // Shrunk pixels are the nearest picture pixels as well.
      Drain();
      HDC dc = GetDC(window->view->hwnd);
      EXPECT_EQ(GetPixel(dc, 1, 1), Picture(1, 2));
      EXPECT_EQ(GetPixel(dc, 999, 324), Picture(1994, 648));
      ReleaseDC(window->view->hwnd, dc);
      // In from a shrunk fit is 1x; out from a whole fit one factor less.
      Command(kCmdZoomIn);
      EXPECT_EQ(window->view->zoom, 1);
    } else if (c.width == 104) {
      Command(kCmdZoomOut);
      EXPECT_EQ(window->view->zoom, 7);
    }
    Close();
  }
}

// A window the user resizes with "fit" chosen: the picture follows it, by
// whole factors while they fit, else shrunk whole.
TEST_F(ZoomTest, WithFitThePictureFollowsTheWindowsSize) {
  OpenPicture(104, 80);
  Command(kCmdZoomFit);
  struct Size {
    int clientW, viewH;  // the view's size the window is given
    int drawnW, drawnH;
  } sizes[] = {{450, 250, 312, 240}, {250, 400, 208, 160}, {80, 400, 80, 61}, {1000, 60, 78, 60}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.clientW);
    MoveWindow(window->hwnd, 0, 0, s.clientW + kFrameW, s.viewH + kFrameH + kBars, TRUE);
    EXPECT_EQ(ViewClient().right, s.clientW);
    EXPECT_EQ(ViewClient().bottom, s.viewH);
    EXPECT_EQ(window->view->DrawnWidth(), s.drawnW);
    EXPECT_EQ(window->view->DrawnHeight(), s.drawnH);
    EXPECT_EQ(Range(SB_HORZ) + Range(SB_VERT), 0);
  }
  // A whole factor keeps its size in a resized window, which scrolls.
  Command(kCmdZoom1 + 3);
  MoveWindow(window->hwnd, 0, 0, 300, 300, TRUE);
  EXPECT_EQ(window->view->DrawnWidth(), 416);
  EXPECT_GT(Range(SB_HORZ), 0);
}

TEST_F(ZoomTest, AMaximisedWindowKeepsTheScreenForEveryPicture) {
  WriteMag(File("b.mag"), 48, 32, Pattern);
  OpenPicture(64, 40);
  ShowWindow(window->hwnd, SW_MAXIMIZE);
  Drain();
  ASSERT_TRUE(IsZoomed(window->hwnd));
  const RECT maximised = WindowRect(window->hwnd);
  Command(kCmdZoom1 + 2);
  Command(kCmdNext);
  EXPECT_EQ(window->currentIndex, 1);
  RECT frame = WindowRect(window->hwnd);
  EXPECT_EQ(frame.right - frame.left, maximised.right - maximised.left);
  EXPECT_EQ(frame.bottom - frame.top, maximised.bottom - maximised.top);
  EXPECT_EQ(window->view->DrawnWidth(), 144);
}

TEST_F(ZoomTest, TheZoomStaysWhileSteppingThroughThePictures) {
  WriteMag(File("b.mag"), 48, 32, Pattern);
  WriteMag(File("c.mag"), 72, 24, Pattern);
  OpenPicture(64, 40);
  Command(kCmdZoom1 + 2);
  struct Step {
    WORD command;
    int width, height;
  } steps[] = {{kCmdNext, 48, 32}, {kCmdNext, 72, 24}, {kCmdPrevious, 48, 32}, {kCmdFirst, 64, 40}};
  for (const Step& s : steps) {
    Command(s.command);
    EXPECT_EQ(window->current.width, s.width);
    ExpectDrawnAt(3 * s.width, 3 * s.height);
    EXPECT_EQ(ViewClient().right, std::max(3 * s.width, int{kMinImageWidth}));
    EXPECT_EQ(Status().substr(Status().size() - 5), "  3倍");
    ExpectCrisp(3);
  }
}

TEST_F(ZoomTest, TheStartSettingTakesTheLargestWholeZoomTheScreenHolds) {
  struct Case {
    const char* setting;  // null: absent
    int16_t zoom;
  } cases[] = {{nullptr, 1}, {"0", 1}, {"1", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "absent");
    WritePrivateProfileString("Config", "StartZoom", c.setting, TheViewerState().iniPath);
    WriteMag(File("b.mag"), 104, 104, Pattern);
    WritePrivateProfileString("Config", "AttrX", "300", TheViewerState().iniPath);
    WritePrivateProfileString("Config", "AttrY", "200", TheViewerState().iniPath);
    WriteMag(File("a.mag"), 200, 150, Pattern);
    Open(File("a.mag"));
    // (1024 - 8 - 14) / 200 = 5, (768 - 47 - 14 - 50) / 150 = 4: the window
    // moves to hold it.
    EXPECT_EQ(window->view->zoom, c.zoom);
    ExpectDrawnAt(200 * c.zoom, 150 * c.zoom);
    EXPECT_EQ(Range(SB_HORZ) + Range(SB_VERT), 0);
    // Chosen once: the next picture keeps it.
    Command(kCmdNext);
    EXPECT_EQ(window->view->zoom, c.zoom);
    Close();
  }
}

// A step keeps the picture point in the middle of the view where it is.
TEST_F(ZoomTest, ZoomingKeepsThePointInTheMiddleOfTheView) {
  OpenPicture(600, 400);
  Command(kCmdZoom1 + 2);
  RECT client = ViewClient();
  // Picture pixel (400, 250) in the middle of the view; no step below needs
  // more than the scroll ranges hold.
  window->view->ScrollTo(3 * 400 - client.right / 2, 3 * 250 - client.bottom / 2);
  for (WORD command : {WORD(kCmdZoomIn), WORD(kCmdZoomIn), WORD(kCmdZoomOut)}) {
    const int zoom = window->view->zoom + (command == kCmdZoomIn ? 1 : -1);
    Command(command);
    ASSERT_EQ(window->view->zoom, zoom);
    client = ViewClient();
    EXPECT_NEAR(window->view->scrollX, zoom * 400 - client.right / 2, 1) << zoom;
    EXPECT_NEAR(window->view->scrollY, zoom * 250 - client.bottom / 2, 1) << zoom;
  }
  ExpectCrisp(4);
}

// The picture follows the pointer while the left button holds it; the
// press still reaches the main window, the right click still minimises and
// a double click still opens.
TEST_F(ZoomTest, DraggingThePictureScrollsIt) {
  OpenPicture(200, 150);
  Command(kCmdZoom1 + 5);
  HWND view = window->view->hwnd;
  const int16_t maxX = static_cast<int16_t>(Range(SB_HORZ));
  const int16_t maxY = static_cast<int16_t>(Range(SB_VERT));
  ASSERT_GT(maxX, 100);
  ASSERT_GT(maxY, 100);
  window->view->ScrollTo(0, 0);
  user::OnMouse(view, user::MouseAction::kLeftDown, 300, 300, MK_LBUTTON);
  Drain();
  struct Move {
    int x, y;
    int16_t scrollX, scrollY;
  } moves[] = {{260, 290, 40, 10}, {250, 310, 50, 0}, {400, 300, 0, 10}, {-100, -2000, maxX, maxY}};
  for (const Move& m : moves) {
    user::OnMouse(view, user::MouseAction::kMove, m.x, m.y, MK_LBUTTON);
    Drain();
    EXPECT_EQ(window->view->scrollX, m.scrollX) << m.x;
    EXPECT_EQ(window->view->scrollY, m.scrollY) << m.y;
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), m.scrollX);
  }
  ExpectCrisp(6);
  user::OnMouse(view, user::MouseAction::kLeftUp, -100, -2000, 0);
  Drain();
  EXPECT_EQ(GetCapture(), HWND(0));
  user::OnMouse(view, user::MouseAction::kMove, 0, 0, 0);
  Drain();
  EXPECT_EQ(window->view->scrollX, maxX);

  // A double click: no scroll, and the open command goes to the main window.
  const int16_t x = window->view->scrollX, y = window->view->scrollY;
  for (user::MouseAction a : {user::MouseAction::kLeftDown, user::MouseAction::kLeftUp,
                              user::MouseAction::kLeftDouble, user::MouseAction::kLeftUp})
    user::OnMouse(view, a, 50, 50, 0);
  bool opened = false;
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.hwnd == window->hwnd && msg.message == WM_COMMAND && msg.wParam == kCmdOpen) {
      opened = true;
      continue;
    }
    DispatchMessage(&msg);
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(window->view->scrollX, x);
  EXPECT_EQ(window->view->scrollY, y);
  user::OnMouse(view, user::MouseAction::kRightDown, 50, 50, MK_RBUTTON);
  Drain();
  EXPECT_TRUE(IsIconic(window->hwnd));
}

// In the full-screen display the stepping keys and the wheel show the next
// and previous pictures, each laid out for itself; F11 leaves as Escape does.
TEST_F(ZoomTest, TheFullScreenDisplayStepsThroughThePictures) {
  WriteMag(File("b.mag"), 64, 20, Pattern);
  WriteMag(File("c.mag"), 32, 32, Pattern);
  OpenPicture(64, 40);
  for (WORD command : {kCmdFullScreen, kCmdFullScreenEnlarge}) {
    SCOPED_TRACE(command);
    Command(kCmdFirst);
    Command(command);
    HWND full = FindWindow("KovaFull", nullptr);
    ASSERT_NE(full, 0);
    struct Step {
      bool key;
      int what;  // a key, or a wheel turn
      int index;
    } steps[] = {{true, VK_RIGHT, 1}, {true, VK_SPACE, 2}, {true, VK_NEXT, 2}, {false, 120, 1},
                 {true, VK_BACK, 0},  {false, -240, 2},    {true, VK_LEFT, 1}, {true, VK_PRIOR, 0}};
    for (const Step& s : steps) {
      if (s.key) {
        user::OnKey(full, true, s.what, 0, false);
        user::OnKey(full, false, s.what, 0, false);
      } else {
        SendMessage(full, WM_MOUSEWHEEL, static_cast<WPARAM>(s.what), 0);
      }
      Drain();
      EXPECT_EQ(window->currentIndex, s.index) << s.what;
      // The picture is laid out anew: a fitted 64 x 20 fills the width
      // (320 rows in the middle), the square one the height (768 columns).
      HDC dc = GetDC(full);
      const COLORREF black = RGB(0, 0, 0);
      const int w = user::NullDriver::kScreenCx, h = user::NullDriver::kScreenCy;
      if (s.index == 1 && command == kCmdFullScreen) {
        EXPECT_NE(GetPixel(dc, w / 2, h / 2), black);
        EXPECT_EQ(GetPixel(dc, w / 2, 100), black);  // 64 x 40 would reach here
      }
      if (s.index == 2 && command == kCmdFullScreen) {
        EXPECT_NE(GetPixel(dc, w / 2, 2), black);
        EXPECT_EQ(GetPixel(dc, 10, h / 2), black);
      }
      ReleaseDC(full, dc);
    }
    EXPECT_TRUE(IsWindow(full));
    user::OnKey(full, true, VK_F11, 0, false);
    Drain();
    EXPECT_FALSE(IsWindow(full));
  }
}

}  // namespace
}  // namespace test
