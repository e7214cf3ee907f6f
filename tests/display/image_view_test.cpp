/*
 * Drives the scrolling picture view inside the parent window through messages and checks its
 * scroll position, its bars, the pixels it paints and the messages it passes to the parent. The
 * fixture puts a 300 x 200 picture behind a much smaller view, so both directions can scroll.
 * Steps within a test build on the position left by the one before.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "image_view.h"

namespace test {
namespace {

class ImageViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    wingDC = WinGCreateDC();
    // Each index gets its own colour, so a pixel read back identifies the index that was drawn.
    for (int i = 0; i < 256; ++i) image.colors[i] = {BYTE(i), BYTE(i), BYTE(255 - i), 0};
    ASSERT_NE(CreateDibImage(wingDC, &image, 300, 200, 0), 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) image.bits[y * image.stride + x] = BYTE(x + y);
    view = new ImageView(&parent, 0, wingDC, &image);
    view->Create(SW_SHOW);
    MoveWindow(view->hwnd, 0, 0, 100, 80, TRUE);
    // The ranges are what a 100 x 80 window leaves hidden: 300 - 100 = 200 and 200 - 80 = 120.
    view->SetScrollBars(1, 200, 120);
    Drain();
  }
  void TearDown() override {
    // The fixture owns this view and deletes it before the picture, the context and the parent it
    // was built on.
    delete view;
    ReleaseDibImage(&image);
    DeleteDC(wingDC);
    DisplayTest::TearDown();
  }
  // The colour the picture has at image pixel (x, y).
  COLORREF Picture(int x, int y) const {
    const RGBQUAD& c = image.colors[image.bits[y * image.stride + x]];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  // The code fills wParam and the thumb position the low word of lParam, as in 16-bit Windows.
  void Scroll(UINT message, WORD code, int thumb = 0) {
    SendMessage(view->hwnd, message, code, MAKELPARAM(thumb, 0));
    Drain();
  }

  HDC wingDC = 0;
  DibImage image{};
  ImageView* view = nullptr;
};

TEST_F(ImageViewTest, ScrollsByTwoAndSixPixelsAndFollowsTheThumb) {
  struct Step {
    UINT message;
    WORD code;
    int thumb;
    int16_t x, y;
  };
  // A line moves 2 and a page 6, so two steps right reach 8. Tracking to 900 stops at the range of
  // 200, the final thumb position is ignored, and moving up from 0 stays at 0.
  const Step steps[] = {
      {WM_HSCROLL, SB_LINEDOWN, 0, 2, 0},     {WM_HSCROLL, SB_PAGEDOWN, 0, 8, 0},
      {WM_VSCROLL, SB_PAGEDOWN, 0, 8, 6},     {WM_VSCROLL, SB_LINEUP, 0, 8, 4},
      {WM_HSCROLL, SB_THUMBTRACK, 150, 150, 4}, {WM_HSCROLL, SB_THUMBPOSITION, 10, 150, 4},
      {WM_HSCROLL, SB_PAGEDOWN, 0, 156, 4},   {WM_HSCROLL, SB_THUMBTRACK, 900, 200, 4},
      {WM_VSCROLL, SB_PAGEUP, 0, 200, 0},     {WM_VSCROLL, SB_LINEUP, 0, 200, 0},
  };
  for (const Step& s : steps) {
    Scroll(s.message, s.code, s.thumb);
    EXPECT_EQ(view->scrollX, s.x) << s.code << " " << s.thumb;
    EXPECT_EQ(view->scrollY, s.y) << s.code << " " << s.thumb;
    EXPECT_EQ(GetScrollPos(view->hwnd, SB_HORZ), s.x);
  }
  // The client area shows the picture from the scroll position on.
  EXPECT_EQ(PixelOf(view->hwnd, 0, 0), Picture(200, 0));
  EXPECT_EQ(PixelOf(view->hwnd, 50, 30), Picture(250, 30));
}

// A notch of the wheel moves an eighth of the view, far more than a line
// step; the vertical bar first, the horizontal one when it is alone.
TEST_F(ImageViewTest, TheWheelScrollsAnEighthOfTheViewPerNotch) {
  RECT client;
  // The step is worked out from the measured client area, because the scroll bars take room from
  // the window.
  GetClientRect(view->hwnd, &client);
  const int16_t down = static_cast<int16_t>(client.bottom / 8);
  const int16_t across = static_cast<int16_t>(client.right / 8);
  ASSERT_GT(down, 2);
  struct Turn {
    int delta;
    int16_t x, y;
  };
  // The turns add up: if down is 8, the positions are 8, 24, 16, then 12 after half a notch, and
  // 40 notches either way stop at 0 and 120.
  for (const Turn& t : {Turn{-WHEEL_DELTA, 0, down}, Turn{-2 * WHEEL_DELTA, 0, int16_t(3 * down)},
                        Turn{WHEEL_DELTA, 0, int16_t(2 * down)}, Turn{60, 0, int16_t(2 * down - down / 2)},
                        Turn{40 * WHEEL_DELTA, 0, 0}, Turn{-40 * WHEEL_DELTA, 0, 120}}) {
    // The signed delta is the whole wParam here, not just its high word.
    SendMessage(view->hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(t.delta), 0);
    EXPECT_EQ(view->scrollX, t.x) << t.delta;
    EXPECT_EQ(view->scrollY, t.y) << t.delta;
    EXPECT_EQ(GetScrollPos(view->hwnd, SB_VERT), t.y);
  }
  view->SetScrollBars(0, 0, 0);
  view->SetScrollBars(1, 200, 0);
  // Measured again because the vertical bar is gone and the view may be wider, which makes the
  // step at least as large as before.
  GetClientRect(view->hwnd, &client);
  SendMessage(view->hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(-WHEEL_DELTA), 0);
  EXPECT_EQ(view->scrollX, client.right / 8);
  EXPECT_GE(client.right / 8, across);
  EXPECT_EQ(view->scrollY, 0);
}

TEST_F(ImageViewTest, ScrollBarsFollowTheRangesAndPositionsStayInside) {
  Scroll(WM_HSCROLL, SB_THUMBTRACK, 180);
  view->SetScrollBars(1, 50, 0);  // a smaller range pulls the position in
  EXPECT_EQ(view->scrollX, 50);
  EXPECT_TRUE(GetWindowLong(view->hwnd, GWL_STYLE) & WS_HSCROLL);
  EXPECT_FALSE(GetWindowLong(view->hwnd, GWL_STYLE) & WS_VSCROLL);
  // A first argument of 0 puts the position back to 0, whatever it was.
  view->SetScrollBars(0, 0, 0);
  EXPECT_EQ(view->scrollX, 0);
  // Enabled bars with empty ranges stay hidden.
  view->SetScrollBars(1, 0, 0);
  EXPECT_FALSE(GetWindowLong(view->hwnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(ImageViewTest, ClicksAndDropsGoToTheMainWindowAndADoubleClickOpens) {
  SendMessage(view->hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 6));
  std::vector<PostedCommand> posted = TakeCommands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, kCommandOpen);
  EXPECT_EQ(posted[0].lParam, MAKELPARAM(5, 6));
  MSG msg;
  SendMessage(view->hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
  // Fetched straight from the queue, since Drain would dispatch this message and keep only
  // commands.
  ASSERT_TRUE(PeekMessage(&msg, parent.hwnd, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ(msg.lParam, MAKELPARAM(7, 8));
}

TEST_F(ImageViewTest, AnEmptyViewIsGreyAndAnUncoveredPartIsRepaintedInPlace) {
  DibImage none{};
  // The view keeps a pointer to this local, so it is set back to the fixture's picture before the
  // test ends.
  view->image = &none;
  InvalidateRect(view->hwnd, nullptr, FALSE);
  UpdateWindow(view->hwnd);
  EXPECT_EQ(PixelOf(view->hwnd, 50, 40), GetSysColor(COLOR_BTNSHADOW));

  // A picture narrower than the view, with only part of it invalidated.
  view->image = &image;
  view->SetScrollBars(0, 0, 0);
  // In a width of 340 the picture is centred with (340 - 300) / 2 = 20 grey columns on each side,
  // so it covers columns 20 to 319.
  MoveWindow(view->hwnd, 0, 0, 340, 80, TRUE);
  view->SetScrollBars(1, 0, 0);
  UpdateWindow(view->hwnd);
  RECT part = {100, 10, 140, 30};
  InvalidateRect(view->hwnd, &part, FALSE);
  UpdateWindow(view->hwnd);
  EXPECT_EQ(PixelOf(view->hwnd, 19, 15), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(view->hwnd, 20, 15), Picture(0, 15));
  // This point lies inside the repainted part and must still show picture column 120 - 20 = 100,
  // so the partial paint may not move the origin.
  EXPECT_EQ(PixelOf(view->hwnd, 120, 20), Picture(100, 20));
  EXPECT_EQ(PixelOf(view->hwnd, 320, 15), GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace
}  // namespace test
