/*
 * Checks the list of picture names that ScanImageList builds from a folder and a pattern: which
 * files it takes, how it orders them, how a path is looked up in it and how its storage grows and
 * goes back to nothing. Each test has a scratch directory and one list of its own, cleared in
 * TearDown. Most tests write one-byte files, scan the folder and compare NameOf position by
 * position. The growth test needs no files, since it adds its names directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "image_list.h"
#include "test_support.h"

namespace {

class ImageListTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearImageList(list); }
  void Touch(const std::string& name) { test::WriteBytes(dir + "/" + name, {1}); }
  std::string dir = test::ScratchDir("list");
  ImageList list;
};

TEST_F(ImageListTest, KeepsTheFilesOfOneExtensionSortedByName) {
  for (const char* name : {"D.MAG", "b.mag", "c.pi", "a.mag", "notes.txt"}) Touch(name);
  ASSERT_EQ(ScanImageList(list, (dir + "/*.mag").c_str()), 3);
  EXPECT_STREQ(NameOf(list, 0), "a.mag");  // as on disk, case aside
  EXPECT_STREQ(NameOf(list, 1), "b.mag");
  EXPECT_STREQ(NameOf(list, 2), "D.MAG");
  EXPECT_STREQ(list.order[1], "b.mag");
  // Only the file name counts, the directory is not looked at; another case
  // finds the entry when no name is exact.
  EXPECT_EQ(FindInImageList(list, "/elsewhere/B.MAG"), 1);
  EXPECT_EQ(FindInImageList(list, "/elsewhere/b.pi"), -1);
  // c.pi is in the folder but did not match the pattern: the search goes through the list, not the
  // disk.
  EXPECT_EQ(FindInImageList(list, (dir + "/c.pi").c_str()), -1);
  EXPECT_EQ(FindInImageList(list, ""), -1);
  // Position 3 is one past the last entry and gives an empty string, not null.
  EXPECT_STREQ(NameOf(list, 3), "");
}

// The order of the lower-cased names without their extensions; names
// that are the same so keep apart in byte order.
TEST_F(ImageListTest, SortsByTheNameWithoutItsExtensionCaseAside) {
  // Compared whole, "pic-2.mag" would come before "pic.mag", as '-' (0x2D) is below '.' (0x2E).
  // Without the extension "pic" is the shorter beginning of "pic-2" and comes first.
  struct Case {
    std::vector<const char*> found;
    std::vector<const char*> listed;
  } cases[] = {
      {{"Banana.mag", "Pic3.mag", "apple.mag", "pic-2.mag", "pic.mag"},
       {"apple.mag", "Banana.mag", "pic.mag", "pic-2.mag", "Pic3.mag"}},
      {{"b.MAG", "B.mag", "a.mag", "A.MAG"}, {"A.MAG", "a.mag", "B.mag", "b.MAG"}},
      {{"x.y.mag", "x.mag", "x-y.mag"}, {"x.mag", "x-y.mag", "x.y.mag"}},
      {{"絵2.mag", "絵10.mag", "z.mag"}, {"z.mag", "絵10.mag", "絵2.mag"}},
  };
  for (const Case& c : cases) {
    const std::string sub = dir + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(sub);
    for (const char* name : c.found) {
      std::string hostName;
      // The disk gets the UTF-8 name, while the list is compared with the CP932 literal, so the
      // scan has to convert back.
      ASSERT_TRUE(host::Utf8FromCp932(name, hostName));
      test::WriteBytes(sub + "/" + hostName, {1});
    }
    ASSERT_EQ(ScanImageList(list, (sub + "/*.mag").c_str()), static_cast<int>(c.listed.size()));
    for (size_t i = 0; i < c.listed.size(); ++i)
      EXPECT_STREQ(NameOf(list, static_cast<int>(i)), c.listed[i]) << c.listed[i];
  }
}

TEST_F(ImageListTest, GrowsPastFourThousandNinetySixEntries) {
  constexpr int kNames = 5000;
  for (int i = 0; i < kNames; ++i)
    ASSERT_EQ(AddToImageList(list, test::Numbered("p", i, ".mag").c_str()), 1);
  EXPECT_EQ(list.count, kNames);
  EXPECT_GE(list.capacity, kNames);
  // Added names stay in the order they came; sorted, p999.mag would be the last one.
  EXPECT_STREQ(NameOf(list, 4096), "p4096.mag");
  EXPECT_STREQ(NameOf(list, kNames - 1), "p4999.mag");
}

TEST_F(ImageListTest, NamesThatDifferInCaseOnlyAreDistinctEntries) {
  for (const char* name : {"pic.mag", "PIC.mag", "Pic.MAG"}) Touch(name);
  ASSERT_EQ(ScanImageList(list, (dir + "/*.mag").c_str()), 3);
  struct Case {
    const char* asked;
    int position;
  } cases[] = {{"PIC.mag", 0}, {"Pic.MAG", 1}, {"pic.mag", 2},
               {"PIC.MAG", 2},   // no exact name: one that differs in case only
               {"pic.pi", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(FindInImageList(list, (dir + "/" + c.asked).c_str()), c.position) << c.asked;
  EXPECT_STREQ(NameOf(list, 0), "PIC.mag");
  EXPECT_STREQ(NameOf(list, 1), "Pic.MAG");
  EXPECT_STREQ(NameOf(list, 2), "pic.mag");
}

TEST_F(ImageListTest, AScanOfAnEmptyPatternLeavesNoBlocks) {
  Touch("a.mag");
  ASSERT_EQ(ScanImageList(list, (dir + "/*.mag").c_str()), 1);
  // The second scan replaces what the first one left in the same list.
  EXPECT_EQ(ScanImageList(list, (dir + "/*.bmp").c_str()), 0);
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.indexBlock, 0);
}

}  // namespace
