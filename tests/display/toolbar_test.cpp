/*
 * Drives a Toolbar with mouse messages sent straight to its window, then checks the commands it
 * posts, the mouse capture and the pixels it paints. Press, move and release are separate sends,
 * so a test can look at the state between them. TakeCommands collects what was posted so far, and
 * tests call it between steps to tell commands sent on the press from those sent on the release.
 * The picture tests compare the screen with colours decoded directly from the bitmap resource.
 */
#include "toolbar.h"

#include <cstring>
#include <string>
#include <vector>

#include "command_ids.h"
#include "display_fixture.h"
#include "shell_exec.h"

using test::DisplayTest;
using test::PixelOf;
using test::PostedCommand;

namespace {

constexpr int kToolbarWidth = 232;
constexpr int kToolbarHeight = 31;
constexpr WORD kChildId = 7;

// Button x and command per table entry (0 for a separator).
struct Place {
  int x;
  WPARAM command;
};
// Only the seven real buttons are listed. Neighbours are 25 apart, and a separator adds 8: 8 to 33
// is 25, but 33 to 66 is 33.
const Place kPlaces[] = {
    {8, kCmdOpen},          {33, kCmdFiler},       {66, kCmdPrevious},
    {91, kCmdNext},         {124, kCmdInformation}, {149, kCmdFullScreen},
    {174, kCmdFullScreenEnlarge},
};

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

class ToolbarTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    bar.width = kToolbarWidth;
    bar.height = kToolbarHeight;
    bar.Create(SW_SHOW);
    Drain();
  }
  void TearDown() override {
    bar.Destroy();
    DisplayTest::TearDown();
  }
  void Send(UINT msg, int x, int y) {
    // Press and move carry the held-button flag; a release carries 0 because the button is already
    // up.
    SendMessage(bar.hwnd, msg, msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                At(x, y));
  }
  COLORREF Pixel(int x, int y) { return PixelOf(bar.hwnd, x, y); }

  // Declared before bar because members are built in this order and bar is given this variable. A
  // test changes it later and expects the toolbar to notice.
  WORD documentPresent = 0;
  Toolbar bar{&parent, kChildId, documentPresent};
};

// The colour the toolbar bitmap gives the pixel (column, row from the top) of
// the picture starting at sourceX, entry 13 being the button face.
COLORREF CellColour(int sourceX, int column, int row) {
  HRSRC found = FindResource(0, "DIB_TOOL", "DIBITMAP");
  HGLOBAL loaded = LoadResource(0, found);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(loaded));
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  // The headers are copied out instead of read through a cast pointer, since resource bytes need
  // not be aligned for these structures.
  std::memcpy(&file, bytes, sizeof file);
  std::memcpy(&info, bytes + sizeof file, sizeof info);
  const BYTE* colours = bytes + sizeof file + sizeof info;
  // Rows hold 4 bits per pixel and are padded to 32 bits: a width of 18 gives 72 bits, rounded up
  // to 3 units, or 12 bytes.
  const int rowBytes = (info.biWidth * 4 + 31) / 32 * 4;
  const int x = sourceX + column;
  // Rows are stored bottom up, so row 0 from the top is the last one stored. Each byte holds two
  // pixels with the left one in the high half: x 37 is the low half of byte 18.
  const BYTE pair = bytes[file.bfOffBits + (info.biHeight - 1 - row) * rowBytes + x / 2];
  const int index = x % 2 ? pair & 15 : pair >> 4;
  // Colour table entries are stored blue, green, red, unused, hence the reversed offsets.
  COLORREF c = index == 13 ? GetSysColor(COLOR_BTNFACE)
                           : RGB(colours[index * 4 + 2], colours[index * 4 + 1], colours[index * 4]);
  UnlockResource(loaded);
  FreeResource(loaded);
  return c;
}

}  // namespace

TEST_F(ToolbarTest, TableLaysTheButtonsOutWithGapsForSeparators) {
  EXPECT_EQ(bar.buttonCount, 9);
  EXPECT_EQ(bar.captured, -1);
  const int16_t expectX[] = {8, 33, -1, 66, 91, -1, 124, 149, 174};
  // Pictures are 18 wide, so each offset is a multiple of 18. Offset 54 is missing because it is
  // the other face of the information button.
  const int16_t expectImage[] = {0, 90, -1, 144, 162, -1, 36, 108, 126};
  for (int i = 0; i < 9; ++i) {
    if (expectX[i] == -1) {
      EXPECT_EQ(bar.buttons[i].command, kToolSeparator) << i;
      continue;
    }
    EXPECT_EQ(bar.buttons[i].buttonX, expectX[i]) << i;
    EXPECT_EQ(bar.buttons[i].imageX, expectImage[i]) << i;
  }
}

TEST_F(ToolbarTest, PressCommandsGoOutOnPressReleaseCommandsOnRelease) {
  for (const Place& p : kPlaces) {
    const bool onPress = p.command == kCmdPrevious || p.command == kCmdNext ||
                         p.command == kCmdFullScreen || p.command == kCmdFullScreenEnlarge;
    Send(WM_LBUTTONDOWN, p.x + 5, 10);
    EXPECT_EQ(GetCapture(), bar.hwnd);
    std::vector<PostedCommand> down = TakeCommands();
    // Taking the commands before the release is what proves the timing; a check after both
    // messages could not tell the two kinds apart.
    ASSERT_EQ(down.size(), onPress ? 1u : 0u) << p.command;
    Send(WM_LBUTTONUP, p.x + 5, 10);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(bar.captured, -1);
    std::vector<PostedCommand> up = TakeCommands();
    ASSERT_EQ(up.size(), onPress ? 0u : 1u) << p.command;
    const PostedCommand& sent = onPress ? down[0] : up[0];
    EXPECT_EQ(sent.wParam, p.command);
    // The low word carries the toolbar's window and the high word its child id.
    EXPECT_EQ(sent.lParam, MAKELPARAM(bar.hwnd, kChildId));
  }
}

TEST_F(ToolbarTest, ButtonEdgesHitAndGapsDoNot) {
  // x .. x + 24 by 3 .. 26 hits; the gap after "list" (58 .. 65) and the
  // rows outside do not and take no capture.
  struct Case {
    int x, y;
    bool hits;
  };
  // The first button covers x 8 to 32 and y 3 to 26, both ends included, so (32, 26) hits while
  // (7, 10) misses. The points at y 2 and 27 lie just outside the second button.
  const Case cases[] = {{8, 3, true},    {32, 26, true},  {7, 10, false}, {33, 2, false},
                        {33, 27, false}, {60, 10, false}, {65, 10, false}, {66, 10, true}};
  for (const Case& c : cases) {
    Send(WM_LBUTTONDOWN, c.x, c.y);
    EXPECT_EQ(GetCapture(), c.hits ? bar.hwnd : 0) << c.x << "," << c.y;
    Send(WM_LBUTTONUP, c.x, c.y);
    // Hits send commands too; they are thrown away so that none stay queued for a later case.
    TakeCommands();
  }
}

TEST_F(ToolbarTest, MovingOffAndBackDecidesWhatTheReleaseSends) {
  // One gesture: the press, the moves and the release, with the button's
  // state after each step where it matters (-1: not looked at), and the one
  // command the gesture sends (0: none).
  struct Step {
    UINT msg;
    int x, y;
    int pressed;
  };
  struct Gesture {
    const char* what;
    std::vector<Step> steps;
    WPARAM command;
  };
  // "information" covers x 124 to 148 and "next" 91 to 115; y 40 is below both. A button that
  // sends on release goes down again when the pointer returns, but "next" has already sent its
  // command and stays up.
  const Gesture gestures[] = {
      {"\"information\" off and released outside",
       {{WM_LBUTTONDOWN, 130, 10, -1}, {WM_MOUSEMOVE, 130, 40, 0}, {WM_LBUTTONUP, 300, 40, -1}},
       0},
      {"\"information\" off, over another button and back before the release",
       {{WM_LBUTTONDOWN, 130, 10, -1},
        {WM_MOUSEMOVE, 100, 10, 0},
        {WM_MOUSEMOVE, 140, 20, 1},
        {WM_LBUTTONUP, 140, 20, -1}},
       120},
      {"\"next\" sends on the press and stays raised once left",
       {{WM_LBUTTONDOWN, 95, 10, -1},
        {WM_MOUSEMOVE, 95, 40, 0},
        {WM_MOUSEMOVE, 95, 10, 0},
        {WM_LBUTTONUP, 95, 10, -1}},
       117},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    std::vector<PostedCommand> sent;
    for (const Step& step : g.steps) {
      Send(step.msg, step.x, step.y);
      if (step.pressed != -1) {
        EXPECT_EQ(bar.pressed, step.pressed) << step.x << "," << step.y;
      }
      // Gathers commands from every step, so a second one sent anywhere in the gesture fails the
      // count below.
      for (const PostedCommand& c : TakeCommands()) sent.push_back(c);
    }
    EXPECT_EQ(GetCapture(), 0);
    ASSERT_EQ(sent.size(), g.command != 0 ? 1u : 0u);
    if (g.command != 0) {
      EXPECT_EQ(sent[0].wParam, g.command);
    }
  }
}

TEST_F(ToolbarTest, CancelModeEndsThePressLikeARelease) {
  Send(WM_LBUTTONDOWN, 10, 10);  // "open"
  SendMessage(bar.hwnd, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(bar.captured, -1);
  EXPECT_EQ(GetCapture(), 0);
  // The pointer was over the button when the press ended.
  std::vector<PostedCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wParam, 101u);
  // Cancel after moving off: nothing; a cancel with no capture: nothing.
  Send(WM_LBUTTONDOWN, 10, 10);
  Send(WM_MOUSEMOVE, 10, 40);
  SendMessage(bar.hwnd, WM_CANCELMODE, 0, 0);
  SendMessage(bar.hwnd, WM_CANCELMODE, 0, 0);
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ToolbarTest, BackgroundIsFaceBetweenItsEdgeLines) {
  // x 200 lies right of the last button, which ends at 198, so only the background is read. The
  // window is 31 high, making row 30 its last.
  EXPECT_EQ(Pixel(200, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(200, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(60, 15), GetSysColor(COLOR_BTNFACE));  // the gap between buttons
  EXPECT_EQ(Pixel(200, 28), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(200, 29), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(200, 30), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(ToolbarTest, RaisedAndPressedFramesAndThePictureShiftedByOne) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), frame = GetSysColor(COLOR_WINDOWFRAME);
  // "open": x 8, right 32, y 3, bottom 26.
  struct Probe {
    int x, y;
    COLORREF raised, pressed;
  };
  // When pressed, the light top and left lines turn to shadow and the inner shadow lines at x 31
  // and y 25 turn to face. The outer frame at x 32 and y 26 stays the same.
  const Probe probes[] = {
      {20, 3, light, shadow},  {8, 15, light, shadow},  {8, 25, light, shadow},
      {20, 4, face, face},     {9, 15, face, face},     {31, 10, shadow, face},
      {20, 25, shadow, face},  {32, 10, frame, frame},  {20, 26, frame, frame},
      {32, 26, frame, frame},  {33, 10, light, light},  // the next button's edge
  };
  // Saved before the press so the pressed picture can be compared with it one pixel further right
  // and down, without decoding the bitmap.
  COLORREF raisedPicture[16][18];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 18; ++x) raisedPicture[y][x] = Pixel(11 + x, 6 + y);
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.raised) << p.x << "," << p.y;
  Send(WM_LBUTTONDOWN, 10, 10);
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.pressed) << p.x << "," << p.y;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 18; ++x)
      EXPECT_EQ(Pixel(12 + x, 7 + y), raisedPicture[y][x]) << x << "," << y;
  Send(WM_LBUTTONUP, 10, 10);
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.raised) << p.x << "," << p.y;
}

TEST_F(ToolbarTest, PictureComesFromItsCellWithTheTransparentColourAsFace) {
  // The 15 rows of cell 0 ("open") under the 16-row rectangle at (11, 6),
  // bottom-aligned as a bottom-up DIB of 15 rows lands in it.
  int mismatches = 0;
  for (int row = 0; row < 15; ++row)
    for (int column = 0; column < 18; ++column)
      if (Pixel(11 + column, 7 + row) != CellColour(0, column, row)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ToolbarTest, InformationButtonShowsTheDocumentFaceWhileTheFlagIsSet) {
  auto matches = [&](int sourceX) {
    for (int row = 0; row < 15; ++row)
      for (int column = 0; column < 18; ++column)
        if (Pixel(127 + column, 7 + row) != CellColour(sourceX, column, row)) return false;
    return true;
  };
  // Guards the checks below: if both faces looked alike, they would pass whatever the flag did.
  ASSERT_FALSE(matches(54));  // the two faces differ
  EXPECT_TRUE(matches(36));
  documentPresent = 1;
  bar.RedrawInfoButton();
  EXPECT_TRUE(matches(54));
  documentPresent = 0;
  bar.RedrawInfoButton();
  EXPECT_TRUE(matches(36));
}

TEST_F(ToolbarTest, MissingOrCutBitmapLeavesThePictureOutButDrawsTheFrames) {
  // The real bitmap cut after its colour table, and no bitmap at all.
  HGLOBAL loaded = LoadResource(0, FindResource(0, "DIB_TOOL", "DIBITMAP"));
  // Headers of 14 and 40 bytes, 16 colours of 4 bytes, then 10 bytes of pixels: the headers are
  // intact but the picture data runs out almost at once.
  static BYTE cut[14 + 40 + 64 + 10];
  std::memcpy(cut, LockResource(loaded), sizeof cut);
  UnlockResource(loaded);
  FreeResource(loaded);
  static const CustomResource kCut[] = {{"DIB_TOOL", "DIBITMAP", cut, sizeof cut}};
  // The second table is empty, so looking up the bitmap fails altogether.
  for (const ResourceTable& table : {ResourceTable{.custom = kCut}, ResourceTable{}}) {
    RegisterResources(table);
    InvalidateRect(bar.hwnd, nullptr, FALSE);
    UpdateWindow(bar.hwnd);
    EXPECT_EQ(Pixel(20, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(32, 10), GetSysColor(COLOR_WINDOWFRAME));
    int unlike = 0;
    // Covers the whole 18 by 16 picture rectangle, which must be plain face with no partly drawn
    // rows.
    for (int y = 6; y < 22; ++y)
      for (int x = 11; x < 29; ++x) unlike += Pixel(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(unlike, 0);
    // A missing picture must not stop the button from working: one click still sends one command.
    Send(WM_LBUTTONDOWN, 10, 10);
    Send(WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(TakeCommands().size(), 1u);
  }
}
