// The filer on an archive: its pictures as thumbnails through the real
// plug-ins, which read the members through the platform's file calls, and a
// member dragged out as a real file in the user's cache folder.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "archive_maker.h"
#include "filer_fixture.h"
#include "shell.h"
#include "thumbnail_decoder.h"
#include "user/headless_desktop.h"

using filertest::FilerTest;

namespace {

TEST_F(FilerTest, AZipShowsItsPicturesAsThumbnails) {
  Setting("DecKovaPath", KOVA_DECKOVA);
  std::vector<test::ZipMember> members = {{"readme.txt", {'h', 'i'}}};
  std::vector<std::string> mags;
  for (const auto& e : std::filesystem::directory_iterator(KOVA_SAMPLES_DIR)) {
    std::string name = e.path().filename().string();
    if (e.path().extension() == ".mag") mags.push_back(name);
    if (e.path().extension() == ".mag" || e.path().extension() == ".pi")
      members.push_back({name, test::ReadBytes(e.path().string())});
  }
  std::sort(mags.begin(), mags.end());
  std::string archive = dir + "/pics.zip";
  test::WriteZip(archive, members);
  FilerWindow& w = Open(archive);
  EXPECT_EQ(std::string(w.Pattern()), archive + "/*.mag");
  ASSERT_EQ(w.List().count, static_cast<int>(mags.size()));
  for (int p = 0; p < w.List().count; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(PathAt(p), archive + "/" + mags[p]);
    ThumbnailEntry* entry = EntryAt(w.List(), p);
    if (entry->thumbnail == 0) {
      ASSERT_EQ(w.DecodeThumbnailAt(p), 1);
    }
    filertest::ExpectThumbnailOf(entry->thumbnail, PathAt(p).c_str());
  }
}

TEST_F(FilerTest, AFolderInsideAnArchiveShowsAsAFolder) {
  std::string fake = "FAKE 64 48 bands\n";
  test::Bytes picture(fake.begin(), fake.end());
  std::string archive = dir + "/pics.lzh";
  test::WriteBytes(archive, test::StoredLzh({{"top.mag", picture},
                                             {"sub/a.mag", picture},
                                             {"sub/b.mag", picture}}));
  FilerWindow& w = Open(archive + "/sub");
  EXPECT_EQ(std::string(w.Pattern()), archive + "/sub/*.mag");
  EXPECT_EQ(w.List().count, 2);
}

// An archive that cannot be listed, or holds no picture, shows as an empty
// folder whose title and grid say why, not as the folder that holds it.
TEST_F(FilerTest, AnArchiveThatCannotBeShownSaysWhyInTheTitle) {
  test::Bytes two = test::StoredLzh({{"a.mag", {'a'}}, {"b.mag", {'b', 'b'}}});
  struct Case {
    const char* name;
    test::Bytes bytes;
    const char* reason;
  } cases[] = {
      {"cut.lzh", test::Bytes(two.begin(), two.end() - 3), "書庫が途中で切れています"},
      {"notes.lzh", test::StoredLzh({{"a.txt", {'h', 'i'}}}), "書庫に画像がありません"},
  };
  std::string picture = dir + "/beside.mag";
  test::WriteBytes(picture, {'x'});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string archive = dir + "/" + c.name;
    test::WriteBytes(archive, c.bytes);
    delete window;  // each case is a start of the filer on its archive
    window = nullptr;
    filertest::Drawn().clear();
    FilerWindow& w = Open(archive);
    EXPECT_EQ(std::string(w.Pattern()), archive + "/*.mag");
    EXPECT_EQ(w.List().count, 0);
    char title[kFormatBufferBytes];
    GetWindowText(w.hwnd, title, sizeof title);
    EXPECT_EQ(std::string(title), "KovaFiler - " + archive + "/*.mag (" + c.reason + ")");
    bool said = false;
    for (const filertest::DrawnText& t : filertest::Drawn())
      said |= t.text == c.reason && t.x == 8 && t.y == 8;
    EXPECT_TRUE(said);
  }
}

TEST_F(FilerTest, ADraggedMemberArrivesAsAFileInTheCacheFolder) {
  std::string cache = dir + "/cache";
  // Set before the drag so that the extracted file lands in the scratch folder and not in the real
  // user's cache.
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  std::string fake = "FAKE 64 48 bands\n";
  std::string archive = dir + "/pics.lzh";
  test::WriteBytes(archive, test::StoredLzh({{"a.mag", test::Bytes(fake.begin(), fake.end())},
                                             {"b.mag", test::Bytes(fake.begin(), fake.end())}}));
  // Kept to show at the end that dragging a member out leaves the archive unchanged.
  const test::Bytes before = test::ReadBytes(archive);
  FilerWindow& w = Open(archive);
  SetClient(300, 200);
  KWindow target(nullptr, "target");
  target.exStyle = WS_EX_ACCEPTFILES;
  target.x = 600;
  target.y = 300;
  target.Create(SW_SHOW);
  POINT pt = {10, 20};
  ClientToScreen(target.hwnd, &pt);
  // The pointer is put over the target beforehand, because the messages below carry points inside
  // the filer. The drop goes to the window under the pointer, not to those points.
  SetCursorPos(pt.x, pt.y);
  // A press on the second cell, then the first move with the button held.
  user::TheNullDriver().SetKeyDown(VK_LBUTTON, true);
  SendMessage(w.hwnd, WM_LBUTTONDOWN, 0, CellPoint(1));
  SendMessage(w.hwnd, WM_MOUSEMOVE, 0, CellPoint(1));
  user::TheNullDriver().SetKeyDown(VK_LBUTTON, false);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, target.hwnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
  char dropped[MAX_PATH_BYTES] = "";
  DragQueryFile(msg.wParam, 0, dropped, sizeof dropped);
  // Releases the drop block, so the path has to be copied out first.
  DragFinish(msg.wParam);
  // The archive's name becomes a folder in the cache path, and b.mag shows that the second cell
  // was dragged, not the first.
  EXPECT_EQ(std::string(dropped), cache + "/kova/drag/pics.lzh/b.mag");
  EXPECT_EQ(test::ReadBytes(dropped), test::Bytes(fake.begin(), fake.end()));
  EXPECT_EQ(test::ReadBytes(archive), before);
  target.Destroy();
  unsetenv("XDG_CACHE_HOME");
}

}  // namespace
