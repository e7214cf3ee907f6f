/*
 * Tests the image loader on a scratch folder with two sample pictures and a GIF of six bytes. The
 * fixture supplies what a load needs: a device context, the list of names and, through SetCurrent,
 * the current path. LoadImageFile then fills a numbered slot for a list index, while
 * LoadImageByExtension decodes a given file into the caller's own record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "image_loader.h"
#include "test_support.h"

namespace {

class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::ScratchDir("image_loader");
    // Names in other cases than the list's: the loader finds them anyway.
    std::filesystem::copy_file(KOVA_SAMPLES_DIR "/landscape.mag", dir_ + "/LAND.MAG");
    std::filesystem::copy_file(KOVA_SAMPLES_DIR "/garden.pi", dir_ + "/Garden.Pi");
    test::WriteBytes(dir_ + "/pict.gif", {'G', 'I', 'F', '8', '9', 'a'});
    loader_.wingDC = WinGCreateDC();
    loader_.names = names_;
    loader_.nameCount = 2;
  }
  void TearDown() override {
    // Images are released while the device context they were made with still exists.
    for (ImageSlot& s : loader_.slot) ReleaseDibImage(&s.image);
    DeleteDC(loader_.wingDC);
  }
  void SetCurrent(const std::string& name) {
    // strcpy checks no length, so the path must fit together with its terminator.
    ASSERT_LT((dir_ + "/" + name).size(), sizeof loader_.path);
    std::strcpy(loader_.path, (dir_ + "/" + name).c_str());
  }

  std::string dir_;
  const char* names_[2] = {"land.mag", "pict.gif"};  // file names, with their extensions
  ImageLoader loader_;
};

}  // namespace

TEST_F(ImageLoaderTest, ChoosesTheDecoderByExtension) {
  SetCurrent("land.mag");
  EXPECT_EQ(LoadImageFile(1, 0, loader_), kLoadedMagOrPi);
  EXPECT_EQ(loader_.slot[1].listIndex, 0);
  EXPECT_EQ(loader_.slot[1].image.width, 640);
  DibImage pi{};
  EXPECT_EQ(LoadImageByExtension((dir_ + "/garden.pi").c_str(), loader_.wingDC, &pi),
            kLoadedMagOrPi);
  ReleaseDibImage(&pi);
}

TEST_F(ImageLoaderTest, FailureLeavesTheSlotEmpty) {
  SetCurrent("land.mag");
  ASSERT_EQ(LoadImageFile(2, 0, loader_), kLoadedMagOrPi);
  // The same slot, now for an entry with an extension no decoder reads.
  SetCurrent("x.gif");
  ImageError error = ImageError::kNone;
  EXPECT_EQ(LoadImageFile(2, 1, loader_, &error), kLoadFailed);
  EXPECT_EQ(error, ImageError::kUnknownExtension);
  // The slot held land.mag before. A failed load drops that picture too, so the slot cannot show
  // it for the wrong entry.
  EXPECT_EQ(loader_.slot[2].image.bitmap, 0);
  EXPECT_EQ(loader_.slot[2].listIndex, -1);
  // The list has two entries, and the slots are numbered 0 to 2.
  EXPECT_EQ(LoadImageFile(0, 7, loader_), kLoadFailed);  // no such entry
  EXPECT_EQ(LoadImageFile(3, 0, loader_), kLoadFailed);  // no such slot
}
