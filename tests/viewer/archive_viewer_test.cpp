// The viewer on pictures inside an archive: an archive opens as the folder
// of its first picture, next and previous step through its members, its
// companion documents show in the information, and the save command never
// writes into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_maker.h"
#include "command_ids.h"
#include "image_information.h"
#include "shown_picture_fixture.h"

namespace {

using test::Bytes;

class ArchiveViewerTest : public test::ShownPictureTest {
 protected:
  // pics.lzh: a.mag, b.mag, a.txt, sub/c.mag and sub/d.mag (pictures of
  // different widths, so each is known by its size), and a.pi.
  void SetUp() override {
    ShownPictureTest::SetUp();
    std::vector<test::StoredMember> members;
    int width = 64;
    for (const char* name : {"a.mag", "b.mag", "sub/c.mag", "sub/d.mag"}) {
      std::string file = File("picture.mag");
      test::WriteMag(file, width, 32);
      members.push_back({name, test::ReadBytes(file)});
      std::remove(file.c_str());
      width += 8;
    }
    members.push_back({"a.txt", Bytes{'h', 'i'}});
    archive = File("pics.lzh");
    test::WriteBytes(archive, test::StoredLzh(members));
  }
  std::string Path() const { return window->path; }
  int Width() const { return window->HasImage() ? window->current.width : 0; }
  std::string archive;
};

TEST_F(ArchiveViewerTest, AnArchiveShowsItsFirstPictureAndStepsThroughItsFolder) {
  Open(archive);
  ASSERT_TRUE(window->HasImage());
  EXPECT_EQ(Path(), archive + "/a.mag");
  EXPECT_EQ(Title(), "Kova - " + archive + "/a.mag");
  EXPECT_EQ(Width(), 64);
  EXPECT_EQ(TheViewerState().documentPresent, 1) << "a.txt beside it in the archive";
  std::vector<char> text(kInfoTextBytes);
  BuildInformationText(window->path, window->current, 0, text.data());
  EXPECT_NE(std::string(text.data()).find("】\r\nhi\r\n[EOF]"), std::string::npos) << text.data();
  struct Step {
    WORD command;
    const char* shown;
    int width;
  } steps[] = {
      {kCmdNext, "/b.mag", 72}, {kCmdNext, "/b.mag", 72}, {kCmdPrevious, "/a.mag", 64}};
  for (const Step& s : steps) {
    Command(s.command);
    Drain();
    EXPECT_EQ(Path(), archive + s.shown);
    EXPECT_EQ(Width(), s.width);
  }
}

TEST_F(ArchiveViewerTest, AMemberInAFolderOfTheArchiveOpensDirectly) {
  Open(archive + "/sub/d.mag");
  EXPECT_EQ(Path(), archive + "/sub/d.mag");
  EXPECT_EQ(Width(), 88);
  EXPECT_EQ(TheViewerState().documentPresent, 0);
  Command(kCmdPrevious);
  Drain();
  EXPECT_EQ(Path(), archive + "/sub/c.mag");
  EXPECT_EQ(Width(), 80);
}

// A folder of the archive without pictures is a folder, as one on disk is.
TEST_F(ArchiveViewerTest, AFolderOfTheArchiveIsRefusedAsAFolder) {
  const std::string notes = File("notes.lzh");
  test::WriteBytes(notes, test::StoredLzh({{"a.txt", Bytes{'h', 'i'}}, {"sub/b.txt", Bytes{'x'}}}));
  Open();
  TakeMessages();
  EXPECT_EQ(window->OpenPath((notes + "/sub").c_str()), 0);
  const std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("フォルダは表示出来ません"), std::string::npos) << messages[0];
}

// What cannot be read out of an archive says what the archive says, in
// the viewer's words; the shown picture stays.
TEST_F(ArchiveViewerTest, AnArchiveOrMemberThatCannotBeReadSaysWhy) {
  Bytes good = test::ReadBytes(archive);
  Bytes badCrc = good;
  badCrc[2 + 20 + 5 + 2 + 40] ^= 0x55;  // in the data of the first member, a.mag
  test::WriteBytes(File("crc.lzh"), badCrc);
  test::WriteBytes(File("cut.lzh"), Bytes(good.begin(), good.end() - 40));
  test::WriteBytes(File("notes.lzh"), test::StoredLzh({{"a.txt", Bytes{'h', 'i'}}}));
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {File("crc.lzh") + "/a.mag", "データが壊れています (CRC が合いません)"},
      {File("cut.lzh"), "書庫が途中で切れています"},
      {File("notes.lzh"), "書庫に画像がありません"},
  };
  Open();
  const int width = Width();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TakeMessages();
    EXPECT_EQ(window->OpenPath(c.path.c_str()), 0);
    const std::vector<std::string> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
    EXPECT_EQ(Width(), width);
  }
}

TEST_F(ArchiveViewerTest, SavingProposesTheArchivesFolderAndRefusesTheArchive) {
  Open(archive + "/b.mag");
  const Bytes before = test::ReadBytes(archive);
  std::string offered;
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
               offered = test::ItemText(dialog, kSaveFileNameEdit);
               test::Type(dialog, kSaveFileNameEdit, (archive + "/new.mag").c_str());
               test::Click(GetDlgItem(dialog, IDOK));
             }});
  EXPECT_EQ(offered, dir + "/b.mag");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                "書庫の中には保存出来ません。書庫のあるフォルダーに保存してください"});
  EXPECT_EQ(test::ReadBytes(archive), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"pics.lzh"});
  // The proposed name saves beside the archive.
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) { test::Click(GetDlgItem(dialog, IDOK)); }});
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Files(), (std::vector<std::string>{"b.mag", "pics.lzh"}));
}

}  // namespace
