#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "kernel.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Host (UTF-8) names; the test sources themselves are compiled to CP932.
std::string Host(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

std::vector<std::string> Names(const std::string& pattern) {
  std::vector<std::string> names;
  ffblk block;
  for (int r = findfirst(pattern.c_str(), &block, 0); r == 0; r = findnext(&block))
    names.push_back(block.ff_name);
  return names;
}

bool IsStandInShape(const std::string& name, const std::string& ext) {
  if (name.size() != 9 + ext.size() || name[0] != '~' || name.substr(9) != ext) return false;
  for (size_t i = 1; i < 9; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Files CP932 cannot name beside ones it can, in a folder of their own.
class StandInNames : public testing::Test {
 protected:
  void SetUp() override {
    dir = test::ScratchDir(std::string("stand_in_") +
                           testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const std::string& name : hostNames) test::WriteBytes(dir + "/" + name, {Byte(name)});
    test::WriteBytes(dir + "/plain.mag", {9});
  }
  // The first byte of each file tells it apart.
  static BYTE Byte(const std::string& name) { return static_cast<BYTE>(name.size()); }
  std::string StandInOf(const std::string& hostName) const {
    for (const host::FolderEntry& e : host::ListFolder(dir))
      if (e.hostName == hostName) return e.cp932Name;
    return "";
  }

  std::string dir;
  const std::vector<std::string> hostNames = {Host(u8"café.mag"), Host(u8"한국.mag"),
                                              Host(u8"😀.MAG"), Host(u8"¥.pi")};
};

}  // namespace

TEST_F(StandInNames, DirectorySearchListsAShortStableNameThatKeepsTheExtension) {
  std::vector<std::string> mags = Names(dir + "/*.mag");
  ASSERT_EQ(mags.size(), 4u);  // café, 한국, 😀 (".MAG" matches too) and plain
  EXPECT_EQ(mags.front(), "plain.mag");  // "~" sorts after the letters
  struct Case {
    std::string hostName;
    std::string ext;
  } cases[] = {{hostNames[0], ".mag"}, {hostNames[1], ".mag"}, {hostNames[2], ".MAG"},
               {hostNames[3], ".pi"}};  // U+00A5 would come back as another name
  for (const Case& c : cases) {
    std::string standIn = StandInOf(c.hostName);
    EXPECT_TRUE(IsStandInShape(standIn, c.ext)) << standIn;
    EXPECT_EQ(StandInOf(c.hostName), standIn) << "the same each time";
  }
  EXPECT_EQ(Names(dir + "/*.pi"), (std::vector<std::string>{StandInOf(hostNames[3])}));
  EXPECT_EQ(StandInOf("plain.mag"), "plain.mag");  // names CP932 holds stay
}

TEST_F(StandInNames, EveryFileCallReachesTheRealFile) {
  for (const std::string& hostName : hostNames) {
    std::string path = dir + "/" + StandInOf(hostName);
    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR) << hostName;
    BYTE b = 0;
    EXPECT_EQ(_lread(f, &b, 1), 1u);
    EXPECT_EQ(b, Byte(hostName)) << hostName;
    _lclose(f);
    // A save under the stand-in replaces the real file; no file of the
    // stand-in's name appears.
    f = _lcreat(path.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR) << hostName;
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(test::ReadBytes(dir + "/" + hostName), (test::Bytes{'n', 'e', 'w'})) << hostName;
    EXPECT_FALSE(fs::exists(path)) << hostName;
  }
  ffblk block;
  ASSERT_EQ(findfirst((dir + "/*.pi").c_str(), &block, 0), 0);
  EXPECT_EQ(block.ff_fsize, 3);  // the size of the real file
}

TEST_F(StandInNames, ANameAlreadyInTheFolderMovesTheStandInOn) {
  std::string first = StandInOf(hostNames[0]);
  test::WriteBytes(dir + "/" + first, {42});  // a real file of that very name
  std::string moved = StandInOf(hostNames[0]);
  EXPECT_NE(moved, first);
  EXPECT_TRUE(IsStandInShape(moved, ".mag"));
  std::vector<std::string> all = Names(dir + "/*");
  EXPECT_EQ(std::count(all.begin(), all.end(), first), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), moved), 1);
  // The exact name opens the real file of that name, the new stand-in café.
  HFILE f = _lopen((dir + "/" + first).c_str(), OF_READ);
  BYTE b = 0;
  ASSERT_NE(f, HFILE_ERROR);
  _lread(f, &b, 1);
  _lclose(f);
  EXPECT_EQ(b, 42);
  std::string resolved;
  ASSERT_TRUE(host::ResolvePath((dir + "/" + moved).c_str(), resolved));
  EXPECT_EQ(resolved, dir + "/" + hostNames[0]);
}

TEST_F(StandInNames, HostPathsTitlesAndFoldersUseThem) {
  // (Macros quote their arguments as narrow text: the non-CP932 names stay
  // in variables.)
  const std::string folder = dir + "/" + Host(u8"Épreuves");
  const std::string summer = folder + "/" + Host(u8"été.mag");
  const std::string absent = folder + "/" + Host(u8"absent😀.mag");
  fs::create_directories(folder);
  test::WriteBytes(summer, {7});
  test::WriteBytes(folder + "/a.mag", {8});
  // A path from the host (dialog, command line, drop) comes in with stand-ins.
  std::string cp932;
  ASSERT_TRUE(host::Cp932PathFromHost(summer, cp932));
  std::string hostPath;
  ASSERT_TRUE(host::ResolvePath(cp932.c_str(), hostPath));
  EXPECT_EQ(hostPath, summer);
  std::string unchanged = cp932;
  EXPECT_FALSE(host::Cp932PathFromHost(absent, unchanged));
  std::string plain;
  ASSERT_TRUE(host::Cp932PathFromHost(folder + "/a.mag", plain));
  EXPECT_EQ(Names(plain.substr(0, plain.rfind('/')) + "/a.*"), (std::vector<std::string>{"a.mag"}));

  // Titles show the real names, wherever the path stands in the text.
  struct Case {
    std::string title;
    std::string shown;
  } cases[] = {
      {"Kova - " + cp932, "Kova - " + summer},
      {"KovaFiler - " + cp932.substr(0, cp932.rfind('/')) + "/*.mag",
       "KovaFiler - " + folder + "/*.mag"},
      {"Kova - " + dir + "/~00000000.mag", "Kova - " + dir + "/~00000000.mag"},  // no such file
      {"Kova - " + dir + "/plain.mag", "Kova - " + dir + "/plain.mag"},
      {"画像 " + dir + "/" + StandInOf(hostNames[1]),
       Host(u8"画像 ") + dir + "/" + hostNames[1]},
  };
  for (const Case& c : cases) {
    std::string shown;
    ASSERT_TRUE(host::DisplayTextFromCp932(c.title, shown)) << c.title;
    EXPECT_EQ(shown, c.shown);
  }
  std::string shown;
  EXPECT_FALSE(host::DisplayTextFromCp932("\x81", shown));  // a lead byte alone
}

// A name shown without its folder (a thumbnail's caption, the information
// dialog's name in capitals) shows the real name too, once the folder has
// been listed; other words stay as they are.
TEST_F(StandInNames, ANameWithoutItsFolderShowsTheRealName) {
  const std::string cafe = StandInOf(hostNames[0]);
  std::string upper = cafe;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {cafe, hostNames[0]},
      {"FileName : " + upper, Host(u8"FileName : CAFé.MAG")},
      {StandInOf(hostNames[2]) + " " + cafe, hostNames[2] + " " + hostNames[0]},
      {"~0000000.mag", "~0000000.mag"},
      {"x" + cafe, "x" + cafe},  // inside a word
  };
  for (const Case& c : cases) {
    std::string shown;
    ASSERT_TRUE(host::DisplayTextFromCp932(c.text, shown)) << c.text;
    EXPECT_EQ(shown, c.shown);
  }
}

// A new file CP932 cannot name is created under its real name through the
// path Cp932PathForNewFile gives, in a folder CP932 cannot name either; an
// existing one is reached as by Cp932PathFromHost.
TEST_F(StandInNames, ANewFileIsCreatedUnderItsRealName) {
  const std::string folder = dir + "/" + Host(u8"Ñu");
  fs::create_directories(folder);
  struct Case {
    std::string hostPath;
  } cases[] = {{folder + "/" + Host(u8"naïve.png")}, {dir + "/" + Host(u8"😀.pi")},
               {folder + "/plain.mag"}, {dir + "/" + hostNames[0]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostPath);
    std::string cp932;
    ASSERT_TRUE(host::Cp932PathForNewFile(c.hostPath, cp932));
    std::string shown;
    ASSERT_TRUE(host::DisplayTextFromCp932(cp932, shown));
    EXPECT_EQ(shown, c.hostPath);
    HFILE f = _lcreat(cp932.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(test::ReadBytes(c.hostPath), (test::Bytes{'n', 'e', 'w'}));
  }
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
  std::string none;
  const std::string nowhere = dir + "/" + Host(u8"nowhere😀") + "/x.mag";  // no such folder
  EXPECT_FALSE(host::Cp932PathForNewFile(nowhere, none));
}
