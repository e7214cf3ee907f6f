// The bundled samples through the real plug-ins (deckova.so, and deckpi.so
// and deckdib.so beside it): every thumbnail is the picture the viewer's own
// decoders read, scaled to the thumbnail's size.
#include <filesystem>

#include "filer_fixture.h"
#include "thumbnail_decoder.h"

using filertest::FilerTest;

namespace {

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
      filertest::ExpectThumbnailOf(entry->thumbnail, PathAt(p).c_str());
      ++checked;
    }
  }
  EXPECT_GE(checked, 8);
}

}  // namespace
