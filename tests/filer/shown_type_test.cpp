// The kind of picture the filer shows: the menu bar's choice of one kind or
// all of them, which pictures it lists and in which order, what the next
// picture or start shows after it, why an empty grid is empty, and the key
// that changes the directory.
#include <iterator>
#include <vector>

#include "filer_commands.h"
#include "filer_fixture.h"
#include "grid_keys.h"
#include "user/headless_desktop.h"

using filertest::FilerTest;

namespace {

std::string Title(HWND hwnd) {
  char title[MAX_PATH_BYTES];
  GetWindowText(hwnd, title, sizeof title);
  return title;
}

std::vector<std::string> Names(const FilerWindow& w) {
  std::vector<std::string> names;
  for (int p = 0; p < w.List().count; ++p) names.push_back(EntryAt(w.List(), p)->name);
  return names;
}

// Whether the menu bar's item id is checked, and grayed.
bool Checked(HWND hwnd, UINT id) {
  return (GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
bool Grayed(HWND hwnd, UINT id) {
  return (GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The texts drawn at the top left of the client area, where an empty grid
// says why it is empty.
std::vector<std::string> Reason() {
  std::vector<std::string> lines;
  for (const filertest::DrawnText& t : filertest::Drawn())
    if (t.x == 8 && (t.y == 8 || t.y == 26)) lines.push_back(t.text);
  return lines;
}

class ShownTypeTest : public FilerTest {
 protected:
  std::string All(const std::string& folder) { return folder + "/*.bmp;*.mag;*.mki;*.pi"; }
};

// Each item of the kind menu lists the directory shown with that kind, or
// with every kind in the order of the names; the title says the pattern and
// the item shown is checked. Files of other extensions never show.
TEST_F(ShownTypeTest, TheKindMenuShowsTheDirectoryInEachKindOrAllInNameOrder) {
  for (const char* name : {"b.mag", "A.pi", "c.mki", "d.BMP", "a.mag", "B.PI"}) Picture(name, 64, 48);
  test::WriteBytes(dir + "/notes.txt", {'x'});
  test::WriteBytes(dir + "/e.png", {'x'});
  FilerWindow& w = Open(dir + "/b.mag");
  EXPECT_TRUE(Checked(w.hwnd, kCmdShowType));
  struct Case {
    WORD command;
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {kCmdShowType + 1, PatternOf(".pi"), {"A.pi", "B.PI"}},
      {kCmdShowType + 2, PatternOf(".mki"), {"c.mki"}},
      {kCmdShowType + 3, PatternOf(".bmp"), {"d.BMP"}},
      {kCmdShowAllTypes, All(dir), {"a.mag", "A.pi", "b.mag", "B.PI", "c.mki", "d.BMP"}},
      {kCmdShowType, PatternOf(".mag"), {"a.mag", "b.mag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    SendMessage(w.hwnd, WM_COMMAND, c.command, 0);
    Drain();
    EXPECT_EQ(std::string(w.Pattern()), c.pattern);
    EXPECT_EQ(Names(w), c.names);
    EXPECT_EQ(Title(w.hwnd).rfind("KovaFiler - " + c.pattern, 0), 0u) << Title(w.hwnd);
    for (WORD id = kCmdShowType; id <= kCmdShowAllTypes; ++id)
      EXPECT_EQ(Checked(w.hwnd, id), id == c.command) << id;
  }
  // The cells show the new list: each kind's thumbnails come from its own
  // plug-in (here the fake MAG decoder, and none for Pi).
  SendMessage(w.hwnd, WM_COMMAND, kCmdShowAllTypes, 0);
  Drain();
  for (int i = 0; i < 10 && w.Loading(); ++i) Tick();
  EXPECT_NE(EntryAt(w.List(), 0)->thumbnail, static_cast<HBITMAP>(0));  // a.mag
  EXPECT_EQ(EntryAt(w.List(), 1)->thumbnail, static_cast<HBITMAP>(0));  // A.pi
  EXPECT_NE(EntryAt(w.List(), 2)->thumbnail, static_cast<HBITMAP>(0));  // b.mag
}

// By default the filer shows one kind, the one of the picture it was given
// last; once all kinds are chosen, a picture, a folder and the next start
// show all of their folder's pictures, until one kind is chosen again.
// A file that is no picture still shows its own extension.
TEST_F(ShownTypeTest, AllKindsStayChosenForTheNextPictureFolderAndStart) {
  std::string other = test::ScratchDir("other");
  test::WriteBytes(other + "/x.pi", {'x'});
  struct Case {
    std::string lastView;  // remembered before the start
    std::string start;
    std::string pattern;
  } cases[] = {
      {other + "/*.pi", dir + "/a.mag", PatternOf(".mag")},
      {All(other), dir + "/a.mag", All(dir)},
      {All(other), dir + "/A.BMP", All(dir)},
      {All(other), dir, All(dir)},
      {All(other), dir + "/", All(dir)},
      {All(other), dir + "/notes.txt", PatternOf(".txt")},
      {All(other), "", All(other)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastView + " then " + c.start);
    delete window;
    window = nullptr;
    Setting("LastView", c.lastView);
    EXPECT_EQ(std::string(Open(c.start).Pattern()), c.pattern);
  }
  // While the filer runs.
  delete window;
  window = nullptr;
  FilerWindow& w = Open(dir + "/a.mag");
  SendMessage(w.hwnd, WM_COMMAND, kCmdShowAllTypes, 0);
  w.SetDirectory((other + "/x.pi").c_str());
  EXPECT_EQ(std::string(w.Pattern()), All(other));
  SendMessage(w.hwnd, WM_COMMAND, kCmdShowType, 0);
  EXPECT_EQ(std::string(w.Pattern()), other + "/*.mag");
  w.SetDirectory((other + "/x.pi").c_str());
  EXPECT_EQ(std::string(w.Pattern()), other + "/*.pi");
  SendMessage(w.hwnd, WM_COMMAND, kCmdShowAllTypes, 0);
  SendMessage(w.hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(ReadSetting("LastView"), All(other));
}

// An empty grid says at its top left why, and what to do; a grid with
// files says nothing of the kind.
TEST_F(ShownTypeTest, AnEmptyGridSaysWhyItIsEmpty) {
  Picture("a.mag", 64, 48);
  std::string empty = test::ScratchDir("empty");
  struct Case {
    std::string lastView, start;
    std::vector<std::string> reason;
  } cases[] = {
      {"", "", {"ディレクトリーが選ばれていません", "Ctrl+L でディレクトリーを選んで下さい"}},
      {"", dir + "/none.bmp",
       {"このディレクトリーには *.bmp のファイルがありません", "他の形式は「種類」メニューで選べます"}},
      {All(dir), empty, {"このディレクトリーには画像ファイルがありません", "Ctrl+L でディレクトリーを変えられます"}},
      {dir + "/gone/*.mag", "", {"ディレクトリーが見つかりません", "Ctrl+L でディレクトリーを変えられます"}},
      {"", dir + "/a.mag", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastView + " then " + c.start);
    delete window;
    window = nullptr;
    Setting("LastView", c.lastView);
    filertest::Drawn().clear();
    FilerWindow& w = Open(c.start);
    EXPECT_EQ(Reason(), c.reason);
    // Without a directory there is no kind to choose.
    EXPECT_EQ(Grayed(w.hwnd, kCmdShowAllTypes), w.Pattern()[0] == 0);
  }
  SendMessage(window->hwnd, WM_COMMAND, kCmdShowType + 3, 0);
  filertest::Drawn().clear();
  InvalidateRect(window->hwnd, nullptr, FALSE);
  Drain();
  EXPECT_EQ(Reason(), (std::vector<std::string>{"このディレクトリーには *.bmp のファイルがありません",
                                                "他の形式は「種類」メニューで選べます"}));
  // Nothing shown: the kinds change nothing.
  delete window;
  window = nullptr;
  Setting("LastView", "");
  FilerWindow& none = Open("");
  SendMessage(none.hwnd, WM_COMMAND, kCmdShowAllTypes, 0);
  EXPECT_STREQ(none.Pattern(), "");
}

// Ctrl+L (not L alone) and the menu bar's item open the change-directory
// dialog, as the system menu's item does; the menu shows the key.
TEST_F(ShownTypeTest, CtrlLAndTheMenuBarChangeTheDirectory) {
  filertest::DialogAnswer host;
  Picture("a.mag", 64, 48);
  std::string other = test::ScratchDir("other");
  test::WriteBytes(other + "/x.pi", {'x'});
  test::WriteBytes(other + "/y.mag", {'x'});
  FilerWindow& w = Open(dir + "/a.mag");
  char text[64];
  GetMenuString(GetMenu(w.hwnd), kCmdChangeDirectory, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&D/ディレクトリーの変更...\tCtrl+L");
  HACCEL keys = LoadAccelerators(0, kFilerKeysName);

  MSG plain = {w.hwnd, WM_KEYDOWN, 'L', 1, 0, {}};
  EXPECT_FALSE(TranslateAccelerator(w.hwnd, keys, &plain));
  Drain();
  EXPECT_EQ(host.asked, 0);

  host.answer = other + "/x.pi";
  user::TheNullDriver().SetKeyDown(VK_CONTROL, true);
  MSG ctrlL = {w.hwnd, WM_KEYDOWN, 'L', 1, 0, {}};
  EXPECT_TRUE(TranslateAccelerator(w.hwnd, keys, &ctrlL));
  user::TheNullDriver().SetKeyDown(VK_CONTROL, false);
  Drain();
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(host.seen.title, "ディレクトリー");
  EXPECT_EQ(std::string(w.Pattern()), other + "/*.pi");

  host.answer = other + "/y.mag";
  SendMessage(w.hwnd, WM_COMMAND, kCmdChangeDirectory, 0);
  EXPECT_EQ(host.asked, 2);
  EXPECT_EQ(std::string(w.Pattern()), other + "/*.mag");
}

}  // namespace
