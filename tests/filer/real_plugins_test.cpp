// The bundled samples through the real plug-ins (deckova.so, and deckpi.so
// and deckdib.so beside it): every thumbnail is the picture the viewer's own
// decoders read, scaled to the thumbnail's size.
#include <filesystem>

#include "filer_fixture.h"
#include "image_loader.h"
#include "thumbnail_decoder.h"

using filertest::FilerTest;

namespace {

COLORREF ColourOf(const DibImage& image, int x, int y) {
  const RGBQUAD& q = image.colors[image.bits[static_cast<size_t>(y) * image.stride + x]];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

TEST_F(FilerTest, TheSamplesGetTheirPicturesAsThumbnails) {
  Setting("DecKovaPath", KOVA_DECKOVA);
  int checked = 0;
  for (const char* ext : {".mag", ".pi", ".bmp"}) {
    SCOPED_TRACE(ext);
    for (const auto& e : std::filesystem::directory_iterator(KOVA_SAMPLES_DIR))
      if (e.path().extension() == ext)
        std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string());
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
      DibImage picture{};
      HDC wing = WinGCreateDC();
      ASSERT_NE(LoadImageByExtension(PathAt(p).c_str(), wing, &picture), kLoadFailed);
      int tw, th;
      ASSERT_EQ(ThumbnailSize(picture.width, picture.height, &tw, &th), 1);
      BITMAP bm = {};
      GetObject(entry->thumbnail, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, tw);
      EXPECT_EQ(bm.bmHeight, th);
      HDC dc = CreateCompatibleDC(0);
      HGDIOBJ old = SelectObject(dc, entry->thumbnail);
      int wrong = 0;
      for (int i = 0; i < th; ++i)
        for (int j = 0; j < tw; ++j) {
          int sx = tw == 1 ? 0 : (picture.width - 1) * j / (tw - 1);
          int sy = th == 1 ? 0 : (picture.height - 1) * i / (th - 1);
          wrong += GetPixel(dc, j, i) != ColourOf(picture, sx, sy);
        }
      EXPECT_EQ(wrong, 0);
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(picture.bitmap);
      DeleteDC(wing);
      ++checked;
    }
  }
  EXPECT_GE(checked, 8);
}

}  // namespace
