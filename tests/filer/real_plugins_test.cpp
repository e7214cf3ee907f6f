// The bundled samples (and the corpus's MAKI01 picture) through the real
// plug-ins (deckova.so, and deckpi.so and deckdib.so beside it): every
// thumbnail is the picture the viewer's own decoders read, scaled to the
// thumbnail's size.
#include <cstring>
#include <filesystem>

#include "filer_fixture.h"
#include "pi_encoder.h"
#include "thumbnail_decoder.h"

using filertest::FilerTest;

namespace {

TEST_F(FilerTest, TheSamplesGetTheirPicturesAsThumbnails) {
  Setting("DecKovaPath", KOVA_DECKOVA);
  int checked = 0;
  for (const char* ext : {".mag", ".pi", ".bmp", ".mki"}) {
    SCOPED_TRACE(ext);
    for (const auto& e : std::filesystem::directory_iterator(KOVA_SAMPLES_DIR))
      if (e.path().extension() == ext)
        std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string());
    if (std::string(ext) == ".mki") {
      if (!test::CorpusPresent()) continue;
      std::filesystem::copy_file(test::CorpusFile("x68k.mki"), dir + "/x68k.mki");
    }
    delete window;
    window = nullptr;
    FilerWindow& w = Open(dir + "/x" + ext);
    ASSERT_GT(w.List().count, 0);
    for (int p = 0; p < w.List().count; ++p) {
      ThumbnailEntry* entry = EntryAt(w.List(), p);
      SCOPED_TRACE(entry->name);
      if (entry->thumbnail == 0) {
        ASSERT_EQ(w.DecodeThumbnailAt(p), 1);
      }
      filertest::ExpectThumbnailOf(entry->thumbnail, PathAt(p).c_str());
      ++checked;
    }
  }
  EXPECT_GE(checked, 8);
}

// A Pi picture of pixels twice as tall as wide gets the thumbnail of the
// picture as shown: 64 x 32 stored, 64 x 64 shown, so a square thumbnail
// whose rows repeat the stored rows.
TEST_F(FilerTest, APiOfTallPixelsGetsTheThumbnailOfItsShownShape) {
  Setting("DecKovaPath", KOVA_DECKOVA);
  HDC wing = WinGCreateDC();
  DibImage image{};
  for (int i = 0; i < 16; ++i) image.colors[i] = {BYTE(i * 16), BYTE(i * 8), BYTE(255 - i * 16), 0};
  ASSERT_NE(CreateDibImage(wing, &image, 64, 32, 0), 0);
  for (int y = 0; y < 32; ++y) std::memset(image.bits + y * image.stride, y / 2 % 16, 64);
  PiWriteFields fields;
  fields.n = 1;
  fields.m = 2;
  std::vector<BYTE> bytes;
  ASSERT_EQ(EncodePiBytes(image.bits, 64, 32, image.stride, image.colors, nullptr, fields, &bytes), 1);
  test::WriteBytes(dir + "/tall.pi", test::Bytes(bytes.begin(), bytes.end()));
  FilerWindow& w = Open(dir + "/tall.pi");
  ASSERT_EQ(w.List().count, 1);
  ThumbnailEntry* entry = EntryAt(w.List(), 0);
  if (entry->thumbnail == 0) {
    ASSERT_EQ(w.DecodeThumbnailAt(0), 1);
  }
  BITMAP bm = {};
  GetObject(entry->thumbnail, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 96);
  EXPECT_EQ(bm.bmHeight, 96);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, entry->thumbnail);
  int wrong = 0;
  for (int i = 0; i < bm.bmHeight; ++i)
    wrong += GetPixel(dc, 50, i) != filertest::ColourOf(image, 0, 31 * i / 95);
  EXPECT_EQ(wrong, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDibImage(&image);
  DeleteDC(wing);
}

}  // namespace
