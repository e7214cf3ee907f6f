// Special open: a part picture combined at its display rectangle, a palette
// taken from a second file, and the command as the viewer runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "live_viewer.h"
#include "special_open.h"
#include "status_line.h"
#include "test_support.h"

namespace {

using test::Bytes;
using test::SampleFile;

// Copies width bytes of each row and leaves out the padding up to stride, so two images compare by
// their pixels alone. In the result, pixel (x, y) is at y * width + x.
std::vector<BYTE> Pixels(const DibImage& image) {
  std::vector<BYTE> out;
  for (int y = 0; y < image.height; ++y)
    out.insert(out.end(), image.bits + y * image.stride, image.bits + y * image.stride + image.width);
  return out;
}

// Reads the image itself, so it steps by stride, unlike an index into what Pixels returns. It
// checks no bounds; x and y must lie inside the image.
BYTE At(const DibImage& image, int x, int y) { return image.bits[y * image.stride + x]; }

// The images start zeroed and the DC is made before the test body runs, so a test fills only the
// images it needs.
class SpecialOpenTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too. Both images go to ReleaseDibImage, even one the test never
  // filled, and the DC they were made with goes last.
  void TearDown() override {
    for (DibImage* image : {&picture, &overlay}) ReleaseDibImage(image);
    DeleteDC(dc);
  }
  // A failing ASSERT leaves only this function; the calling test goes on.
  void Load(const std::string& path, DibImage* image) { ASSERT_EQ(LoadMag(path.c_str(), dc, image), 1) << path; }
  // Every pixel of picture is before's, except those of the rectangle
  // (x, y, cx, cy), which are the overlay's from (srcX, 0) on.
  void ExpectCombined(const std::vector<BYTE>& before, int x, int y, int cx, int cy, int srcX) {
    int changed = 0;
    for (int py = 0; py < picture.height; ++py)
      for (int px = 0; px < picture.width; ++px) {
        bool inside = px >= x && px < x + cx && py >= y && py < y + cy;
        // With x = 96 and srcX = 0, picture column 100 must show overlay column 4. The old pixels
        // are packed, hence width rather than stride.
        BYTE want = inside ? At(overlay, px - x + srcX, py - y) : before[py * picture.width + px];
        ASSERT_EQ(At(picture, px, py), want) << px << "," << py;
        // Counts the pixels that really differ from before. An overlay equal to what it covers
        // would pass the comparison above and prove nothing.
        changed += At(picture, px, py) != before[py * picture.width + px];
      }
    EXPECT_GT(changed, 0);
  }

  HDC dc = WinGCreateDC();
  DibImage picture{};
  DibImage overlay{};
  std::string dir = test::ScratchDir("special");
};

TEST_F(SpecialOpenTest, APartPictureReplacesExactlyItsDisplayRectangle) {
  Load(SampleFile("landscape.mag"), &picture);
  Load(SampleFile("balloon.mag"), &overlay);
  RGBQUAD colors[256];
  std::memcpy(colors, picture.colors, sizeof colors);
  std::vector<BYTE> before = Pixels(picture);
  ASSERT_EQ(CombinePartPicture(SampleFile("balloon.mag").c_str(), dc, &picture), 1);
  // The rectangle is columns 96 to 191 and rows 40 to 139.
  ExpectCombined(before, 96, 40, 96, 100, 0);
  // Combining takes pixels only; the picture keeps its own colour table.
  EXPECT_EQ(std::memcmp(colors, picture.colors, sizeof colors), 0);
}

TEST_F(SpecialOpenTest, ARectangleReachingBeyondThePictureChangesOnlyWhatLiesInside) {
  picture.colors[0] = {1, 2, 3, 0};
  ASSERT_NE(CreateDibImage(dc, &picture, 128, 64, 0), 0);
  // Fills whole rows with one value, padding included, so that the overlay's pixels stand out from
  // it.
  for (int y = 0; y < picture.height; ++y) std::memset(picture.bits + y * picture.stride, 0xEE, picture.stride);
  Load(SampleFile("balloon.mag"), &overlay);
  std::vector<BYTE> before = Pixels(picture);
  ASSERT_EQ(CombinePartPicture(SampleFile("balloon.mag").c_str(), dc, &picture), 1);
  // Of the 96 x 100 rectangle at (96, 40), a 128 x 64 picture has room for 128 - 96 = 32 columns
  // and 64 - 40 = 24 rows.
  ExpectCombined(before, 96, 40, 32, 24, 0);
}

TEST_F(SpecialOpenTest, ATwoHundredLineOverlayCoversItsDoubledRows) {
  Load(SampleFile("landscape.mag"), &picture);
  Load(SampleFile("retro200.mag"), &overlay);
  ASSERT_EQ(overlay.height, 400);
  ASSERT_EQ(CombinePartPicture(SampleFile("retro200.mag").c_str(), dc, &picture), 1);
  // Nothing of the landscape may remain: the overlay has to cover the whole picture.
  EXPECT_EQ(Pixels(picture), Pixels(overlay));
}

TEST_F(SpecialOpenTest, PlacementFollowsTheDecodedOverlayAndIsCutToBothPictures) {
  // The header fields, the size of the decoded overlay, the expected return value and, where that
  // is 1, the expected placement.
  struct Case {
    BYTE mode;
    WORD left, top, right, bottom;
    int overlayWidth, overlayHeight;
    int placed;
    PartPlacement want;
  } cases[] = {
      // 16 colours decode from the multiple of 8 below the left edge.
      {0x00, 3, 0, 100, 9, 104, 10, 1, {3, 0, 98, 10, 3, 0}},
      // 256 colours from the multiple of 4.
      {0x80, 6, 2, 13, 9, 12, 8, 1, {6, 2, 8, 8, 2, 0}},
      // 200-line overlays have their rows, and their place, doubled.
      {0x01, 8, 20, 15, 69, 8, 100, 1, {8, 40, 8, 100, 0, 0}},
      // Cut at the picture's right and bottom edges.
      {0x00, 600, 380, 700, 420, 104, 41, 1, {600, 380, 40, 20, 0, 0}},
      // Cut to an overlay smaller than its header says.
      {0x00, 0, 0, 99, 99, 50, 50, 1, {0, 0, 50, 50, 0, 0}},
      // Wholly outside.
      {0x00, 640, 0, 700, 10, 64, 11, 0, {}},
      {0x00, 0, 400, 7, 410, 8, 11, 0, {}},
  };
  // Only the sizes are set here and in part below; neither image has pixels.
  DibImage target{};
  target.width = 640;
  target.height = 400;
  for (const Case& c : cases) {
    MagHeader h{};
    h.screenMode = c.mode;
    h.displayLeft = c.left;
    h.displayTop = c.top;
    h.displayRight = c.right;
    h.displayBottom = c.bottom;
    // The right and bottom edges are inclusive: 3 to 100 is 98 columns. For the 200-line case this
    // height stays in file lines, 20 to 69 being 50, while the expected placement has 100 rows
    // from row 40.
    h.displayWidth = static_cast<WORD>(c.right - c.left + 1);
    h.displayHeight = static_cast<WORD>(c.bottom - c.top + 1);
    DibImage part{};
    part.width = c.overlayWidth;
    part.height = c.overlayHeight;
    // No expected placement holds -1, so a field left unset fails the comparison.
    PartPlacement got{-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(PlacePart(h, part, target, &got), c.placed) << c.left << "," << c.top;
    // For an overlay wholly outside, only the return value matters.
    if (!c.placed) continue;
    EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0)
        << c.left << "," << c.top << ": " << got.x << " " << got.y << " " << got.cx << " "
        << got.cy << " " << got.srcX << " " << got.srcY;
  }
}

TEST_F(SpecialOpenTest, ASixteenColourPaletteChangesEntriesZeroToFifteenOnly) {
  Load(SampleFile("spectrum.mag"), &picture);
  Load(SampleFile("moon.mag"), &overlay);
  // A marker in the reserved byte shows whether loading a palette touches more than red, green and
  // blue.
  for (RGBQUAD& c : picture.colors) c.rgbReserved = 7;
  RGBQUAD before[256];
  std::memcpy(before, picture.colors, sizeof before);
  std::vector<BYTE> pixels = Pixels(picture);
  ASSERT_EQ(LoadMagPalette(SampleFile("moon.mag").c_str(), dc, &picture), 16);
  RGBQUAD table[256];
  // The colour table is read from the bitmap selected into the DC. The old object goes back
  // afterwards, since a selected bitmap can't be deleted in TearDown.
  HGDIOBJ old = SelectObject(dc, picture.bitmap);
  ASSERT_EQ(WinGGetDIBColorTable(dc, 0, 256, table), 256u);
  SelectObject(dc, old);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = picture.colors[i];
    const RGBQUAD& want = i < 16 ? overlay.colors[i] : before[i];
    EXPECT_EQ(c.rgbRed, want.rgbRed) << i;
    EXPECT_EQ(c.rgbGreen, want.rgbGreen) << i;
    EXPECT_EQ(c.rgbBlue, want.rgbBlue) << i;
    EXPECT_EQ(c.rgbReserved, 7) << i;
    // The bitmap's own table must have the new colours as well, not just the copy in
    // picture.colors.
    if (i < 16) {
      EXPECT_EQ(table[i].rgbRed, want.rgbRed) << i;
      EXPECT_EQ(table[i].rgbBlue, want.rgbBlue) << i;
    }
  }
  // The two palettes must differ in the first 16 entries, or the checks above would show no
  // change.
  EXPECT_NE(std::memcmp(before, picture.colors, 16 * sizeof(RGBQUAD)), 0);
  EXPECT_EQ(Pixels(picture), pixels);
}

TEST_F(SpecialOpenTest, APaletteCutShortSetsOnlyTheEntriesTheFileHolds) {
  Load(SampleFile("landscape.mag"), &picture);
  Bytes moon = test::ReadBytes(SampleFile("moon.mag"));
  MagHeader h;
  // Read from the whole file, to learn where the palette starts.
  ASSERT_NE(LoadMagHeader(SampleFile("moon.mag").c_str(), &h, nullptr, nullptr, 0), 0);
  struct Case {
    size_t keep;  // bytes of the file kept
    // Entries take three bytes: 3 * 5 + 2 keeps five whole ones and two bytes of a sixth, which
    // must not count. The second case ends just where the palette would begin.
    int entries;
  } cases[] = {{h.paletteOffset + 3 * 5 + 2, 5}, {h.paletteOffset, 0}};
  for (const Case& c : cases) {
    std::string cut = dir + "/cut.mag";
    test::WriteBytes(cut, Bytes(moon.begin(), moon.begin() + static_cast<long>(c.keep)));
    // Taken anew for each case, because the first one changes entries 0 to 4.
    RGBQUAD before[256];
    std::memcpy(before, picture.colors, sizeof before);
    EXPECT_EQ(LoadMagPalette(cut.c_str(), dc, &picture), c.entries);
    EXPECT_EQ(std::memcmp(before + c.entries, picture.colors + c.entries,
                          (256 - c.entries) * sizeof(RGBQUAD)),
              0);
  }
  EXPECT_EQ(LoadMagPalette((dir + "/missing.mag").c_str(), dc, &picture), 0);
}

// ---- The command in the viewer ---------------------------------------------------------

class SpecialOpenCommandTest : public test::LiveViewerTest {
 protected:
  // Puts the sample into the test's scratch folder under its own name and returns the new path.
  std::string Copy(const std::string& sample) {
    std::string path = dir + "/" + sample;
    test::WriteBytes(path, test::ReadBytes(SampleFile(sample)));
    return path;
  }
  std::string Status() { return WindowText(window->statusLine->hwnd); }
};

TEST_F(SpecialOpenCommandTest, CombiningShowsTheSecondFileOverTheFirst) {
  ViewerWindow& w = Open(Copy("landscape.mag"));
  ASSERT_TRUE(w.HasImage());
  std::string balloon = Copy("balloon.mag");
  // The path and title move on to the second file, but the place in the list must not.
  int16_t index = w.currentIndex;
  std::vector<BYTE> before = Pixels(w.current);
  host.answer = balloon;
  w.OnCommand(kCmdCombine, 0);
  EXPECT_EQ(host.seen.title, "特殊なオープン");
  ASSERT_EQ(host.seen.filters.size(), 1u);
  EXPECT_EQ(host.seen.filters[0].description, "MAG(*.mag)");
  EXPECT_EQ(host.seen.filters[0].patterns, "*.mag");
  EXPECT_EQ(host.seen.fileName, "landscape.mag");
  EXPECT_EQ(WindowText(w.hwnd), "Kova - " + balloon);
  EXPECT_EQ(std::string(w.path), balloon);
  EXPECT_EQ(w.currentIndex, index);
  // The slot keeps the combined pixels: it shares the bitmap.
  EXPECT_EQ(w.Slot(1).bits, w.current.bits);
  DibImage part{};
  ASSERT_EQ(LoadMag(balloon.c_str(), w.wingDC, &part), 1);
  int changed = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      bool inside = x >= 96 && x < 192 && y >= 40 && y < 140;
      BYTE want = inside ? At(part, x - 96, y - 40) : before[y * 640 + x];
      ASSERT_EQ(At(w.current, x, y), want) << x << "," << y;
      // The ASSERT above has shown the pixel equal to want, so comparing want with the old pixel
      // counts real changes.
      changed += want != before[y * 640 + x];
    }
  EXPECT_GT(changed, 0);
  ReleaseDibImage(&part);
  EXPECT_NE(Status().find("(640x400 16色)"), std::string::npos) << Status();
}

TEST_F(SpecialOpenCommandTest, APaletteIsTakenWithItsColourCountAndTheSlotKeepsItsOwn) {
  ViewerWindow& w = Open(Copy("spectrum.mag"));
  ASSERT_TRUE(w.HasImage());
  std::string moon = Copy("moon.mag");
  RGBQUAD before[256];
  std::memcpy(before, w.current.colors, sizeof before);
  std::vector<BYTE> pixels = Pixels(w.current);
  host.answer = moon;
  w.OnCommand(kCmdLoadPalette, 0);
  EXPECT_NE(std::memcmp(before, w.current.colors, 16 * sizeof(RGBQUAD)), 0);
  EXPECT_EQ(std::memcmp(before + 16, w.current.colors + 16, 240 * sizeof(RGBQUAD)), 0);
  // Combining shows in the slot through the shared bitmap, but a loaded palette must stay out of
  // the slot's colours.
  EXPECT_EQ(std::memcmp(before, w.Slot(1).colors, sizeof before), 0);
  EXPECT_EQ(Pixels(w.current), pixels);
  EXPECT_EQ(w.current.header.biClrImportant, 16u);
  EXPECT_NE(Status().find("(320x240 16色)"), std::string::npos) << Status();
  EXPECT_EQ(WindowText(w.hwnd), "Kova - " + moon);
}

TEST_F(SpecialOpenCommandTest, NoMagFileNoChoiceAndTheAttachCommandsChangeNothing) {
  ViewerWindow& w = Open(Copy("landscape.mag"));
  ASSERT_TRUE(w.HasImage());
  std::string shown = w.path;
  std::string title = WindowText(w.hwnd);
  std::vector<BYTE> pixels = Pixels(w.current);
  RGBQUAD colors[256];
  std::memcpy(colors, w.current.colors, sizeof colors);
  std::string notMag = dir + "/garden.mag";
  // A Pi picture under a .mag name: the name fits the dialog's filter, the contents are no MAG
  // file.
  test::WriteBytes(notMag, test::ReadBytes(SampleFile("garden.pi")));
  struct Case {
    std::string answer;
    WORD id;
  } cases[] = {
      {notMag, kCmdCombine},
      {notMag, kCmdLoadPalette},
      {"", kCmdCombine},
      {Copy("balloon.mag"), kCmdConnectTop},
      {Copy("moon.mag"), kCmdConnectRight},
  };
  // The cases run one after another in the same window, each checked against the state before the
  // first.
  for (const Case& c : cases) {
    host.answer = c.answer;
    w.OnCommand(c.id, 0);
    EXPECT_EQ(std::string(w.path), shown) << c.answer;
    EXPECT_EQ(WindowText(w.hwnd), title) << c.answer;
    EXPECT_EQ(Pixels(w.current), pixels) << c.answer;
    EXPECT_EQ(std::memcmp(colors, w.current.colors, sizeof colors), 0) << c.answer;
  }
  // One dialog for each of the five cases, the connect commands included.
  EXPECT_EQ(host.asked, 5);
}

}  // namespace
