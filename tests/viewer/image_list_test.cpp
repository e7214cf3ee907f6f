#include <gtest/gtest.h>

#include <string>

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
  EXPECT_STREQ(NameOf(list, 0), "D.MAG");  // as on disk, in byte order
  EXPECT_STREQ(NameOf(list, 1), "a.mag");
  EXPECT_STREQ(NameOf(list, 2), "b.mag");
  EXPECT_STREQ(list.order[2], "b.mag");
  // Only the file name counts, the directory is not looked at; another case
  // finds the entry when no name is exact.
  EXPECT_EQ(FindInImageList(list, "/elsewhere/B.MAG"), 2);
  EXPECT_EQ(FindInImageList(list, "/elsewhere/b.pi"), -1);
  EXPECT_EQ(FindInImageList(list, (dir + "/c.pi").c_str()), -1);
  EXPECT_EQ(FindInImageList(list, ""), -1);
  EXPECT_STREQ(NameOf(list, 3), "");
}

TEST_F(ImageListTest, GrowsPastFourThousandNinetySixEntries) {
  constexpr int kNames = 5000;
  for (int i = 0; i < kNames; ++i)
    ASSERT_EQ(AddToImageList(list, test::Numbered("p", i, ".mag").c_str()), 1);
  EXPECT_EQ(list.count, kNames);
  EXPECT_GE(list.capacity, kNames);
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
  EXPECT_EQ(ScanImageList(list, (dir + "/*.bmp").c_str()), 0);
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.indexBlock, 0);
}

}  // namespace
