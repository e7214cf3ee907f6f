// Copy, copy without blank margins and paste through the clipboard: the
// block put there, the picture that comes back, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard.h"
#include "clipboard_commands.h"
#include "mag_decoder.h"
#include "shown_picture_fixture.h"
#include "status_line.h"

namespace {

// Drives the viewer's copy and paste commands and checks both the raw CF_DIB bytes and the state
// of the window afterwards. The tests write small MAG files, open them, call CopyImage or
// PasteImage, and compare the clipboard, the picture slots, the path, the title and the messages.
// A pasted picture belongs to no list entry, so slot indexes of -1 show where it sits and when it
// is gone. The clipboard is shared state: the helpers open and close it around their own use, so a
// test that holds it open must close it before calling them.
constexpr DWORD kInfoHeaderBytes = 40;
// A packed 8-bit DIB has no gap between its parts, so with a full table of 256 RGBQUADs the pixels
// start at 40 + 1024 = 1064.
constexpr DWORD kColourTableBytes = 256 * 4;

// Stays within 0 to 15, the indexes of a 16-colour picture. The 2 * y term makes neighbouring rows
// differ, so a 640 x 400 picture that came back upside down would not match.
BYTE Pattern(int x, int y) { return static_cast<BYTE>((x + 2 * y) % 16); }

// The clipboard's CF_DIB as bytes; empty when there is none.
test::Bytes ClipboardDib() {
  test::Bytes bytes;
  if (!OpenClipboard(0)) return bytes;
  // The clipboard keeps ownership of the block, so its bytes are copied out before the close and
  // the handle is not freed here.
  if (HGLOBAL block = GetClipboardData(CF_DIB)) bytes = test::BlockBytes(block);
  CloseClipboard();
  return bytes;
}

LONG Le32(const test::Bytes& b, size_t at) {
  // The top byte is widened to DWORD before the shift, since a value of 0x80 or more would not fit
  // a signed int shifted by 24.
  return static_cast<LONG>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24);
}

// Puts a packed DIB on the clipboard.
void PutDib(const test::Bytes& dib) {
  // A fatal assertion leaves this helper alone, not the calling test, which goes on with whatever
  // the clipboard holds.
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  HGLOBAL block = test::GlobalBlock(dib);
  // On success the system owns the block and it must not be freed; only a refused block is still
  // ours to free.
  if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
  CloseClipboard();
}

class ClipboardCommandsTest : public test::ShownPictureTest {
 protected:
  // A path as the viewer keeps it: as the disk has it.
  std::string PathIn(const char* name) const { return File(name); }
};

TEST_F(ClipboardCommandsTest, CopyPutsTheWholePictureAndPasteBringsItBack) {
  const std::string a = File("a.mag");
  test::WriteMag(a, 640, 400, Pattern);
  test::WriteMag(File("b.mag"), 64, 8, Pattern);
  Open(a);
  ASSERT_TRUE(window->HasImage());
  CopyImage(*window, 0);
  test::Bytes dib = ClipboardDib();
  // 40 header bytes + 1024 table bytes + 640 * 400 pixels = 257064; rows of 640 bytes need no
  // padding.
  ASSERT_EQ(dib.size(), 257064u);
  EXPECT_EQ(Le32(dib, 4), 640);
  EXPECT_EQ(Le32(dib, 8), 400) << "bottom-up";
  EXPECT_TRUE(TakeMessages().empty());

  // Both are noted before the paste: the bitmap must change, while the list position must not, or
  // the Next command below would not lead from a.mag to b.mag.
  const HBITMAP before = window->current.bitmap;
  const int16_t index = window->currentIndex;
  PasteImage(*window);
  EXPECT_TRUE(TakeMessages().empty());
  ASSERT_TRUE(window->HasImage());
  EXPECT_NE(window->current.bitmap, before);
  EXPECT_EQ(window->Slot(1).bitmap, window->current.bitmap) << "slot 1 owns the pasted picture";
  EXPECT_EQ(window->SlotIndex(1), -1);
  EXPECT_EQ(window->currentIndex, index);
  EXPECT_EQ(std::string(window->path), PathIn("notitle.mag"));
  EXPECT_EQ(Title(), "Kova - " + PathIn("notitle.mag"));

  DibImage original{};
  // Decodes the file a second time as an independent reference. This copy belongs to the test,
  // which releases it after the comparison.
  ASSERT_EQ(LoadMag(a.c_str(), dc, &original), 1);
  const DibImage& pasted = window->current;
  ASSERT_EQ(pasted.width, 640);
  ASSERT_EQ(pasted.height, 400);
  for (int y = 0; y < 400; ++y)
    ASSERT_EQ(std::memcmp(pasted.bits + y * pasted.stride, original.bits + y * original.stride, 640), 0)
        << "row " << y;
  // Only the 16 colours the picture uses are compared, and channel by channel, so the reserved
  // byte of RGBQUAD plays no part.
  for (int i = 0; i < 16; ++i) {
    const RGBQUAD &p = pasted.colors[i], &o = original.colors[i];
    EXPECT_TRUE(p.rgbRed == o.rgbRed && p.rgbGreen == o.rgbGreen && p.rgbBlue == o.rgbBlue)
        << "colour " << i;
  }
  ReleaseDibImage(&original);

  // The list goes on after the entry shown before the paste.
  window->OnCommand(kCmdNext, 0);
  Drain();
  EXPECT_EQ(std::string(window->path), PathIn("b.mag"));
  EXPECT_EQ(window->current.width, 64);
}

// After a paste two slots hold no entry: showing the first entry again
// replaces the pasted picture and keeps place 0 empty (slot 0 is looked at
// before slot 1), so no picture outside the list stays decoded.
TEST_F(ClipboardCommandsTest, ShowingAnEntryAfterAPasteLetsThePastedPictureGo) {
  test::WriteMag(File("a.mag"), 32, 8, Pattern);
  test::WriteMag(File("b.mag"), 64, 8, Pattern);
  Open(File("a.mag"));
  // With the first of two entries shown, slot 1 holds entry 0 and slot 2 its successor. Slot 0
  // stands for the place before the first entry and is empty.
  ASSERT_EQ(window->SlotIndex(0), -1);
  ASSERT_EQ(window->SlotIndex(2), 1);
  CopyImage(*window, 0);
  PasteImage(*window);
  ASSERT_EQ(window->SlotIndex(1), -1);
  // The handle is kept because the slot will be given to another picture; it is tested for
  // existence at the end.
  const HBITMAP pasted = window->Slot(1).bitmap;
  ASSERT_NE(pasted, 0);
  Command(kCmdFirst);
  EXPECT_EQ(window->SlotIndex(1), 0);
  EXPECT_EQ(window->SlotIndex(0), -1);
  EXPECT_EQ(window->Slot(0).bitmap, 0);
  EXPECT_EQ(window->SlotIndex(2), 1);
  BITMAP bm;
  // GetObject returns 0 for a handle that no longer names an object, which shows the bitmap was
  // deleted and not merely dropped from the slot.
  EXPECT_EQ(GetObject(pasted, sizeof bm, &bm), 0) << "the pasted picture is gone";
}

TEST_F(ClipboardCommandsTest, CopyWithoutMarginsTakesTheContentBox) {
  // The box spans both marked pixels inclusively: 109 - 10 + 1 = 100 wide and 54 - 5 + 1 = 50
  // high. A picture with no content has no box to cut to, so it is copied whole at 160 x 80.
  struct Case {
    const char* name;
    bool content;  // pixels 7 at (10, 5) and 9 at (109, 54), else all 0
    int skipBlank;
    LONG width, height;
  } cases[] = {
      {"box", true, 1, 100, 50},
      {"whole", true, 0, 160, 80},
      {"blank", false, 1, 160, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pixel = [&](int x, int y) -> BYTE {
      if (!c.content) return 0;
      if (x == 10 && y == 5) return 7;
      if (x == 109 && y == 54) return 9;
      return 0;
    };
    const std::string path = File(std::string(c.name) + ".mag");
    test::WriteMag(path, 160, 80, pixel);
    Open(path);
    CopyImage(*window, c.skipBlank);
    test::Bytes dib = ClipboardDib();
    ASSERT_FALSE(dib.empty());
    EXPECT_EQ(Le32(dib, 4), c.width);
    EXPECT_EQ(Le32(dib, 8), c.height);
    if (c.content && c.skipBlank) {
      // Bottom-up rows of 100 bytes: the box's corners are its corners.
      const size_t bits = kInfoHeaderBytes + kColourTableBytes;
      // The first stored row is the bottom one, so the 9 at (109, 54) lands in column 99 of row 0,
      // and the 7 at (10, 5) in column 0 of the last row, 49.
      EXPECT_EQ(dib[bits + 99], 9);
      EXPECT_EQ(dib[bits + 49 * 100], 7);
    }
    Close();
  }
}

// A packed DIB of w x h true-colour pixels colour(x, y) (0xRRGGBB): 24 bits
// bottom-up, or 32 bits top-down with colour masks.
test::Bytes TrueColourDib(int w, int h, int bits, uint32_t (*colour)(int x, int y)) {
  const bool masks = bits == 32;
  test::Bytes dib;
  // A negative height marks the rows as stored top-down; a positive one means bottom-up.
  for (uint32_t v : {kInfoHeaderBytes, static_cast<DWORD>(w), static_cast<DWORD>(masks ? -h : h)})
    test::PutLE32(dib, v);
  test::PutLE16(dib, 1);
  test::PutLE16(dib, static_cast<uint16_t>(bits));
  test::PutLE32(dib, masks ? 3 : 0);  // BI_BITFIELDS or BI_RGB
  // Twenty bytes are written so far; the remaining header fields, among them the image size and
  // the colour counts, are left 0.
  dib.resize(kInfoHeaderBytes, 0);
  if (masks)
    for (uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) test::PutLE32(dib, m);
  // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored
  // in 12.
  const size_t rowBytes = (static_cast<size_t>(w) * bits / 8 + 3) & ~size_t{3};
  for (int r = 0; r < h; ++r) {
    const int y = masks ? r : h - 1 - r;
    const size_t start = dib.size();
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      // Pixels are stored blue, green, red, so the low byte of 0xRRGGBB goes first.
      dib.insert(dib.end(), {BYTE(c), BYTE(c >> 8), BYTE(c >> 16)});
      if (masks) dib.push_back(0);
    }
    dib.resize(start + rowBytes, 0);
  }
  return dib;
}

TEST_F(ClipboardCommandsTest, TrueColourPicturesPasteWithAPalette) {
  // The 200-colour case stays exact because 0x010305 * 199 is below 2^24, so all products are
  // distinct. The last case has 64 * 64 = 4096 colours, more than a palette holds, so its colours
  // can only be approximated.
  struct Case {
    const char* what;
    int bits;
    uint32_t (*colour)(int x, int y);
    int entries;  // palette entries the pixels use
    bool exact;
    const char* status;  // the end of the status line: the pasted picture's own count
  } cases[] = {
      {"24 bits, 3 colours", 24, [](int x, int y) { return 0x102030u * ((x + y) % 3); }, 3, true, "(64x64 16色)"},
      {"32 bits, 200 colours", 32, [](int x, int y) { return 0x010305u * ((x * 3 + y) % 200); }, 200, true, "(64x64 256色)"},
      {"24 bits, 4096 colours", 24, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80; }, 256, false, "(64x64 256色)"},
  };
  test::WriteMag(File("a.mag"), 64, 8, Pattern);
  Open(File("a.mag"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutDib(TrueColourDib(64, 64, c.bits, c.colour));
    PasteImage(*window);
    EXPECT_TRUE(TakeMessages().empty());
    const DibImage& pasted = window->current;
    ASSERT_EQ(pasted.width, 64);
    ASSERT_EQ(pasted.height, 64);
    EXPECT_EQ(std::string(window->path), PathIn("notitle.mag"));
    char status[512];
    GetWindowText(window->statusLine->hwnd, status, sizeof status);
    EXPECT_TRUE(std::string(status).ends_with(c.status)) << status;
    int off = 0, highest = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const BYTE index = pasted.bits[y * pasted.stride + x];
        highest = std::max<int>(highest, index);
        const RGBQUAD& got = pasted.colors[index];
        const uint32_t want = c.colour(x, y);
        off = std::max({off, std::abs(got.rgbRed - int(want >> 16 & 255)), std::abs(got.rgbGreen - int(want >> 8 & 255)),
                        std::abs(got.rgbBlue - int(want & 255))});
      }
    // Palette indexes start at 0, so the highest one used plus 1 is the number of entries the
    // pixels need.
    EXPECT_EQ(highest + 1, c.entries);
    if (c.exact)
      EXPECT_EQ(off, 0);
    else
      EXPECT_LE(off, 16) << "the largest error of a channel";
  }
}

TEST_F(ClipboardCommandsTest, RefusedPastesLeaveThePictureAsItWas) {
  // Rows of 2 pixels at 16 bits take 4 bytes, hence 2 * 4 bytes of pixels. The block is complete,
  // so its depth is what gets it refused.
  test::Bytes deep(kInfoHeaderBytes + 2 * 4, 0);  // 2 x 2, 16 bits per pixel: not read
  deep[0] = 40;
  deep[4] = 2;
  deep[8] = 2;
  deep[12] = 1;
  deep[14] = 16;
  for (size_t i = kInfoHeaderBytes; i < deep.size(); ++i) deep[i] = static_cast<BYTE>(i);
  struct Case {
    const char* name;
    test::Bytes dib;  // empty: nothing on the clipboard
    const char* message;
  } cases[] = {
      {"empty clipboard", {}, "ペースト出来ませんでした"},
      {"16 bits", deep, "ペースト出来ませんでしだ"},
  };
  test::WriteMag(File("a.mag"), 640, 400, Pattern);
  Open(File("a.mag"));
  const std::string title = Title(), path = window->path;
  const DibImage shown = window->current;
  // The record copied above still points at the window's own pixels, so they are copied apart to
  // notice a change made in place.
  std::vector<BYTE> pixels(shown.bits, shown.bits + shown.stride * shown.height);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard keeps its content from one case to the next, and the case without a DIB needs
    // it empty.
    user::TheClipboardHost().Clear();
    if (!c.dib.empty()) PutDib(c.dib);
    PasteImage(*window);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
    EXPECT_EQ(window->current.bitmap, shown.bitmap);
    EXPECT_EQ(std::memcmp(&window->current, &shown, sizeof shown), 0) << "the record is restored";
    EXPECT_EQ(std::memcmp(window->current.bits, pixels.data(), pixels.size()), 0);
    EXPECT_EQ(std::string(window->path), path);
    EXPECT_EQ(Title(), title);
    EXPECT_TRUE(OpenClipboard(0)) << "the clipboard was closed";
    CloseClipboard();
  }
}

TEST_F(ClipboardCommandsTest, CopyWithoutAPictureOrWithABusyClipboardChangesNothing) {
  Open();
  CopyImage(*window, 0);
  CopyImage(*window, 1);
  EXPECT_EQ(TakeMessages(),
            (std::vector<std::string>{"画像がロードされていません", "画像がロードされていません"}));
  EXPECT_TRUE(ClipboardDib().empty());
  Close();

  // Another window holds the clipboard open: nothing is said or put there.
  test::WriteMag(File("a.mag"), 64, 8, Pattern);
  Open(File("a.mag"));
  ASSERT_TRUE(OpenClipboard(window->statusLine->hwnd));
  CopyImage(*window, 0);
  // Must come before ClipboardDib, which returns empty bytes when it cannot open the clipboard and
  // would then hide a block that had been put there.
  CloseClipboard();
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(ClipboardDib().empty());
}

}  // namespace
