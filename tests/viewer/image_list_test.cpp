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
  EXPECT_STREQ(NameOf(list, 0), "a");
  EXPECT_STREQ(NameOf(list, 1), "b");
  EXPECT_STREQ(NameOf(list, 2), "d");
  EXPECT_STREQ(list.order[2], "d");
  // Only the base name counts: directory and extension are not looked at.
  EXPECT_EQ(FindInImageList(list, "/elsewhere/B.PI"), 1);
  EXPECT_EQ(FindInImageList(list, (dir + "/c.pi").c_str()), -1);
  EXPECT_EQ(FindInImageList(list, ""), -1);
  EXPECT_STREQ(NameOf(list, 3), "");
}

TEST_F(ImageListTest, GrowsPastFourThousandNinetySixEntries) {
  constexpr int kNames = 5000;
  for (int i = 0; i < kNames; ++i)
    ASSERT_EQ(AddToImageList(list, ("p" + std::to_string(i) + ".mag").c_str()), 1);
  EXPECT_EQ(list.count, kNames);
  EXPECT_GE(list.capacity, kNames);
  EXPECT_STREQ(NameOf(list, 4096), "p4096");
  EXPECT_STREQ(NameOf(list, kNames - 1), "p4999");
}

TEST_F(ImageListTest, AScanOfAnEmptyPatternLeavesNoBlocks) {
  Touch("a.mag");
  ASSERT_EQ(ScanImageList(list, (dir + "/*.mag").c_str()), 1);
  EXPECT_EQ(ScanImageList(list, (dir + "/*.bmp").c_str()), 0);
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.indexBlock, 0);
}

}  // namespace
