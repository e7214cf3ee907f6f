// The filer window: the grid's layout and scrolling, the hit test, the
// background loading, the directory shown, the settings it keeps and the
// hand-over of a second start.
#include "filer_window.h"

#include <iterator>

#include "desktop_section.h"
#include "filer_app.h"
#include "filer_fixture.h"
#include "host.h"
#include "thumbnail_decoder.h"
#include "user/headless_desktop.h"

using filertest::FilerTest;

namespace {

TEST_F(FilerTest, ShowsTheSortedFilesWithTheStartFilesExtension) {
  Picture("c.pi", 64, 48);
  Picture("C.PI", 64, 48);
  Picture("b.pi", 64, 48);
  Picture("d.mag", 64, 48);
  Picture("B-2.pi", 64, 48);
  Picture("a.PI", 64, 48);
  FilerWindow& w = Open(dir + "/c.pi");
  EXPECT_EQ(std::string(w.Pattern()), PatternOf(".pi"));
  // As on disk, sorted by name and extension without regard to case ("-"
  // comes before "."), names that differ in case only in byte order.
  const char* listed[] = {"a.PI", "B-2.pi", "b.pi", "C.PI", "c.pi"};
  ASSERT_EQ(w.List().count, std::size(listed));
  for (size_t i = 0; i < std::size(listed); ++i)
    EXPECT_STREQ(EntryAt(w.List(), static_cast<int>(i))->name, listed[i]);
  char title[MAX_PATH_BYTES];
  GetWindowText(w.hwnd, title, sizeof title);
  // (The tests have no Pi plug-in: the title goes on to say so.)
  EXPECT_EQ(std::string(title).rfind("KovaFiler - " + PatternOf(".pi"), 0), 0u) << title;
}

// A folder, with or without a trailing "/", shows its own pictures of the
// type shown last (MAG when nothing was shown yet), never its other files.
TEST_F(FilerTest, AFoldersPathShowsItsPicturesOfTheTypeShownLast) {
  Picture("a.mag", 64, 48);
  Picture("b.pi", 64, 48);
  test::WriteBytes(dir + "/notes.txt", {'h', 'i'});
  struct Case {
    std::string path;
    const char* lastView;  // the remembered pattern; null: none
    std::string pattern;
  } cases[] = {
      {dir, nullptr, PatternOf(".mag")},
      {dir + "/", nullptr, PatternOf(".mag")},
      {dir, "/elsewhere/*.pi", PatternOf(".pi")},
      {dir + "/", "/elsewhere/*.pi", PatternOf(".pi")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.lastView ? c.lastView : ""));
    delete window;
    window = nullptr;
    Setting("LastView", c.lastView ? c.lastView : "");
    FilerWindow& w = Open(c.path);
    EXPECT_EQ(std::string(w.Pattern()), c.pattern);
    EXPECT_EQ(w.List().count, 1);
  }
  // Handed over while the filer runs: the type shown now.
  std::string other = test::ScratchDir("other");
  test::WriteBytes(other + "/c.pi", {'x'});
  test::WriteBytes(other + "/d.mag", {'x'});
  window->SetDirectory(other.c_str());
  EXPECT_EQ(std::string(window->Pattern()), other + "/*.pi");
}

// A notch of the wheel scrolls a row here (an eighth of two rows is less);
// parts of a notch add up; the grid stays in its range.
TEST_F(FilerTest, TheWheelScrollsRowsAndAddsUpPartsOfANotch) {
  Pictures(10);
  FilerWindow& w = Open(dir + "/p00.mag");
  SetClient(300, 200);
  ASSERT_EQ(w.Rows(), 2);
  struct Turn {
    int delta;
    int row;
  } turns[] = {{-WHEEL_DELTA, 1}, {-60, 1}, {-60, 2}, {2 * WHEEL_DELTA, 0}, {-10 * WHEEL_DELTA, 3},
               {WHEEL_DELTA, 2}};
  for (const Turn& t : turns) {
    SendMessage(w.hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(t.delta), 0);
    EXPECT_EQ(w.ScrollRow(), t.row) << t.delta;
  }
}

TEST_F(FilerTest, LaysTheGridOutInWholeCells) {
  struct Case {
    int cx, cy;         // client area asked for
    int columns, rows;  // a column or row counts when more than 64 / 48 pixels of it show
  };
  const Case cases[] = {
      {300, 200, 2, 2},  // (300 + 64) / 137, (200 + 48) / 121
      {209, 193, 1, 1},  // 72 pixels of a second column or row are not enough
      {210, 194, 2, 2},  // 73 are
      {10, 10, 1, 1},    // never less than one cell
      {700, 500, 5, 4},
  };
  Picture("a.mag", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  for (const Case& c : cases) {
    SetClient(c.cx, c.cy);
    SCOPED_TRACE(std::to_string(c.cx) + " x " + std::to_string(c.cy));
    EXPECT_EQ(w.Columns(), c.columns);
    EXPECT_EQ(w.Rows(), c.rows);
    EXPECT_EQ(Client().right, c.columns * 137);
    EXPECT_EQ(Client().bottom, c.rows * 121);
    EXPECT_FALSE(GetWindowLong(w.hwnd, GWL_STYLE) & WS_VSCROLL);
  }
}

TEST_F(FilerTest, ScrollsByRowsOverTheFilesThatDoNotFit) {
  struct Case {
    int files;
    bool lastCellFilled;  // at the last row
  };
  for (Case c : {Case{10, true}, Case{9, false}}) {
    SCOPED_TRACE(std::to_string(c.files) + " files");
    delete window;
    window = nullptr;
    dir = test::ScratchDir("pictures" + std::to_string(c.files));
    Pictures(c.files);
    FilerWindow& w = Open(dir + "/p00.mag");
    SetClient(300, 200);
    ASSERT_EQ(w.Columns(), 2);
    ASSERT_EQ(w.Rows(), 2);
    EXPECT_EQ(Client().right, 274);
    EXPECT_EQ(Client().bottom, 242);
    EXPECT_TRUE(GetWindowLong(w.hwnd, GWL_STYLE) & WS_VSCROLL);
    int low, high;
    GetScrollRange(w.hwnd, SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3);  // (files - 4 + 2 - 1) / 2

    struct Step {
      WPARAM code;
      int position;
      int row;
    };
    const Step steps[] = {
        {SB_PAGEDOWN, 0, 2},      {SB_LINEDOWN, 0, 3}, {SB_LINEDOWN, 0, 3},  // clamped
        {SB_THUMBTRACK, 2, 2},  // the grid follows the dragged thumb
        {SB_THUMBTRACK, 1, 1},    {SB_THUMBPOSITION, 1, 1}, {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},
        {SB_THUMBPOSITION, 3, 3},
    };
    for (const Step& s : steps) {
      SendMessage(w.hwnd, WM_VSCROLL, s.code, MAKELPARAM(static_cast<WORD>(s.position), 0));
      EXPECT_EQ(w.ScrollRow(), s.row) << "code " << s.code;
      EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), s.row);
    }
    // Row 3 shows the last files, positions 6 to 9.
    EXPECT_EQ(w.PositionOf(0), 6);
    EXPECT_EQ(w.HitTest({10, 10}), 0);
    EXPECT_EQ(w.HitTest({200, 200}), c.lastCellFilled ? 3 : -1);

    // Resizing returns to the first row and keeps whole cells.
    SetClient(450, 260);
    EXPECT_EQ(w.ScrollRow(), 0);
    EXPECT_EQ(Client().right, 3 * 137);
    EXPECT_EQ(Client().bottom, 2 * 121);
  }
}

TEST_F(FilerTest, ScrollingKeepsTheSameFileHighlighted) {
  Pictures(10);
  FilerWindow& w = Open(dir + "/p00.mag");
  SetClient(300, 200);
  SendMessage(w.hwnd, WM_LBUTTONDOWN, 0, CellPoint(3));
  SendMessage(w.hwnd, WM_LBUTTONUP, 0, CellPoint(3));
  ASSERT_EQ(w.HotCell(), 3);
  SendMessage(w.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(w.HotCell(), 1);
  EXPECT_EQ(w.PositionOf(w.HotCell()), 3);
}

TEST_F(FilerTest, HitTestFindsTheCellOfAFileUnderThePoint) {
  Pictures(3);
  FilerWindow& w = Open(dir + "/p00.mag");
  SetClient(300, 200);
  struct Case {
    POINT pt;
    int cell;
  };
  const Case cases[] = {
      {{0, 0}, 0},    {{136, 120}, 0},  {{137, 0}, 1},
      {{0, 121}, 2},  {{137, 121}, -1},  // the fourth cell holds no file
      {{274, 0}, -1}, {{0, 242}, -1},    // outside the client area
      {{-1, 5}, -1},  {{5, -1}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(w.HitTest(c.pt), c.cell) << c.pt.x << ", " << c.pt.y;
}

TEST_F(FilerTest, ADirectoryWithoutMatchingFilesGivesAnEmptyGrid) {
  FilerWindow& w = Open(dir + "/none.mag");
  EXPECT_EQ(w.List().count, 0);
  EXPECT_EQ(w.HitTest({10, 10}), -1);
  EXPECT_FALSE(w.Loading());
}

// One thumbnail per step, visible cells first: the paint that shows the
// grid makes the first; a timer tick takes steps until its time budget is
// spent (one at least); "BackRead" goes on with the files out of view, and
// the timer stops when nothing is left. The headless clock stands still
// within a tick, so a budget of 0 gives one step a tick and any other
// budget lets one tick finish the work.
TEST_F(FilerTest, BackgroundLoadingStepsThroughTheCellsWithinTheTickBudget) {
  struct Case {
    int backRead;
    DWORD budgetMs;
    std::vector<int> thumbnails;  // after the paint, then after each tick
  };
  const Case cases[] = {
      {0, 0, {1, 2, 3, 4, 4}},
      {1, 0, {1, 2, 3, 4, 5, 6, 6}},
      // A budget no tick can spend: every thumbnail left in one tick. (What
      // a tick gets done in a real budget depends on the machine.)
      {0, 60000, {1, 4}},
      {1, 60000, {1, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("BackRead " + std::to_string(c.backRead) + ", budget " +
                 std::to_string(c.budgetMs));
    delete window;
    window = nullptr;
    Setting("BackRead", std::to_string(c.backRead));
    Setting("AttrW", "300");  // a 2 x 2 grid from the start
    Setting("AttrH", "300");
    Pictures(6);
    TheFilerState().tickBudgetMs = c.budgetMs;
    FilerWindow& w = Open(dir + "/p00.mag");
    ASSERT_EQ(w.Columns() * w.Rows(), 4);
    for (size_t tick = 0; tick < c.thumbnails.size(); ++tick) {
      if (tick > 0) Tick();
      EXPECT_EQ(Thumbnails(), c.thumbnails[tick]) << "tick " << tick;
      EXPECT_EQ(w.Loading(), tick + 1 < c.thumbnails.size()) << "tick " << tick;
    }
    // The visible cells came first.
    for (int p = 0; p < 4; ++p) EXPECT_NE(EntryAt(w.List(), p)->thumbnail, 0);
  }
}

// The step message runs exactly one step, whatever the budget.
TEST_F(FilerTest, TheStepMessageDecodesOneThumbnail) {
  Setting("AttrW", "300");
  Setting("AttrH", "300");
  Pictures(4);
  FilerWindow& w = Open(dir + "/p00.mag");
  ASSERT_EQ(Thumbnails(), 1);
  SendMessage(w.hwnd, kFilerStepMessage, 0, 0);
  EXPECT_EQ(Thumbnails(), 2);
  EXPECT_TRUE(w.Loading());
}

TEST_F(FilerTest, NamesThatDifferInCaseOnlyAreCellsOfTheirOwn) {
  Setting("BackRead", "1");
  // Each picture's size tells its thumbnail apart.
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"PIC.mag", 64, 32}, {"Pic.MAG", 64, 64}, {"pic.mag", 32, 64}};  // byte order
  for (const Case& c : cases) Picture(c.name, c.width, c.height);
  FilerWindow& w = Open(dir + "/pic.mag");
  ASSERT_EQ(w.List().count, 3);
  for (int tick = 0; tick < 3; ++tick) Tick();
  for (int p = 0; p < 3; ++p) {
    const Case& c = cases[p];
    const ThumbnailEntry* entry = EntryAt(w.List(), p);
    EXPECT_STREQ(entry->name, c.name);
    ASSERT_NE(entry->thumbnail, 0) << c.name;
    BITMAP bm{};
    ASSERT_NE(GetObject(entry->thumbnail, sizeof bm, &bm), 0);
    int tw = 0, th = 0;
    ASSERT_EQ(ThumbnailSize(c.width, c.height, &tw, &th), 1);
    EXPECT_EQ(bm.bmWidth, tw) << c.name;
    EXPECT_EQ(bm.bmHeight, th) << c.name;
    EXPECT_EQ(PathAt(p), dir + "/" + c.name);
  }
}

TEST_F(FilerTest, APaintThatNeedsOneStepStartsNoBackgroundLoading) {
  Setting("BackRead", "1");
  Setting("AttrW", "100");
  Setting("AttrH", "100");
  Pictures(3);
  FilerWindow& w = Open(dir + "/p00.mag");
  ASSERT_EQ(w.Columns() * w.Rows(), 1);
  EXPECT_EQ(Thumbnails(), 1);
  EXPECT_FALSE(w.Loading());
  // Scrolled into view, the next file is decoded by the paint.
  SendMessage(w.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
  UpdateWindow(w.hwnd);
  EXPECT_NE(EntryAt(w.List(), 1)->thumbnail, 0);
  EXPECT_EQ(EntryAt(w.List(), 2)->thumbnail, 0);
}

// The recording rasterizer makes every byte 6 pixels wide; a caption has
// 137 - 4 - 8 = 125 pixels for the name; a cut name ends in an ellipsis
// (12 pixels here), so 113 pixels of it remain.
TEST_F(FilerTest, NamesLongerThanTheCaptionAreCutToWholeCharactersWithAnEllipsis) {
  struct Case {
    std::string file;
    std::string caption;
  };
  const Case cases[] = {
      {"short.mag", "short.mag"},
      {"abcdefghijklmnopqrst.mag", "abcdefghijklmnopqr…"},  // 18 bytes: 108 pixels
      {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"},      // 19 bytes fit whole
      // Double-byte characters (12 pixels each) are never split.
      {"あいうえおかきくけこさ.mag", "あいうえおかきくけ…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    delete window;
    window = nullptr;
    dir = test::ScratchDir("captions");
    std::string name;
    // The host's file names are UTF-8; the filer sees them in CP932.
    ASSERT_TRUE(host::Utf8FromCp932(c.file, name));
    Picture(name, 64, 48);
    filertest::Drawn().clear();
    Open(dir + "/" + c.file);
    bool drawn = false;
    for (const filertest::DrawnText& t : filertest::Drawn())
      drawn |= t.text == c.caption && t.x == 8 && t.y == 3;
    EXPECT_TRUE(drawn);
  }
}

TEST_F(FilerTest, TheSystemMenuHasChangeDirectoryAndAbout) {
  Picture("a.mag", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  HMENU menu = GetSystemMenu(w.hwnd, FALSE);
  int n = GetMenuItemCount(menu);
  ASSERT_GE(n, 3);
  EXPECT_EQ(GetMenuState(menu, n - 3, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  char text[64];
  EXPECT_EQ(GetMenuItemID(menu, n - 2), kSysChangeDirectory);
  GetMenuString(menu, n - 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "ディレクトリーの変更...");
  EXPECT_EQ(GetMenuItemID(menu, n - 1), kSysAbout);
  GetMenuString(menu, n - 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "KovaFilerについて...");
}

TEST_F(FilerTest, TheSystemMenuChangesTheDirectoryAndShowsTheAboutBox) {
  filertest::DialogAnswer host;
  Picture("a.mag", 64, 48);
  std::string other = test::ScratchDir("other");
  test::WriteBytes(other + "/x.pi", {'x'});
  FilerWindow& w = Open(dir + "/a.mag");

  // Cancelled: nothing changes.
  SendMessage(w.hwnd, WM_SYSCOMMAND, kSysChangeDirectory, 0);
  EXPECT_EQ(host.seen.title, "ディレクトリー");
  EXPECT_EQ(host.seen.initialDir, dir);  // the directory shown
  EXPECT_EQ(host.seen.fileName, "a.mag");  // the file whose path was composed last
  ASSERT_EQ(host.seen.filters.size(), 5u);
  EXPECT_EQ(host.seen.filters[0].description, "全ての形式");
  EXPECT_EQ(host.seen.filters[0].patterns, "*.bmp;*.mag;*.mki;*.pi");
  EXPECT_EQ(host.seen.filters[3].patterns, "*.mki");
  EXPECT_EQ(host.seen.filters[4].patterns, "*.bmp");
  EXPECT_EQ(std::string(w.Pattern()), PatternOf(".mag"));

  // A chosen file: its directory with its extension.
  host.answer = other + "/x.pi";
  SendMessage(w.hwnd, WM_SYSCOMMAND, kSysChangeDirectory, 0);
  EXPECT_EQ(std::string(w.Pattern()), other + "/*.pi");
  EXPECT_EQ(w.List().count, 1);

  SendMessage(w.hwnd, WM_SYSCOMMAND, kSysAbout, 0);
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().caption, "KovaFiler");
  EXPECT_EQ(host.boxes.back().text.rfind("KovaFiler Ver.1.30\n", 0), 0u);
  EXPECT_EQ(host.boxes.back().style, MB_ICONINFORMATION);
}

TEST_F(FilerTest, ARightClickClosesAndTheNextStartShowsTheSameDirectory) {
  Pictures(2);
  FilerWindow& w = Open(dir + "/p01.mag");
  MoveWindow(w.hwnd, 30, 40, 300, 300, TRUE);
  Drain();
  RECT r;
  GetWindowRect(w.hwnd, &r);
  SendMessage(w.hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(IsWindow(w.hwnd));
  EXPECT_EQ(ReadSetting("AttrX"), "30");
  EXPECT_EQ(ReadSetting("AttrY"), "40");
  EXPECT_EQ(ReadSetting("AttrW"), std::to_string(r.right - r.left));
  EXPECT_EQ(ReadSetting("AttrH"), std::to_string(r.bottom - r.top));
  EXPECT_EQ(ReadSetting("LastView"), PatternOf(".mag"));

  delete window;
  window = nullptr;
  FilerWindow& again = Open("");
  EXPECT_EQ(std::string(again.Pattern()), PatternOf(".mag"));
  EXPECT_EQ(again.List().count, 2);
  GetWindowRect(again.hwnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
}

TEST_F(FilerTest, WithoutAPathOrALastViewTheGridIsEmpty) {
  FilerWindow& w = Open("");
  EXPECT_STREQ(w.Pattern(), "");
  EXPECT_EQ(w.List().count, 0);
}

TEST_F(FilerTest, AHandedOverPathSwitchesTheRestoredWindowAndFreesTheBlock) {
  Picture("a.mag", 64, 48);
  Picture("x.pi", 64, 48);
  Picture("y.pi", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  ShowWindow(w.hwnd, SW_MINIMIZE);
  std::string text = "\"" + dir + "/x.pi\"";  // a path with blanks comes quoted
  HGLOBAL block = test::GlobalBlock(test::Bytes(text.begin(), text.end() + 1));
  EXPECT_EQ(SendMessage(w.hwnd, kFilerHandOverMessage, 0, MAKELPARAM(block, 0)), 0);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_FALSE(IsIconic(w.hwnd));
  EXPECT_EQ(std::string(w.Pattern()), PatternOf(".pi"));
  EXPECT_EQ(w.List().count, 2);

  // A path too long for the filer is refused whole, not cut to another one.
  std::string tooLong = dir + "/" + std::string(MAX_PATH_BYTES, 'a') + ".mag";
  block = test::GlobalBlock(test::Bytes(tooLong.begin(), tooLong.end() + 1));
  SendMessage(w.hwnd, kFilerHandOverMessage, 0, MAKELPARAM(block, 0));
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(std::string(w.Pattern()), PatternOf(".pi"));
}

TEST_F(FilerTest, ASecondStartHandsItsPathOverAndEnds) {
  Picture("a.mag", 64, 48);
  Picture("x.pi", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  // Without a path nothing changes (and no second filer starts).
  char empty[] = "";
  EXPECT_EQ(FilerMain(GetProgramInstance(), 0, empty, SW_SHOW), 0);
  EXPECT_EQ(std::string(w.Pattern()), PatternOf(".mag"));
  std::string path = dir + "/x.pi";
  EXPECT_EQ(FilerMain(GetProgramInstance(), 0, path.data(), SW_SHOW), 0);
  EXPECT_EQ(std::string(w.Pattern()), PatternOf(".pi"));
}

// No fixed count: entry numbers go past 16 bits, and a folder of more than
// 4096 pictures is listed, sorted and scrolled to its last file.
TEST_F(FilerTest, TheListGrowsAsFarAsTheFolderGoes) {
  ThumbnailList list;
  char name[16];
  constexpr int kNames = 70000;
  for (int i = 0; i < kNames; ++i) {
    std::snprintf(name, sizeof name, "F%05d.MAG", i);
    ASSERT_EQ(AddToThumbnailList(list, name), 1);
  }
  EXPECT_EQ(list.count, kNames);
  EXPECT_STREQ(EntryAt(list, 65536)->name, "F65536.MAG");
  EXPECT_STREQ(EntryAt(list, kNames - 1)->name, "F69999.MAG");
  EXPECT_EQ(EntryAt(list, kNames), nullptr);
  ClearThumbnailList(list);
  EXPECT_EQ(list.count, 0);

  constexpr int kFiles = 5000;
  for (int i = kFiles - 1; i >= 0; --i) {
    std::snprintf(name, sizeof name, "q%04d.mag", i);
    test::WriteBytes(dir + "/" + name, test::Bytes{'x'});
  }
  FilerWindow& w = Open(dir + "/q0000.mag");
  ASSERT_EQ(w.List().count, kFiles);
  SetClient(300, 200);  // 2 x 2 cells
  SendMessage(w.hwnd, WM_VSCROLL, SB_THUMBPOSITION, kFiles);
  EXPECT_EQ(w.ScrollRow(), kFiles / 2 - 2);
  EXPECT_EQ(PathAt(w.PositionOf(3)), dir + "/q4999.mag");
  EXPECT_EQ(w.HitTest({200, 200}), 3);
}

}  // namespace
