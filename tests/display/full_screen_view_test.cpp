/*
 * Opens full-screen picture windows on the headless desktop and checks the layout they choose, the
 * pixels they draw, how they scroll and when their objects are freed. MakeImage fills the
 * fixture's one picture, Open hands its address to a new window, and the tests then read the
 * view's fields and the window's surface. Replacing the picture therefore also changes what an
 * open window paints next. The viewer's settings are shared by the process, so tests set them
 * before Open and the fixture puts them back. A view dies with its window, so its pointer is
 * useless after the closing click.
 */
#include "full_screen_view.h"

#include <functional>
#include <set>

#include "desktop_section.h"
#include "display_fixture.h"
#include "user/driver.h"
#include "user/headless_desktop.h"
#include "viewer_state.h"

using test::DisplayTest;
using test::PixelOf;

namespace {

// Global because a view is deleted by its own window, out of the test's hands; SetUp sets it back
// to 0 for each test.
int released = 0;

// Counts the objects that were deleted.
class WatchedView : public FullScreenView {
 public:
  using FullScreenView::FullScreenView;
  ~WatchedView() override { ++released; }
};

// Red is 8, 24, 40 and so on up to 248, so the 16 colours all differ and none is black, the colour
// expected around a picture. Blue wraps at 256: index 15 gives 555, stored as 43.
COLORREF Colour(int index) {
  return RGB(BYTE(index * 16 + 8), BYTE(255 - index * 16), BYTE(index * 37));
}

class FullScreenTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    wingDC = WinGCreateDC();
    // A copy, taken before the test changes any setting.
    saved = TheViewerState();
    released = 0;
  }
  void TearDown() override {
    // The window has to go before the picture and the DC that it was given.
    DisplayTest::TearDown();  // takes any open full-screen window down with the parent
    ReleaseDibImage(&image);
    DeleteDC(wingDC);
    ViewerState& s = TheViewerState();
    // These three are the settings that the tests here change; a test that changes another must
    // have it restored here as well.
    s.skipSpace = saved.skipSpace;
    s.replenish = saved.replenish;
    s.palette = saved.palette;
  }

  // A width x height picture of the given colour count, pixels from value.
  void MakeImage(int width, int height, int colorCount, std::function<BYTE(int, int)> value) {
    ReleaseDibImage(&image);
    image = {};
    // The 16 colours repeat through all 256 entries, so any byte value has a defined colour.
    for (int i = 0; i < 256; ++i) {
      COLORREF c = Colour(i % 16);
      image.colors[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    ASSERT_TRUE(CreateDibImage(wingDC, &image, width, height, 1));
    // The pixels take a byte each whatever the count; this field alone makes a picture one of 16
    // or of 256 colours.
    image.header.biClrImportant = colorCount;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.bits[y * image.stride + x] = value(x, y);
  }

  // Opens a full-screen window on the picture. The object lives as long as
  // its window does.
  WatchedView* Open(bool fill) {
    // Never deleted by the tests: closing the window, or failing to make it, does that.
    auto* view = new WatchedView(&parent, 0, wingDC, &image, fill);
    view->Create(SW_SHOW);
    Drain();
    return view;
  }

  HDC wingDC = 0;
  DibImage image = {};
  ViewerState saved;
};

struct LayoutCase {
  const char* name;
  int width, height, colors, replenish;
  bool fill;
  FullScreenMode mode;
  // In the smooth and fit modes these are screen pixels: 300 x 500 scales by 768 / 500 to 460
  // wide, and (1024 - 460) / 2 puts it at 282. In fill mode they count picture pixels, the part
  // shown at a time, and the position is the scroll offset.
  int16_t posX, posY, drawWidth, drawHeight;
  DWORD bars;  // WS_HSCROLL / WS_VSCROLL the window gets
  // The picture's length less the part shown, as in 640 - 271 = 369; 0 for the cases without a
  // bar.
  int scrollMax;
};

// On the 1024 x 768 screen of the headless driver.
TEST_F(FullScreenTest, ChoosesTheModeAndGeometryOnCreation) {
  // Smoothing needs 16 colours, Replenish on, and an enlargement of less than twice: 640 to 1024
  // qualifies, 320 to 1024 does not.
  const LayoutCase cases[] = {
      {"16 colours smoothed", 640, 400, 16, 1, false, kDrawSmooth, 0, 64, 1024, 640, 0, 0},
      {"without Replenish stretched", 640, 400, 16, 0, false, kDrawFit, 0, 64, 1024, 640, 0, 0},
      {"three times smaller stretched", 320, 200, 16, 1, false, kDrawFit, 0, 64, 1024, 640, 0, 0},
      {"256 colours never smoothed", 640, 400, 256, 1, false, kDrawFit, 0, 64, 1024, 640, 0, 0},
      {"screen-sized drawn 1:1", 1024, 768, 16, 1, false, kDrawFit, 0, 0, 1024, 768, 0, 0},
      {"tall picture smoothed", 300, 500, 16, 1, false, kDrawSmooth, 282, 0, 460, 768, 0, 0},
      {"fill of the screen's proportions fits", 512, 384, 256, 1, true, kDrawFit, 0, 0, 1024, 768,
       0, 0},
      {"fill of a wide picture", 640, 200, 16, 1, true, kDrawFill, 0, 0, 271, 200, WS_HSCROLL, 369},
      {"fill of a tall picture", 200, 640, 16, 1, true, kDrawFill, 0, 0, 200, 152, WS_VSCROLL, 488},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TheViewerState().replenish = c.replenish;
    // Values run from 1 to 15. Index 0 is left out, as blank margins of it could be cut and change
    // the geometry.
    MakeImage(c.width, c.height, c.colors, [](int x, int y) { return BYTE(1 + (x + y) % 15); });
    WatchedView* view = Open(c.fill);
    ASSERT_TRUE(IsWindow(view->hwnd));
    EXPECT_EQ(view->drawMode, c.mode);
    EXPECT_EQ(view->posX, c.posX);
    EXPECT_EQ(view->posY, c.posY);
    EXPECT_EQ(view->drawWidth, c.drawWidth);
    EXPECT_EQ(view->drawHeight, c.drawHeight);
    DWORD style = GetWindowLong(view->hwnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), c.bars);
    if (c.bars) {
      int lo = -1, hi = -1;
      GetScrollRange(view->hwnd, c.bars == WS_HSCROLL ? SB_HORZ : SB_VERT, &lo, &hi);
      EXPECT_EQ(lo, 0);
      EXPECT_EQ(hi, c.scrollMax);
    }
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(GetWindowLong(view->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The click closes the window and frees the view, so each case starts with no other
    // full-screen window open.
    SendMessage(view->hwnd, WM_LBUTTONDOWN, 0, 0);
    Drain();
  }
}

// Distinct colours on sampled rows of the drawn rectangle; every pixel
// around it must be black.
std::set<COLORREF> DrawnColours(HWND hwnd, int x, int y, int cx, int cy) {
  std::set<COLORREF> seen;
  for (int row = y; row < y + cy; row += 7)
    for (int col = x; col < x + cx; ++col) seen.insert(PixelOf(hwnd, col, row));
  return seen;
}

TEST_F(FullScreenTest, SmoothEnlargementInterpolatesWhereStretchingRepeats) {
  // Neighbouring steps differ in index, so smoothing has different colours to average. Between
  // indexes 1 and 2 the red becomes (24 + 40) / 2 = 32, which no palette entry has.
  MakeImage(640, 400, 16, [](int x, int y) { return BYTE(1 + (x / 3 + y / 2) % 15); });
  std::set<COLORREF> palette;
  for (int i = 1; i < 16; ++i) palette.insert(Colour(i));
  for (int replenish : {1, 0}) {
    SCOPED_TRACE(replenish ? "smoothed" : "stretched");
    TheViewerState().replenish = replenish;
    WatchedView* view = Open(false);
    HWND hwnd = view->hwnd;
    // The picture is 640 rows high and centred in 768, so it covers rows 64 to 703; rows 63 and
    // 704 are the nearest black ones.
    EXPECT_EQ(PixelOf(hwnd, 0, 63), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(hwnd, 1023, 704), RGB(0, 0, 0));
    // Source pixels keep their place at the corners.
    EXPECT_EQ(PixelOf(hwnd, 0, 64), Colour(1));
    // The last source pixel has index 1 + (213 + 199) % 15 = 8.
    EXPECT_EQ(PixelOf(hwnd, 1023, 703), Colour(1 + (639 / 3 + 399 / 2) % 15));
    std::set<COLORREF> seen = DrawnColours(hwnd, 0, 64, 1024, 640);
    size_t foreign = 0;
    for (COLORREF c : seen) foreign += palette.count(c) == 0;
    if (replenish)
      EXPECT_GT(foreign, 0u);
    else
      EXPECT_EQ(foreign, 0u);
    SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);
    Drain();
  }
}

// Index 0 is not black here, so the margins show against the black around
// the picture.
TEST_F(FullScreenTest, SkipSpaceCutsTheBlankMargins) {
  auto content = [](int x, int y) { return BYTE(x >= 10 && x < 60 && y >= 5 && y < 35 ? 3 : 0); };
  MakeImage(100, 50, 256, content);
  struct Case {
    int skip;
    // The right and bottom members hold a width and a height, not edges: columns 10 to 59 are 50
    // wide, rows 5 to 34 are 30 high. Scaled to 1024 across, 30 rows become 614, and (768 - 614) /
    // 2 = 77 is the top.
    RECT box;
    int16_t posY, drawHeight;
  } cases[] = {{1, {10, 5, 50, 30}, 77, 614}, {0, {0, 0, 100, 50}, 128, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip);
    TheViewerState().skipSpace = c.skip;
    WatchedView* view = Open(false);
    EXPECT_EQ(view->box.left, c.box.left);
    EXPECT_EQ(view->box.top, c.box.top);
    EXPECT_EQ(view->box.right, c.box.right);
    EXPECT_EQ(view->box.bottom, c.box.bottom);
    EXPECT_EQ(view->posY, c.posY);
    EXPECT_EQ(view->drawHeight, c.drawHeight);
    EXPECT_EQ(PixelOf(view->hwnd, 0, c.posY - 1), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(view->hwnd, 0, c.posY), c.skip ? Colour(3) : Colour(0));
    SendMessage(view->hwnd, WM_RBUTTONDOWN, 0, 0);
    Drain();
  }
}

TEST_F(FullScreenTest, ClosingReleasesTheObject) {
  MakeImage(64, 40, 16, [](int x, int) { return BYTE(x % 16); });
  const std::function<void(HWND)> closers[] = {
      [](HWND h) { user::OnMouse(h, user::MouseAction::kLeftDown, 5, 5, MK_LBUTTON); },
      [](HWND h) { user::OnMouse(h, user::MouseAction::kRightDown, 900, 700, MK_RBUTTON); },
      [](HWND h) { SendMessage(h, WM_CANCELMODE, 0, 0); },
      [this](HWND) { parent.Destroy(); },
  };
  int expected = 0;
  for (const auto& close : closers) {
    if (!IsWindow(parent.hwnd)) parent.Create(SW_SHOW);
    // Only the handle is kept, since the object is gone once the window closes.
    HWND hwnd = Open(false)->hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(released, expected);
    close(hwnd);
    Drain();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(released, ++expected);
  }
}

TEST_F(FullScreenTest, AWindowThatCannotBeMadeReleasesItsObject) {
  MakeImage(64, 40, 16, [](int, int) { return BYTE(1); });
  KWindow gone(nullptr, "gone");
  gone.Create(SW_SHOW);
  gone.Destroy();  // its handle now names no window: no owned window can be made
  // The failed Create deletes the object, so view must not be used after it.
  auto* view = new WatchedView(&gone, 0, wingDC, &image, 0);
  view->Create(SW_SHOW);
  EXPECT_EQ(released, 1);
}

// Every paint draws what the main window holds now: a new colour table
// reaches the stretched picture through the logical palette, and a smaller
// picture than the one the geometry was made for is stretched, never read
// past.
TEST_F(FullScreenTest, PaintsWhatTheMainWindowHoldsNow) {
  TheViewerState().replenish = 0;
  MakeImage(640, 400, 16, [](int, int) { return BYTE(1); });
  WatchedView* view = Open(false);
  HWND hwnd = view->hwnd;
  // The entry is in blue, green, red order, hence the RGB(30, 20, 10) expected below.
  image.colors[1] = {10, 20, 30, 0};
  HPALETTE palette = CreatePalette(ToggleLogPalette(&image, 1));
  ToggleLogPalette(&image, 0);
  TheViewerState().palette = palette;
  InvalidateRect(hwnd, nullptr, FALSE);
  Drain();
  EXPECT_EQ(PixelOf(hwnd, 512, 384), RGB(30, 20, 10));
  // Cleared before the palette is deleted, so that the viewer's state does not name a dead handle.
  TheViewerState().palette = 0;
  DeleteObject(palette);
  SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);

  TheViewerState().replenish = 1;
  MakeImage(640, 400, 16, [](int, int) { return BYTE(1); });
  view = Open(false);
  hwnd = view->hwnd;
  ASSERT_EQ(view->drawMode, kDrawSmooth);
  // The window keeps the 1024 x 640 rectangle made for the first picture, so the small one must
  // fill it from row 64 and leave row 63 black.
  MakeImage(100, 50, 16, [](int, int) { return BYTE(2); });
  InvalidateRect(hwnd, nullptr, FALSE);
  Drain();
  EXPECT_EQ(PixelOf(hwnd, 0, 64), Colour(2));
  EXPECT_EQ(PixelOf(hwnd, 0, 63), RGB(0, 0, 0));

  // With no picture left, a paint must still work and leave the window black.
  ReleaseDibImage(&image);
  InvalidateRect(hwnd, nullptr, FALSE);
  Drain();
  EXPECT_EQ(PixelOf(hwnd, 512, 384), RGB(0, 0, 0));
}

// A screen of 640 x 480 for the filling display.
class SmallScreen : public user::NullDriver {
 public:
  void ScreenSize(int* cx, int* cy) override {
    *cx = 640;
    *cy = 480;
  }
};

class FullScreenFillTest : public FullScreenTest {
 protected:
  void SetUp() override {
    // The small screen goes in before the base set-up makes any window, and comes out only after
    // the base tear-down has destroyed them, while the screen member still exists.
    test::ReplaceSection(&user::DesktopHost::windows, &screen);
    FullScreenTest::SetUp();
  }
  void TearDown() override {
    FullScreenTest::TearDown();
    test::ReplaceSection(&user::DesktopHost::windows, nullptr);
  }
  SmallScreen screen;
};

TEST_F(FullScreenFillTest, ScrollsTheCutSideInImagePixels) {
  // Stripes eight columns wide, as far as one line step scrolls, so each such step changes the
  // colour at the left edge.
  auto band = [](int x) { return 1 + (x / 8) % 15; };
  MakeImage(640, 200, 16, [&](int x, int) { return BYTE(band(x)); });
  WatchedView* view = Open(true);
  HWND hwnd = view->hwnd;
  ASSERT_EQ(view->drawMode, kDrawFill);
  EXPECT_EQ(view->viewWidth, 640);
  // The scroll bar takes 14 of the 480 rows. The 200 picture rows fill the other 466, which leaves
  // room for 640 * 200 / 466 = 274 columns and a scroll range of 640 - 274 = 366.
  EXPECT_EQ(view->viewHeight, 466);
  EXPECT_EQ(view->drawWidth, 274);
  EXPECT_EQ(view->drawHeight, 200);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 466);
  int lo = -1, hi = -1;
  GetScrollRange(hwnd, SB_HORZ, &lo, &hi);
  EXPECT_EQ(hi, 366);

  struct Step {
    int bar;
    WPARAM code;
    int thumb;
    int16_t posX;
  } steps[] = {
      {SB_HORZ, SB_LINEDOWN, 0, 8},        {SB_HORZ, SB_PAGEDOWN, 0, 32},
      {SB_HORZ, SB_LINEUP, 0, 24},         {SB_HORZ, SB_PAGEUP, 0, 0},
      {SB_HORZ, SB_LINEUP, 0, 0},          {SB_HORZ, SB_THUMBTRACK, 400, 366},
      {SB_HORZ, SB_LINEDOWN, 0, 366},      {SB_HORZ, SB_THUMBTRACK, 100, 100},
      {SB_HORZ, SB_THUMBPOSITION, 50, 100}, {SB_HORZ, SB_ENDSCROLL, 0, 100},
      {SB_VERT, SB_LINEDOWN, 0, 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code << " thumb " << s.thumb);
    user::OnScroll(hwnd, s.bar, s.code, s.thumb);
    Drain();
    EXPECT_EQ(view->posX, s.posX);
    EXPECT_EQ(view->posY, 0);
    EXPECT_EQ(GetScrollPos(hwnd, SB_HORZ), s.posX);
    // The shown part starts at column posX and keeps the box's full height.
    EXPECT_EQ(PixelOf(hwnd, 0, 0), Colour(band(s.posX)));
    // With 274 columns shown, the last is posX + 273; at the far end that is 639, the picture's
    // last column.
    EXPECT_EQ(PixelOf(hwnd, 639, 465), Colour(band(s.posX + 273)));
  }
}

}  // namespace
