#include "status_line.h"

#include <string>
#include <vector>

#include "desktop_section.h"
#include "display_fixture.h"
#include "gdi/gdi_objects.h"

using test::DisplayTest;
using test::PixelOf;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 19;

// A rasterizer that records what it is asked to draw and draws nothing.
struct Drawn {
  std::string text;
  int x, y;
  LONG fontHeight, fontWeight;
  std::string face;
};
// One list shared by all tests, because the rasterizer callbacks are plain functions with no place
// for a fixture pointer. Show has to clear it before each paint.
std::vector<Drawn>& DrawnTexts() {
  static std::vector<Drawn> drawn;
  return drawn;
}
bool RecordDraw(const TextRequest& r) {
  DrawnTexts().push_back({std::string(r.text, r.count), r.x, r.y, r.font->lfHeight,
                          r.font->lfWeight, r.font->lfFaceName});
  return true;
}
bool Measure(const TextRequest& r, SIZE* size) {
  // Each byte is 6 wide, so a double-byte character takes 12 and the 20 bytes of the first pane
  // take 120.
  size->cx = static_cast<int16_t>(r.count * 6);
  size->cy = 12;
  return true;
}
bool Metrics(const LOGFONT&, TEXTMETRIC* m) {
  *m = {};
  m->tmHeight = 12;
  m->tmAscent = 10;
  m->tmDescent = 2;
  m->tmAveCharWidth = 6;
  return true;
}
const TextRasterizer kRecorder = {RecordDraw, Measure, Metrics};

class StatusLineTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    line.width = kWidth;
    line.height = kHeight;
    line.Create(SW_SHOW);
    Drain();
  }
  void TearDown() override {
    test::ReplaceSection(&user::DesktopHost::text, nullptr);
    line.Destroy();
    DisplayTest::TearDown();
  }
  // Sets the text and paints it as the after-load step does; what was drawn.
  std::vector<Drawn> Show(const char* text) {
    test::ReplaceSection(&user::DesktopHost::text, &kRecorder);
    DrawnTexts().clear();
    SetWindowText(line.hwnd, text);
    InvalidateRect(line.hwnd, nullptr, FALSE);
    UpdateWindow(line.hwnd);
    test::ReplaceSection(&user::DesktopHost::text, nullptr);
    return DrawnTexts();
  }
  COLORREF Pixel(int x, int y) { return PixelOf(line.hwnd, x, y); }

  StatusLine line{&parent, 0};
};

}  // namespace

TEST_F(StatusLineTest, AcceptsDroppedFilesAndPassesThemToTheMainWindow) {
  EXPECT_TRUE(line.exStyle & WS_EX_ACCEPTFILES);
  EXPECT_EQ(line.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  // 77 is no real drop handle, just a number to recognise. The message is sent to the child but
  // looked for in the parent's queue, so it has to be posted on.
  SendMessage(line.hwnd, WM_DROPFILES, 77, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, parent.hwnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 77u);
}

TEST_F(StatusLineTest, TwoSunkenPanesBelowTheTopEdge) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), frame = GetSysColor(COLOR_WINDOWFRAME);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The probes trace a pane from x 1 to 146 and another from 148 to 398, both from y 3 to 17, with
  // one column of face at 147 between them.
  const Probe probes[] = {
      {0, 0, frame},    {200, 0, frame},  {0, 1, light},    {200, 1, light},
      {0, 2, face},     {0, 10, face},    {399, 10, face},  {200, 18, face},
      {1, 3, shadow},   {1, 16, shadow},  {100, 3, shadow}, {100, 17, light},
      {146, 10, light}, {146, 4, light},  {147, 10, face},  {148, 10, shadow},
      {250, 3, shadow}, {250, 17, light}, {398, 10, light}, {100, 10, face},
      {250, 10, face},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(StatusLineTest, FirstTwentyBytesGoLeftTheRestRightAt150) {
  // A 17-byte label padded with 3 blanks, then comment and size.
  std::vector<Drawn> drawn = Show("MAKI02  KOVA >謎<   PC98 TARO  (640x400 16色)");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "MAKI02  KOVA >謎<   ");
  EXPECT_EQ(drawn[0].x, 4);
  EXPECT_EQ(drawn[0].y, 5);
  EXPECT_EQ(drawn[1].text, "PC98 TARO  (640x400 16色)");
  EXPECT_EQ(drawn[1].x, 150);
  EXPECT_EQ(drawn[1].y, 5);
  for (const Drawn& d : drawn) {
    EXPECT_EQ(d.fontHeight, 12);
    EXPECT_EQ(d.fontWeight, 700);
    EXPECT_EQ(d.face, "ＭＳ ゴシック");
  }
}

TEST_F(StatusLineTest, ShortTextStaysInTheFirstPane) {
  // The second text is exactly 20 bytes long, the boundary case: nothing is left over, and no
  // empty second draw may appear.
  for (const char* text : {"no file !", "exactly twenty bytes"}) {
    std::vector<Drawn> drawn = Show(text);
    ASSERT_EQ(drawn.size(), 1u) << text;
    EXPECT_EQ(drawn[0].text, text);
    EXPECT_EQ(drawn[0].x, 4);
  }
}

TEST_F(StatusLineTest, SplitCountsBytesEvenInsideADoubleByteCharacter) {
  // 19 bytes, then a double-byte character across byte 20: its lead byte
  // ends the first pane's 20 bytes (and is dropped as a cut character).
  std::vector<Drawn> drawn = Show("ABCDEFGHIJKLMNOPQRS謎XYZ");
  // The count is left open here, but back() needs at least one entry.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].text, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(drawn.back().x, 150);
  EXPECT_NE(drawn.back().text.find("XYZ"), std::string::npos);
}

// A picture too narrow for the comment keeps its size and colours whole at
// the right of the second pane; the comment before them is cut, ending in
// an ellipsis. (The recorder measures 6 pixels a byte: the pane holds 41.)
TEST_F(StatusLineTest, TheSizeStaysWholeWhenTheCommentIsTooLong) {
  const std::string label = "  花子              ";
  struct Case {
    std::string rest;
    std::vector<std::string> drawn;  // after the label
  } cases[] = {
      {"庭の花。Pi 形式の見本です。  (400x300 16色)",
       {"庭の花。Pi 形式の見本で…", "(400x300 16色)"}},
      {"A comment of exactly twenty-five  (400x300 16色)",
       {"A comment of exactly tw…", "(400x300 16色)"}},
      {"fits  (400x300 16色)", {"fits  (400x300 16色)"}},
      {"a comment with no size part at all, far too long for the pane",
       {"a comment with no size part at all, far…"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    std::vector<Drawn> drawn = Show((label + c.rest).c_str());
    ASSERT_EQ(drawn.size(), c.drawn.size() + 1);
    EXPECT_EQ(drawn[1].x, 150);
    for (size_t i = 0; i < c.drawn.size(); ++i) {
      EXPECT_EQ(drawn[i + 1].text, c.drawn[i]);
      EXPECT_LE(drawn[i + 1].x + 6 * static_cast<int>(drawn[i + 1].text.size()), kWidth - 4);
    }
    if (c.drawn.size() == 2) {
      EXPECT_EQ(drawn[2].x + 6 * 14, kWidth - 4);  // at the right
    }
  }
}
