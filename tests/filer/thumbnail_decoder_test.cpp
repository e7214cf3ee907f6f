// Thumbnails through the plug-in interface: their size, the plug-in chosen
// by extension, PUT's copying and scaling whatever order the bands come in
// (and whatever a careless plug-in passes), and every failure leaving "- -".
#include "thumbnail_decoder.h"

#include <cstring>
#include <filesystem>

#include "filer_fixture.h"

using filertest::FakeColor;
using filertest::FilerTest;

namespace {

struct SizeCase {
  int iw, ih, tw, th;
};

TEST(ThumbnailSize, FitsTheBoxAndKeepsTheWidthAMultipleOfFour) {
  const SizeCase cases[] = {
      {640, 400, 128, 80},  // wider than 4:3: 128 wide
      {400, 600, 64, 96},   // taller: 96 high
      {100, 75, 128, 96},   // small pictures are enlarged
      {128, 96, 128, 96},   // exactly the box
      {120, 96, 120, 96},   // 96 high, a multiple of 4 wide: same size
      {350, 300, 112, 96},  // 350 * 96 / 300 = 112
      {130, 100, 124, 95},  // 124.8 -> 124, then 100 * 124 / 130 = 95
      {1000, 10, 128, 1},   // a very flat picture: one row
  };
  for (const SizeCase& c : cases) {
    int tw = -1, th = -1;
    EXPECT_EQ(ThumbnailSize(c.iw, c.ih, &tw, &th), 1) << c.iw << " x " << c.ih;
    EXPECT_EQ(tw, c.tw) << c.iw << " x " << c.ih;
    EXPECT_EQ(th, c.th) << c.iw << " x " << c.ih;
  }
}

TEST(ThumbnailSize, RefusesPicturesWhoseThumbnailWouldBeEmpty) {
  const SizeCase cases[] = {
      {3, 100, 0, 0},    // 3 * 96 / 100 = 2, cut to a multiple of 4: 0
      {5000, 10, 0, 0},  // 10 * 128 / 5000 = 0 rows
      {0, 10, 0, 0},    {10, 0, 0, 0}, {-4, 3, 0, 0},
  };
  for (const SizeCase& c : cases) {
    int tw, th;
    EXPECT_EQ(ThumbnailSize(c.iw, c.ih, &tw, &th), 0) << c.iw << " x " << c.ih;
  }
}

TEST(DecoderLibraryPath, PiAndBmpUseTheirPlugInsBesideTheMagDecoder) {
  struct Case {
    const char* ext;
    const char* library;
  };
  const Case cases[] = {
      {".mag", "/opt/Dec/DecKova.so"}, {".MAG", "/opt/Dec/DecKova.so"},
      {".pi", "/opt/Dec/deckpi.so"},   {".PI", "/opt/Dec/deckpi.so"},
      {".bmp", "/opt/Dec/deckdib.so"}, {".Bmp", "/opt/Dec/deckdib.so"},
      {".txt", "/opt/Dec/DecKova.so"},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH_BYTES];
    ASSERT_EQ(DecoderLibraryPath(out, "/opt/Dec/DecKova.so", c.ext), 1) << c.ext;
    EXPECT_STREQ(out, c.library) << c.ext;
  }
  char out[MAX_PATH_BYTES];
  EXPECT_EQ(DecoderLibraryPath(out, "", ".mag"), 0);
}

class ThumbnailDecodeTest : public FilerTest {
 protected:
  // Decodes the only picture of the folder; its thumbnail's pixels as
  // COLORREFs, top row first, and its size.
  std::vector<COLORREF> Decode(const std::string& name, int* tw, int* th) {
    delete window;
    window = nullptr;
    FilerWindow& w = Open(dir + "/" + name);
    ThumbnailEntry* entry = EntryAt(w.List(), 0);
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return {};
    if (entry->thumbnail == 0) w.DecodeThumbnailAt(0);
    return Pixels(entry->thumbnail, tw, th);
  }
  static std::vector<COLORREF> Pixels(HBITMAP bitmap, int* tw, int* th) {
    BITMAP bm = {};
    *tw = *th = 0;
    if (bitmap == 0 || GetObject(bitmap, sizeof bm, &bm) == 0) return {};
    *tw = bm.bmWidth;
    *th = bm.bmHeight;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
  }
  // What nearest-neighbour scaling of the fake picture gives.
  static std::vector<COLORREF> Expected(int iw, int ih, int tw, int th) {
    std::vector<COLORREF> pixels;
    for (int i = 0; i < th; ++i)
      for (int j = 0; j < tw; ++j)
        pixels.push_back(FakeColor(tw == 1 ? 0 : (iw - 1) * j / (tw - 1),
                                   th == 1 ? 0 : (ih - 1) * i / (th - 1)));
    return pixels;
  }
};

TEST_F(ThumbnailDecodeTest, EveryDeliveryOrderGivesTheScaledPicture) {
  const SizeCase sizes[] = {
      {640, 400, 128, 80},  // reduced
      {400, 600, 64, 96},   // reduced, taller than wide
      {100, 75, 128, 96},   // enlarged
      {128, 96, 128, 96},   // same size: copied row by row
      {120, 96, 120, 96},   // same size, narrower than the box
      {1000, 10, 128, 1},   // one thumbnail row
  };
  for (const SizeCase& s : sizes) {
    for (const char* delivery : {"whole", "bands", "tiles", "wild"}) {
      std::string name = std::to_string(s.iw) + "x" + std::to_string(s.ih) + delivery + ".mag";
      Picture(name, s.iw, s.ih, delivery);
      int tw, th;
      std::vector<COLORREF> pixels = Decode(name, &tw, &th);
      std::filesystem::remove(dir + "/" + name);
      SCOPED_TRACE(name);
      EXPECT_EQ(tw, s.tw);
      EXPECT_EQ(th, s.th);
      EXPECT_EQ(pixels, Expected(s.iw, s.ih, s.tw, s.th));
    }
  }
}

// A plug-in that calls PUT after its decode has returned (or before any)
// changes no thumbnail.
TEST_F(ThumbnailDecodeTest, PutOutsideADecodeTouchesNoThumbnail) {
  char band[128 * 3];
  std::memset(band, 0x5A, sizeof band);
  PUT(0, 0, 128, 1, sizeof band, band);
  Picture("a.mag", 128, 96, "whole");
  int tw, th;
  const std::vector<COLORREF> decoded = Decode("a.mag", &tw, &th);
  ASSERT_EQ(decoded, Expected(128, 96, 128, 96));
  for (int y = 0; y < 96; ++y) PUT(0, y, 128, 1, sizeof band, band);
  EXPECT_EQ(Pixels(EntryAt(window->List(), 0)->thumbnail, &tw, &th), decoded);
}

TEST_F(ThumbnailDecodeTest, PicturesNoDecoderReadsShowTwoDashes) {
  // Each case: the file's text, and the plug-in setting.
  struct Case {
    const char* what;
    std::string text;
    std::string decoder;
  };
  const Case cases[] = {
      {"not a picture", "GIF89a", KOVA_FAKE_DECODER},
      {"size refused", "FAKE 64 48 failsize", KOVA_FAKE_DECODER},
      {"decode refused", "FAKE 64 48 faildecode", KOVA_FAKE_DECODER},
      {"empty thumbnail", "FAKE 2 100 whole", KOVA_FAKE_DECODER},
      {"no plug-in set", "FAKE 64 48 whole", ""},
      {"plug-in missing", "FAKE 64 48 whole", settings + "/missing.so"},
      {"not a library", "FAKE 64 48 whole", settings + "/kova.ini"},
      {"no ImageDecode", "FAKE 64 48 whole", KOVA_NOT_A_DECODER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete window;
    window = nullptr;
    Setting("DecKovaPath", c.decoder);
    test::WriteBytes(dir + "/a.mag", test::Bytes(c.text.begin(), c.text.end()));
    filertest::Drawn().clear();
    FilerWindow& w = Open(dir + "/a.mag");
    // Painted again, the file is tried again, with the same result.
    InvalidateRect(w.hwnd, nullptr, FALSE);
    UpdateWindow(w.hwnd);
    EXPECT_EQ(EntryAt(w.List(), 0)->thumbnail, 0);
    // "- -" in black in the middle of the cell.
    bool dashes = false;
    for (const filertest::DrawnText& t : filertest::Drawn())
      dashes |= t.text == "- -" && t.x == 137 / 2 - 12 && t.y == 121 / 2 && t.color == RGB(0, 0, 0);
    EXPECT_TRUE(dashes);
  }
}

TEST_F(ThumbnailDecodeTest, AFailedFileIsTriedAgainWhenItIsPaintedAgain) {
  Setting("DecKovaPath", "");
  Picture("a.mag", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  EXPECT_EQ(EntryAt(w.List(), 0)->thumbnail, 0);
  Setting("DecKovaPath", KOVA_FAKE_DECODER);
  InvalidateRect(w.hwnd, nullptr, FALSE);
  UpdateWindow(w.hwnd);
  EXPECT_NE(EntryAt(w.List(), 0)->thumbnail, 0);
}

TEST_F(ThumbnailDecodeTest, AnotherExtensionLoadsItsPlugInFromTheSameFolder) {
  std::string plugins = test::ScratchDir("plugins");
  std::filesystem::copy_file(KOVA_FAKE_DECODER, plugins + "/deckova.so");
  Setting("DecKovaPath", plugins + "/deckova.so");
  Picture("a.mag", 64, 48);
  Picture("b.pi", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  EXPECT_NE(EntryAt(w.List(), 0)->thumbnail, 0);
  HINSTANCE magDecoder = TheThumbnailDecoder().module;
  EXPECT_GE(magDecoder, 32);

  // No deckpi.so yet: the MAG decoder is freed and the Pi file gets "- -".
  w.SetDirectory((dir + "/b.pi").c_str());
  Drain();
  EXPECT_EQ(EntryAt(w.List(), 0)->thumbnail, 0);
  EXPECT_LT(TheThumbnailDecoder().module, 32);

  std::filesystem::copy_file(KOVA_FAKE_DECODER, plugins + "/deckpi.so");
  InvalidateRect(w.hwnd, nullptr, FALSE);
  UpdateWindow(w.hwnd);
  EXPECT_NE(EntryAt(w.List(), 0)->thumbnail, 0);
  EXPECT_GE(TheThumbnailDecoder().module, 32);
  EXPECT_STREQ(TheThumbnailDecoder().ext, ".pi");
}

// Without the set-up, or with the path it recorded gone, the plug-ins
// installed beside the filer make the thumbnails; when there are none
// either, the title says so, and stops saying so once a plug-in is found.
TEST_F(ThumbnailDecodeTest, WithoutTheSetUpThePlugInsBesideTheFilerAreUsed) {
  const std::string note = " (デコーダーが見つかりません: DecKova設定をして下さい)";
  std::string installed = test::ScratchDir("installed");
  std::filesystem::copy_file(KOVA_FAKE_DECODER, installed + "/deckova.so");
  struct Case {
    const char* what;
    std::string setting;
    std::string beside;  // the filer's installed decoder
    bool decoded;
  } cases[] = {
      {"no set-up, plug-ins installed", "", installed + "/deckova.so", true},
      {"recorded path gone", settings + "/gone/deckova.so", installed + "/deckova.so", true},
      {"set-up path used first", KOVA_FAKE_DECODER, settings + "/none/deckova.so", true},
      {"none anywhere", "", settings + "/none/deckova.so", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete window;
    window = nullptr;
    Setting("DecKovaPath", c.setting);
    lstrcpy(TheFilerState().installedDecoder, c.beside.c_str());
    Picture("a.mag", 64, 48);
    FilerWindow& w = Open(dir + "/a.mag");
    EXPECT_EQ(EntryAt(w.List(), 0)->thumbnail != 0, c.decoded);
    char title[kFormatBufferBytes];
    GetWindowText(w.hwnd, title, sizeof title);
    EXPECT_EQ(std::string(title), "KovaFiler - " + PatternOf(".mag") + (c.decoded ? "" : note));
  }
  // The set-up runs later: the next paint finds the plug-in, the note goes.
  Setting("DecKovaPath", KOVA_FAKE_DECODER);
  InvalidateRect(window->hwnd, nullptr, FALSE);
  UpdateWindow(window->hwnd);
  char title[kFormatBufferBytes];
  GetWindowText(window->hwnd, title, sizeof title);
  EXPECT_EQ(std::string(title), "KovaFiler - " + PatternOf(".mag"));
}

}  // namespace
