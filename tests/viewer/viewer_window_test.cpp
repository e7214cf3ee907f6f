#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_section.h"
#include "dib_exchange.h"
#include "gdi/gdi_objects.h"
#include "host.h"
#include "image_view.h"
#include "pi_encoder.h"
#include "status_line.h"
#include "toolbar.h"
#include "user/driver.h"
#include "viewer_fixture.h"

namespace test {
namespace {

// GetObject returns 0 for a handle that no longer names an object, so false means that the viewer
// has deleted the bitmap.
bool IsLiveBitmap(HBITMAP bitmap) {
  BITMAP bm;
  return GetObject(bitmap, sizeof bm, &bm) != 0;
}

// ---- Layout ---------------------------------------------------------------------------

// A frame of 8 x 46 pixels with the menu, 17-pixel scroll bars, a 640 x 480
// screen.
class ViewerLayoutTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    test::ReplaceSection(&user::DesktopHost::windows, &driver);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    test::ReplaceSection(&user::DesktopHost::windows, nullptr);
  }
  // Places the window at (x, y) and lays it out for a picture.
  void OpenAt(int x, int y, int width, int height) {
    WritePrivateProfileString("Config", "AttrX", std::to_string(x).c_str(),
                              TheViewerState().iniPath);
    WritePrivateProfileString("Config", "AttrY", std::to_string(y).c_str(),
                              TheViewerState().iniPath);
    WriteMag(File("pic.mag"), width, height);
    Open(File("pic.mag"));
    ASSERT_TRUE(window->HasImage());
  }
  static int Range(HWND h, int bar) {
    int lo = -1, hi = -1;
    GetScrollRange(h, bar, &lo, &hi);
    return (GetWindowLong(h, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) ? hi : 0;
  }

  // These values give the frame sizes used below: 4 + 4 = 8 across, and 4 + 4 + 19 + 19 = 46 down
  // with caption and menu bar.
  MetricsDriver driver{640, 480,
                       {.frameX = 4, .frameY = 4, .borderX = 1, .borderY = 1, .caption = 19,
                        .menuBar = 19, .vscrollWidth = 17, .hscrollHeight = 17,
                        .doubleClickMs = 500, .dlgFrameX = 4, .dlgFrameY = 4}};
};

// The frame fills the 640 x 480 screen, which leaves a client area of 632 x 434. The toolbar takes
// the top 31 rows and the status line the last 19, from 415, so the view keeps 384. Each scroll
// bar takes 17 more, so 615 x 367 pixels of the picture are visible.
TEST_F(ViewerLayoutTest, ALargePictureIsCutToTheScreenWithScrollBars) {
  OpenAt(0, 0, 640, 400);
  RECT frame = WindowRect(window->hwnd);
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
  EXPECT_EQ(frame.right, 640);
  EXPECT_EQ(frame.bottom, 480);
  RECT view = ChildRect(window->view->hwnd);
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 31);
  EXPECT_EQ(view.right - view.left, 632);
  EXPECT_EQ(view.bottom - view.top, 384);
  EXPECT_EQ(Range(window->view->hwnd, SB_HORZ), 25);  // 640 - 615
  EXPECT_EQ(Range(window->view->hwnd, SB_VERT), 33);  // 400 - 367
  RECT status = ChildRect(window->statusLine->hwnd);
  EXPECT_EQ(status.left, 0);
  EXPECT_EQ(status.top, 415);
  RECT bar = ChildRect(window->toolbar->hwnd);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.bottom - bar.top, 31);
  EXPECT_EQ(bar.right - bar.left, 632);
}

TEST_F(ViewerLayoutTest, APictureThatFitsGetsNoScrollBarsAndAResizeIsKept) {
  OpenAt(100, 50, 320, 200);
  RECT frame = WindowRect(window->hwnd);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, 328);
  EXPECT_EQ(frame.bottom - frame.top, 296);
  RECT view = ChildRect(window->view->hwnd);
  EXPECT_EQ(view.right - view.left, 320);
  EXPECT_EQ(view.bottom - view.top, 200);
  EXPECT_EQ(Range(window->view->hwnd, SB_HORZ), 0);
  EXPECT_EQ(Range(window->view->hwnd, SB_VERT), 0);

  // Larger than the picture: the window keeps the size, the view fills it
  // and shows the picture in its middle, grey around it.
  MoveWindow(window->hwnd, 100, 50, 500, 400, TRUE);
  frame = WindowRect(window->hwnd);
  EXPECT_EQ(frame.right - frame.left, 500);
  EXPECT_EQ(frame.bottom - frame.top, 400);
  view = ChildRect(window->view->hwnd);
  EXPECT_EQ(view.right - view.left, 492);
  EXPECT_EQ(view.bottom - view.top, 400 - 46 - 50);
  EXPECT_EQ(ChildRect(window->statusLine->hwnd).top, 31 + 304);
  EXPECT_EQ(Range(window->view->hwnd, SB_HORZ), 0);
  EXPECT_EQ(Range(window->view->hwnd, SB_VERT), 0);
  Drain();
  const COLORREF grey = GetSysColor(COLOR_BTNSHADOW);
  auto shown = [&](int x, int y) {
    HDC dc = GetDC(window->view->hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window->view->hwnd, dc);
    return c;
  };
  const int x0 = (492 - 320) / 2, y0 = (304 - 200) / 2;
  const RGBQUAD& first = window->current.colors[window->current.bits[0]];
  EXPECT_EQ(shown(x0 - 1, y0), grey);
  EXPECT_EQ(shown(x0, y0 - 1), grey);
  EXPECT_EQ(shown(x0, y0), RGB(first.rgbRed, first.rgbGreen, first.rgbBlue));
  EXPECT_EQ(shown(x0 + 320, y0 + 199), grey);

  // Smaller: the window keeps that size too, and the picture scrolls.
  MoveWindow(window->hwnd, 100, 50, 208, 250, TRUE);
  EXPECT_EQ(WindowRect(window->hwnd).right - 100, 208);
  view = ChildRect(window->view->hwnd);
  EXPECT_EQ(view.right - view.left, 200);
  EXPECT_EQ(view.bottom - view.top, 250 - 46 - 50);
  EXPECT_EQ(Range(window->view->hwnd, SB_HORZ), 320 - (200 - 17));
  EXPECT_EQ(Range(window->view->hwnd, SB_VERT), 200 - (154 - 17));
}

// The 640 x 480 primary screen and a 1024 x 768 one on its right.
class TwoScreenDriver : public MetricsDriver {
 public:
  using MetricsDriver::MetricsDriver;
  std::vector<RECT> Screens() override { return {{0, 0, 640, 480}, {640, 0, 1664, 768}}; }
};

// A window saved on the second screen opens there at the picture's size,
// cut by that screen's edges, not the primary's; one saved below every
// screen comes up onto the nearest, laid out for the picture.
TEST_F(ViewerLayoutTest, AWindowOpensOnTheScreenItWasSavedOn) {
  TwoScreenDriver two{640, 480, driver.Metrics()};
  test::ReplaceSection(&user::DesktopHost::windows, &two);
  struct Case {
    int x, y;
    int left, top, width, height;  // the frame
  } cases[] = {
      {900, 100, 900, 100, 328, 296},               // on the second screen, whole
      {1500, 100, 1664 - 232 - 8 - 17, 100, 240, 313},  // too far right there: moves left
      {900, 2000, 900, 768 - 17 - 296, 328, 296},   // below it: comes up (room for a bar kept)
      {100, 900, 100, 480 - 17 - 296, 328, 296},    // below the primary, nearer to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    OpenAt(c.x, c.y, 320, 200);
    RECT frame = WindowRect(window->hwnd);
    EXPECT_EQ(frame.left, c.left);
    EXPECT_EQ(frame.top, c.top);
    EXPECT_EQ(frame.right - frame.left, c.width);
    EXPECT_EQ(frame.bottom - frame.top, c.height);
    Close();
  }
  test::ReplaceSection(&user::DesktopHost::windows, &driver);
}

TEST_F(ViewerLayoutTest, NarrowPicturesAndEmptyWindowsGetTheNarrowestArea) {
  // Too far right for 232 pixels: the window moves left.
  OpenAt(600, 10, 104, 100);
  RECT frame = WindowRect(window->hwnd);
  // The frame is 232 + 8 = 240 wide and its left edge lands at 383. Its right edge is then 623,
  // which leaves the width of one scroll bar free up to 640.
  EXPECT_EQ(frame.left, 640 - 232 - 8 - 17);
  EXPECT_EQ(ChildRect(window->view->hwnd).right, 232);
  Close();

  // A start file that cannot be opened still gives a window; its view has the fixed size of 232 x
  // 120.
  Open(File("missing.mag"));
  EXPECT_FALSE(window->HasImage());
  RECT view = ChildRect(window->view->hwnd);
  EXPECT_EQ(view.right - view.left, 232);
  EXPECT_EQ(view.bottom - view.top, 120);
}

// ---- The list and the slots -------------------------------------------------------------

TEST_F(ViewerTest, StepsThroughTheFilesOfOneDirectoryAndExtension) {
  for (const char* name : {"a.mag", "b.mag", "d.mag"}) WriteMag(File(name), 16, 8);
  WriteMag(File("c.mag"), 16, 8);
  std::rename(File("c.mag").c_str(), File("c.pi").c_str());
  Open(File("b.mag"));
  EXPECT_EQ(window->list.count, 3);
  EXPECT_EQ(window->currentIndex, 1);
  EXPECT_EQ(Title(), "Kova - " + File("b.mag"));

  Command(kCmdNext);
  EXPECT_EQ(window->currentIndex, 2);
  EXPECT_EQ(Title(), "Kova - " + File("d.mag"));
  Command(kCmdNext);
  EXPECT_EQ(window->currentIndex, 2);
  Command(kCmdFirst);
  EXPECT_EQ(window->currentIndex, 0);
  Command(kCmdPrevious);
  EXPECT_EQ(window->currentIndex, 0);

  // Another extension that does not decode (no Pi reader takes a MAG file)
  // keeps the picture, at the position of its own list; one that does
  // brings a list of its own, every slot emptied first.
  HBITMAP shown = window->current.bitmap;
  EXPECT_EQ(window->OpenPath(File("c.pi").c_str()), 0);
  EXPECT_EQ(window->list.count, 1);
  EXPECT_EQ(window->currentIndex, 0);
  EXPECT_EQ(window->current.bitmap, shown);
  EXPECT_EQ(Title(), "Kova - " + File("a.mag"));
  WriteBytes(File("c.pi"), ReadBytes(std::string(KOVA_SOURCE_DIR) + "/samples/garden.pi"));
  EXPECT_EQ(window->OpenPath(File("c.pi").c_str()), 1);
  EXPECT_EQ(window->list.count, 1);
  EXPECT_EQ(window->currentIndex, 0);
  EXPECT_TRUE(window->HasImage());
  EXPECT_FALSE(IsLiveBitmap(shown));
  EXPECT_EQ(window->SlotIndex(0), -1);
  EXPECT_EQ(window->SlotIndex(2), -1);
}

// With "AllTypes" the list holds every picture of the folder, whatever its
// kind, by name; other files stay out.
TEST_F(ViewerTest, WithAllTypesTheStepsGoThroughEveryPictureOfTheFolderByName) {
  WritePrivateProfileString("Config", "AllTypes", "1", TheViewerState().iniPath);
  WriteMag(File("a.mag"), 16, 8);
  WriteBmp(File("b.bmp"), 16, 8, [](int x, int y) { return x ^ y; });
  WriteBytes(File("c.pi"), ReadBytes(std::string(KOVA_SOURCE_DIR) + "/samples/garden.pi"));
  WriteMag(File("D.MAG"), 24, 8);
  WriteBytes(File("notes.txt"), {'x'});
  WriteBytes(File("b.png"), {'x'});
  // By name, then byte order: c.mki (a real MKI picture, where the corpus
  // has one) before c.pi.
  std::vector<std::string> order = {"a.mag", "b.bmp", "c.pi", "D.MAG"};
  if (CorpusPresent()) {
    WriteBytes(File("c.mki"), ReadBytes(CorpusFile("x68k.mki")));
    order.insert(order.begin() + 2, "c.mki");
  }
  Open(File("b.bmp"));
  ASSERT_EQ(window->list.count, static_cast<int>(order.size()));
  EXPECT_EQ(window->currentIndex, 1);
  for (size_t i = 2; i <= order.size(); ++i) {  // past the last one it stays
    Command(kCmdNext);
    EXPECT_EQ(Title(), "Kova - " + File(order[std::min(i, order.size() - 1)]));
  }
  Command(kCmdFirst);
  EXPECT_EQ(Title(), "Kova - " + File("a.mag"));
  Command(kCmdPrevious);
  EXPECT_EQ(Title(), "Kova - " + File("a.mag"));
  // A file that is no picture lists its own extension.
  WriteBytes(File("c.txt"), {'x'});
  window->OpenPath(File("notes.txt").c_str(), ViewerWindow::Report::kNone);
  EXPECT_EQ(window->list.count, 2);
}

TEST_F(ViewerTest, NamesThatDifferInCaseOnlyAreShownEachAsItself) {
  // Each file's width tells it apart.
  struct Case {
    const char* name;
    int width;
  } cases[] = {{"PIC.mag", 24}, {"Pic.MAG", 32}, {"pic.mag", 16}};  // list order: byte order
  for (const Case& c : cases) WriteMag(File(c.name), c.width, 8);
  std::filesystem::create_directories(File("Pics"));
  std::filesystem::create_directories(File("pics"));
  WriteMag(File("Pics/a.mag"), 40, 8);
  WriteMag(File("pics/a.mag"), 48, 8);
  Open();
  for (const Case& c : cases) {
    window->OpenPath(File(c.name).c_str());
    EXPECT_EQ(window->list.count, 3) << c.name;
    EXPECT_EQ(window->current.width, c.width) << c.name;
    EXPECT_EQ(Title(), "Kova - " + File(c.name));
  }
  Command(kCmdFirst);
  for (const Case& c : cases) {
    EXPECT_EQ(window->current.width, c.width) << c.name;
    EXPECT_EQ(std::string(window->path), File(c.name));
    Command(kCmdNext);
  }
  window->OpenPath(File("Pics/a.mag").c_str());
  EXPECT_EQ(window->current.width, 40);
  window->OpenPath(File("pics/a.mag").c_str());
  EXPECT_EQ(window->current.width, 48);
  // Typed in another case, with no exact name: the file that differs only
  // in case ("Pics" comes first in byte order), its path as the disk
  // spells it.
  window->OpenPath(File("PICS/A.MAG").c_str());
  EXPECT_EQ(window->current.width, 40);
  EXPECT_EQ(std::string(window->path), File("Pics/a.mag"));
  EXPECT_EQ(Title(), "Kova - " + File("Pics/a.mag"));
}

// The list matches the extension in any case: a file of the same folder
// whose extension is written otherwise keeps the list and the slots.
TEST_F(ViewerTest, AnotherFileOfTheListWithItsExtensionInAnotherCaseKeepsTheSlots) {
  for (const char* name : {"a.mag", "b.MAG", "c.Mag"}) WriteMag(File(name), 16, 8);
  Open(File("a.mag"));
  ASSERT_EQ(window->list.count, 3);
  ASSERT_EQ(window->SlotIndex(2), 1);  // b.MAG prefetched
  const HBITMAP a = window->Slot(1).bitmap, b = window->Slot(2).bitmap;
  EXPECT_EQ(window->OpenPath(File("b.MAG").c_str()), 1);
  EXPECT_EQ(window->currentIndex, 1);
  EXPECT_EQ(window->current.bitmap, b);  // shown without decoding
  EXPECT_EQ(window->Slot(0).bitmap, a);
  EXPECT_EQ(Title(), "Kova - " + File("b.MAG"));
}

TEST_F(ViewerTest, AFileCp932CannotNameIsListedAndShownUnderItsStandIn) {
  WriteMag(File("plain.mag"), 16, 8);
  WriteMag(File("other.mag"), 24, 8);
  // From C++20 on a u8 literal consists of char8_t, which does not convert to std::string, hence
  // the cast.
  const std::string real = File(reinterpret_cast<const char*>(u8"café.mag"));
  std::filesystem::rename(File("other.mag"), real);
  std::string standIn;
  ASSERT_TRUE(host::Cp932PathFromHost(real, standIn));
  Open(standIn);
  EXPECT_EQ(window->list.count, 2);
  EXPECT_EQ(window->current.width, 24);
  // The program keeps the CP932 path; the desktop's title shows the real
  // name (the Qt driver's test).
  EXPECT_EQ(Title(), "Kova - " + standIn);
  Command(kCmdFirst);
  EXPECT_EQ(window->current.width, 16);
  Command(kCmdNext);
  EXPECT_EQ(window->current.width, 24);
}

TEST_F(ViewerTest, SteppingShowsThePrefetchedPictureAndDecodesTheNextNeighbour) {
  for (int i = 0; i < 10; ++i) WriteMag(File(test::Numbered("p", i, ".mag")), 16, 8);
  Open(File("p4.mag"));
  Command(kCmdNext);  // shows 5, prefetches 6
  window->ShowEntry(4);
  window->ShowEntry(5);  // slots now 4, 5, 6
  ASSERT_EQ(window->SlotIndex(0), 4);
  ASSERT_EQ(window->SlotIndex(1), 5);
  ASSERT_EQ(window->SlotIndex(2), 6);
  HBITMAP four = window->Slot(0).bitmap, five = window->Slot(1).bitmap,
          six = window->Slot(2).bitmap;

  Command(kCmdNext);
  EXPECT_EQ(window->current.bitmap, six);  // shown without decoding
  EXPECT_EQ(window->SlotIndex(0), 5);
  EXPECT_EQ(window->Slot(0).bitmap, five);
  EXPECT_EQ(window->SlotIndex(2), 7);
  EXPECT_FALSE(IsLiveBitmap(four));  // the slot that held 4 took 7

  Command(kCmdPrevious);
  EXPECT_EQ(window->current.bitmap, five);
  EXPECT_EQ(window->SlotIndex(0), 4);  // decoded again
  EXPECT_EQ(window->SlotIndex(2), 6);
  EXPECT_EQ(window->Slot(2).bitmap, six);
}

// The previous neighbour is prefetched only from entry 2 on: stepping back
// to entry 1 leaves entry 0 undecoded until it is shown.
TEST_F(ViewerTest, EntryZeroIsNeverPrefetchedBackwards) {
  for (const char* name : {"a.mag", "b.mag", "c.mag"}) WriteMag(File(name), 16, 8);
  Open(File("c.mag"));
  struct Step {
    WORD command;  // 0: none, the opened file
    int32_t shown, slot0, slot2;
  } steps[] = {
      {0, 2, 1, -1},              // the last entry: its previous one is prefetched
      {kCmdPrevious, 1, -1, 2},   // entry 0 is not
      {kCmdPrevious, 0, -1, 1},   // shown, and decoded only now
  };
  for (const Step& s : steps) {
    if (s.command) Command(s.command);
    SCOPED_TRACE(s.shown);
    EXPECT_EQ(window->currentIndex, s.shown);
    EXPECT_EQ(window->SlotIndex(1), s.shown);
    EXPECT_EQ(window->SlotIndex(0), s.slot0);
    EXPECT_EQ(window->SlotIndex(2), s.slot2);
  }
}

TEST_F(ViewerTest, NoNeighbourIsPrefetchedDuringAHandOver) {
  for (const char* name : {"a.mag", "b.mag", "c.mag"}) WriteMag(File(name), 16, 8);
  // The flag must be set before Open, since the neighbours are otherwise prefetched when the
  // picture is shown. Only the middle slot is then filled.
  TheViewerState().handoffActive = 1;
  Open(File("b.mag"));
  EXPECT_EQ(window->SlotIndex(1), 1);
  EXPECT_EQ(window->SlotIndex(0), -1);
  EXPECT_EQ(window->SlotIndex(2), -1);
}

// Each picture stays the interval: the next one waits for the main window's
// timer, which only the clock makes due, and the display ends on the last.
TEST_F(ViewerTest, ContinuousDisplayShowsEachPictureForTheIntervalAndEndsOnTheLast) {
  for (int i = 0; i < 5; ++i) WriteMag(File(test::Numbered("p", i, ".mag")), 16, 8);
  WritePrivateProfileString("Config", "SlideInterval", "300", TheViewerState().iniPath);
  Open(File("p1.mag"));
  Command(kCmdContinuous);
  EXPECT_EQ(window->currentIndex, 2);  // the next picture at once
  for (int16_t shown : {2, 3, 4}) {
    Drain();
    user::TheNullDriver().AdvanceClock(299);
    Drain();
    EXPECT_EQ(window->currentIndex, shown);
    user::TheNullDriver().AdvanceClock(1);
    Drain();
  }
  EXPECT_EQ(window->currentIndex, 4);
  EXPECT_EQ(window->sequenceActive, 0);
  user::TheNullDriver().AdvanceClock(1000);
  Drain();
  EXPECT_EQ(window->currentIndex, 4);
}

// From the last entry it starts over at 0. A click, a key or a command
// stops it and is itself dropped: no minimising, no step; Shift alone does
// not.
TEST_F(ViewerTest, AClickAKeyOrACommandStopsTheContinuousDisplay) {
  for (int i = 0; i < 5; ++i) WriteMag(File(test::Numbered("p", i, ".mag")), 16, 8);
  Open(File("p4.mag"));
  struct Case {
    UINT message;
    WPARAM wParam;
    int16_t after;  // the entry shown an interval later
  } cases[] = {
      {WM_RBUTTONDOWN, 0, 0}, {WM_LBUTTONDOWN, 0, 0},  {WM_COMMAND, kCmdNext, 0},
      {WM_KEYDOWN, 'A', 0},   {WM_KEYDOWN, VK_SHIFT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.wParam);
    window->ShowEntry(4);
    Drain();
    Command(kCmdContinuous);
    EXPECT_EQ(window->currentIndex, 0);
    PostMessage(window->hwnd, c.message, c.wParam, 0);
    Drain();
    user::TheNullDriver().AdvanceClock(kDefaultSlideInterval);
    Drain();
    EXPECT_EQ(window->currentIndex, c.after);
    EXPECT_FALSE(IsIconic(window->hwnd));
    window->sequenceActive = 0;
  }
  SendMessage(window->hwnd, WM_RBUTTONDOWN, 0, 0);
  EXPECT_TRUE(IsIconic(window->hwnd));
}

// ---- What is shown about the file -------------------------------------------------------

TEST_F(ViewerTest, StatusLineShowsLabelCommentSizeAndColours) {
  struct Case {
    const char* idText;
    const char* label;
  };
  const Case cases[] = {
      {"MAKI02  PC98 TARO", "MAKI02  PC98 TARO   "},
      {"MAKI02  PC98 HANAKO-YAMADA", "PC98 HANAKO-YAMADA  "},
      {"MAKI02  PC98 HANAKO-YAMADA-SAN", " HANAKO-YAMADA-SAN  "},
  };
  for (const Case& c : cases) {
    WriteMag(File("big.mag"), 640, 400, [](int x, int) { return x % 16; }, c.idText, "湖の絵");
    Open(File("big.mag"));
    char text[512];
    GetWindowText(window->statusLine->hwnd, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(c.label) + "湖の絵  (640x400 16色)") << c.idText;
    Close();
  }
  // A comment of several lines is shown on one, each line break a blank.
  WriteMag(File("lines.mag"), 640, 400, [](int x, int) { return x % 16; }, "MAKI02  PC98 TARO", "湖の絵\r\n\r\n二枚目");
  Open(File("lines.mag"));
  char text[512];
  GetWindowText(window->statusLine->hwnd, text, sizeof text);
  EXPECT_EQ(std::string(text), "MAKI02  PC98 TARO   湖の絵 二枚目  (640x400 16色)");
}

// A Pi file is labelled with its author alone: it carries no MAG
// identification text, and the viewer's own is not shown for it.
TEST_F(ViewerTest, APiFileIsLabelledWithItsAuthor) {
  std::string pi = File("garden.pi");
  WriteBytes(pi, ReadBytes(std::string(KOVA_SOURCE_DIR) + "/samples/garden.pi"));
  Open(pi);
  ASSERT_TRUE(window->HasImage());
  char text[512];
  GetWindowText(window->statusLine->hwnd, text, sizeof text);
  EXPECT_EQ(std::string(text), "花子                庭の花。Pi 形式の見本です。  (400x300 16色)");
}

TEST_F(ViewerTest, ABmpFileIsLabelledWithTheViewersOwnText) {
  std::string bmp = File("tiles.bmp");
  std::string sample = std::string(KOVA_SOURCE_DIR) + "/samples/tiles4.bmp";
  WriteBytes(bmp, ReadBytes(sample));
  Open(bmp);
  ASSERT_TRUE(window->HasImage());
  char text[512];
  GetWindowText(window->statusLine->hwnd, text, sizeof text);
  // The label field is 20 bytes long, not 20 characters: the kanji counts as two bytes in CP932,
  // and three blanks fill the rest.
  EXPECT_EQ(std::string(text).substr(0, 20), "MAKI02  KOVA >謎<   ");
  EXPECT_EQ(TheViewerState().documentPresent, 0);
}

TEST_F(ViewerTest, CompanionDocumentsLightTheInformationButton) {
  WriteMag(File("a.mag"), 16, 8);
  WriteMag(File("b.mag"), 16, 8);
  // The companion shares the picture's base name and differs in its extension. Its content plays
  // no part in this test, so one byte is enough.
  WriteBytes(File("b.hed"), {'x'});
  Open(File("a.mag"));
  EXPECT_EQ(TheViewerState().documentPresent, 0);
  Command(kCmdNext);
  EXPECT_EQ(TheViewerState().documentPresent, 1);
  // With the check switched off, DocumentCheck answers 0 for b.mag even though b.hed is still
  // there.
  TheViewerState().documentCheck = 0;
  Command(kCmdFirst);
  EXPECT_EQ(window->DocumentCheck(File("b.mag").c_str()), 0);
}

TEST_F(ViewerTest, ANarrowPictureIsCentredOnGrey) {
  WriteBmp(File("narrow.bmp"), 100, 16, [](int, int) { return 15; });
  Open(File("narrow.bmp"));
  HWND view = window->view->hwnd;
  RECT client;
  GetClientRect(view, &client);
  ASSERT_EQ(client.right, 232);
  EXPECT_EQ(client.bottom, 16);  // never centred vertically
  HDC dc = GetDC(view);
  COLORREF grey = GetSysColor(COLOR_BTNSHADOW);
  // The expected colour is read from the picture's own table, so the test does not depend on which
  // colour entry 15 has.
  const RGBQUAD& c = window->current.colors[15];
  COLORREF picture = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  // The margin is (232 - 100) / 2 = 66 on each side, so the picture covers columns 66 to 165. The
  // four samples lie directly on both sides of its two edges.
  EXPECT_EQ(GetPixel(dc, 65, 5), grey);
  EXPECT_EQ(GetPixel(dc, 66, 5), picture);
  EXPECT_EQ(GetPixel(dc, 165, 5), picture);
  EXPECT_EQ(GetPixel(dc, 166, 5), grey);
  ReleaseDC(view, dc);
}

// ---- Menu, palette, settings --------------------------------------------------------------

// The commands that need a picture, and where the special-open popup sits.
constexpr WORD kPictureCommands[] = {kCmdSave, kCmdFiler, kCmdCopy, kCmdCopyWithoutMargins,
                                     kCmdInformation, kCmdFullScreen, kCmdFullScreenEnlarge};
// Both are positions counted from 0. A popup has no command identifier, so its state can only be
// asked for by position.
constexpr int kEditMenu = 1;
constexpr int kSpecialOpenPosition = 5;

TEST_F(ViewerTest, TheMenuGraysWhatNeedsAPictureAndPasteWithoutOne) {
  Open(File("missing.mag"));
  HMENU menu = GetMenu(window->hwnd);
  ASSERT_NE(menu, 0);
  // The items are grayed when the menu is about to open, so the message is sent by hand before
  // their states are read.
  SendMessage(window->hwnd, WM_INITMENU, menu, 0);
  for (WORD id : kPictureCommands)
    EXPECT_TRUE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  for (WORD id : {kCmdOpen, kCmdPrevious, kCmdNext, kCmdContinuous, kCmdFirst,
                  kCmdViewerSettings, kCmdFilerSettings})
    EXPECT_FALSE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  EXPECT_TRUE(GetMenuState(menu, kCmdPaste, MF_BYCOMMAND) & MF_GRAYED);
  HMENU edit = GetSubMenu(menu, kEditMenu);
  EXPECT_TRUE(GetMenuState(edit, kSpecialOpenPosition, MF_BYPOSITION) & MF_GRAYED);
  Close();

  WriteMag(File("a.mag"), 16, 8);
  Open(File("a.mag"));
  // The corners (0, 0) and (15, 7) take in the whole 16 x 8 picture.
  HGLOBAL dib = BuildClipboardDib(&window->current, 0, 0, 15, 7);
  ASSERT_TRUE(OpenClipboard(window->hwnd));
  EmptyClipboard();
  // From here on the clipboard owns the memory block, so the test must not free it.
  SetClipboardData(CF_DIB, dib);
  CloseClipboard();
  // The window was closed and opened again, so the earlier menu handle no longer applies.
  menu = GetMenu(window->hwnd);
  SendMessage(window->hwnd, WM_INITMENU, menu, 0);
  for (WORD id : kPictureCommands)
    EXPECT_FALSE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  EXPECT_FALSE(GetMenuState(menu, kCmdPaste, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(GetSubMenu(menu, kEditMenu), kSpecialOpenPosition, MF_BYPOSITION) &
               MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, kCmdConnectTop, MF_BYCOMMAND) & MF_GRAYED);  // never enabled
  // The clipboard is emptied so that this picture does not enable Paste in a later test.
  ASSERT_TRUE(OpenClipboard(window->hwnd));
  EmptyClipboard();
  CloseClipboard();
}

// A Pi file whose pixels are n wide and m tall is shown with them square
// (nearest neighbour: each stored row or column repeated), while the
// picture itself, what saving and copying take, stays as stored. The View
// menu's item turns the correction off and on, and the setting is kept.
TEST_F(ViewerTest, NonSquarePiPixelsAreShownStretched) {
  const struct Case {
    BYTE n, m;
    int shownWidth, shownHeight;
  } cases[] = {{1, 2, 64, 32}, {2, 1, 128, 16}, {0, 0, 64, 16}, {3, 3, 64, 16}, {0, 2, 64, 16}};
  HDC dc = WinGCreateDC();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + ":" + std::to_string(c.m));
    DibImage image = MakePicture(dc, 64, 16, [](int x, int y) { return x / 3 + y; });
    PiWriteFields fields;
    fields.n = c.n;
    fields.m = c.m;
    std::vector<BYTE> bytes;
    ASSERT_EQ(EncodePiBytes(image.bits, 64, 16, 64, image.colors, nullptr, fields, &bytes), 1);
    WriteBytes(File("tall.pi"), Bytes(bytes.begin(), bytes.end()));
    Open(File("tall.pi"));
    ASSERT_TRUE(window->HasImage());
    const DibImage& shown = *window->view->image;
    ASSERT_EQ(shown.width, c.shownWidth);
    ASSERT_EQ(shown.height, c.shownHeight);
    EXPECT_EQ(window->current.width, 64);
    EXPECT_EQ(window->current.height, 16);
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x)
        wrong += shown.bits[y * shown.stride + x] !=
                 image.bits[y * 16 / shown.height * image.stride + x * 64 / shown.width];
    EXPECT_EQ(wrong, 0);
    RECT view;
    GetClientRect(window->view->hwnd, &view);
    EXPECT_EQ(view.bottom, c.shownHeight) << "the window takes the shown size";
    char status[512];
    GetWindowText(window->statusLine->hwnd, status, sizeof status);
    EXPECT_NE(std::string(status).find("(64x16 16色)"), std::string::npos) << status;
    Close();
    ReleaseDibImage(&image);
  }

  DibImage image = MakePicture(dc, 64, 16, [](int x, int y) { return x / 3 + y; });
  PiWriteFields fields;
  fields.n = 1;
  fields.m = 2;
  std::vector<BYTE> bytes;
  ASSERT_EQ(EncodePiBytes(image.bits, 64, 16, 64, image.colors, nullptr, fields, &bytes), 1);
  ReleaseDibImage(&image);
  WriteBytes(File("tall.pi"), Bytes(bytes.begin(), bytes.end()));
  Open(File("tall.pi"));
  HMENU menu = GetMenu(window->hwnd);
  SendMessage(window->hwnd, WM_INITMENU, menu, 0);
  EXPECT_TRUE(GetMenuState(menu, kCmdAspectCorrection, MF_BYCOMMAND) & MF_CHECKED);
  Command(kCmdAspectCorrection);
  EXPECT_EQ(window->view->image->height, 16);
  SendMessage(window->hwnd, WM_INITMENU, menu, 0);
  EXPECT_FALSE(GetMenuState(menu, kCmdAspectCorrection, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(Ini("AspectCorrection"), "0");
  Close();
  Open(File("tall.pi"));
  EXPECT_EQ(window->view->image->height, 16) << "the setting is read at start";
  Command(kCmdAspectCorrection);
  EXPECT_EQ(window->view->image->height, 32);
  EXPECT_EQ(Ini("AspectCorrection"), "1");
  // Zoom multiplies the shown shape.
  Command(kCmdZoom1 + 1);
  EXPECT_EQ(window->view->DrawnWidth(), 128);
  EXPECT_EQ(window->view->DrawnHeight(), 64);
  DeleteDC(dc);
}

TEST_F(ViewerTest, APaletteDeviceGetsTheShownPicturesPalette) {
  // The switch lies outside the window and outlives it, so it is set before Open and put back
  // after Close.
  SetPaletteDeviceForTests(true);
  WriteMag(File("a.mag"), 16, 8);
  Open(File("a.mag"));
  EXPECT_EQ(TheViewerState().paletteDevice, 1);
  HPALETTE palette = TheViewerState().palette;
  ASSERT_NE(palette, 0);
  // For a palette GetObject delivers only the number of entries, as one WORD.
  WORD entries = 0;
  EXPECT_NE(GetObject(palette, sizeof entries, &entries), 0);
  EXPECT_EQ(entries, 16);
  // The picture's colour table is back in its own form.
  EXPECT_EQ(window->current.header.biSize, 40u);
  // Here wParam names the viewer itself as the window that changed the palette. A window must not
  // answer its own change by realizing again, or the messages would never end.
  EXPECT_EQ(SendMessage(window->hwnd, WM_PALETTECHANGED, window->hwnd, 0), 0);
  Close();
  SetPaletteDeviceForTests(false);
}

TEST_F(ViewerTest, QuittingStoresPositionAndLastFileForTheNextStart) {
  WriteMag(File("a.mag"), 16, 8);
  WriteMag(File("b.mag"), 16, 8);
  Open(File("a.mag"));
  // Only the position matters here: the size of 100 x 100 is not among the stored values that are
  // checked.
  MoveWindow(window->hwnd, 40, 30, 100, 100, TRUE);
  Command(kCmdNext);
  Command(kCmdExit);
  EXPECT_EQ(Ini("AttrX"), "40");
  EXPECT_EQ(Ini("AttrY"), "30");
  EXPECT_EQ(Ini("LastView"), File("b.mag"));
  Close();

  // Without a start file the viewer opens the stored last file, and with it the whole list of that
  // directory.
  Open();
  EXPECT_EQ(window->currentIndex, 1);
  EXPECT_EQ(window->list.count, 2);
  RECT frame = WindowRect(window->hwnd);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);

  // Closed while minimised: the stored position stays.
  CloseWindow(window->hwnd);
  Command(kCmdExit);
  EXPECT_EQ(Ini("AttrX"), "40");
}

TEST_F(ViewerTest, WithoutTheMenuSettingThereIsNoMenuBar) {
  WritePrivateProfileString("Config", "UseMenu", "0", TheViewerState().iniPath);
  Open();
  EXPECT_EQ(GetMenu(window->hwnd), 0);
  EXPECT_EQ(Title(), "Kova Version 1.30");
}

TEST_F(ViewerTest, DroppedFilesOpenInTurnAndTheLastOneStays) {
  WriteMag(File("a.mag"), 16, 8);
  WriteMag(File("b.mag"), 16, 8);
  Open();
  // The zeros are appended as single characters, because a string literal would end at its first
  // zero. Each name has its own terminator, and an empty name ends the list.
  std::string names = File("a.mag") + '\0' + File("b.mag") + '\0' + '\0';
  // The block starts with a DROPFILES header of 20 bytes, whose first field is the offset of the
  // names. The rest stays zero, and a zero fWide means names of single bytes.
  Bytes block(20, 0);  // the names start at offset 20
  block[0] = 20;
  for (char c : names) block.push_back(static_cast<uint8_t>(c));
  HGLOBAL drop = GlobalBlock(block);
  SendMessage(window->hwnd, WM_DROPFILES, drop, 0);
  EXPECT_EQ(Title(), "Kova - " + File("b.mag"));
  EXPECT_EQ(window->sequenceActive, 0);
  // GlobalSize gives 0 for a handle that has been freed.
  EXPECT_EQ(GlobalSize(drop), 0u);  // the viewer released the drop
}

TEST_F(ViewerTest, TheGridCommandStartsTheFilerBesideTheProgramOnTheShownFile) {
  WriteMag(File("a.mag"), 16, 8);
  // The settings file stands where the programs are: a stand-in filer there
  // notes what it was started with.
  std::string noted = File("started.txt");
  // echo writes all arguments on one line, so a second argument would show up in the comparison at
  // the end.
  std::string script = "#!/bin/sh\necho \"$@\" > \"" + noted + "\"\n";
  WriteBytes(File("kovafile"), Bytes(script.begin(), script.end()));
  chmod(File("kovafile").c_str(), 0700);
  Open(File("a.mag"));
  Command(kCmdFiler);
  Bytes got;
  // The filer runs on its own, so the test waits up to 500 x 10 ms. The shell creates the file
  // before echo fills it, so an empty file still counts as not ready.
  for (int i = 0; i < 500 && got.empty(); ++i) {
    usleep(10000);
    got = ReadBytes(noted);
  }
  EXPECT_EQ(std::string(got.begin(), got.end()), File("a.mag") + "\n");
}

TEST_F(ViewerTest, HandOverOpensTheStringAsOnePath) {
  WriteMag(File("a.mag"), 16, 8);
  WriteMag(File("b.mag"), 16, 8);
  Open(File("a.mag"));
  auto handOver = [&](const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    SendMessage(window->hwnd, kHandOverMessage, kHandOverPath,
                MAKELPARAM(GlobalBlock(bytes), 0x1234));
  };
  SendMessage(window->hwnd, kHandOverMessage, kHandOverNext, 0);
  EXPECT_EQ(window->currentIndex, 1);
  SendMessage(window->hwnd, kHandOverMessage, kHandOverNext, 0);  // past the end
  EXPECT_EQ(window->currentIndex, 1);
  handOver(std::string("\"").append(File("a.mag")).append("\""));
  EXPECT_EQ(window->currentIndex, 0);
  EXPECT_EQ(TheViewerState().handoffActive, 0);
  SendMessage(window->hwnd, kHandOverMessage, kHandOverNext + 1, 0);  // no such request
  EXPECT_EQ(window->currentIndex, 0);
  // One path, blank and all: not a list of two files of which b is shown.
  handOver(File("a.mag") + " " + File("b.mag"));
  EXPECT_EQ(window->currentIndex, 0);
}

}  // namespace
}  // namespace test
