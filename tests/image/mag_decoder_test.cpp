/*
 * Builds small MAG pictures in memory, writes them to disk, and checks the decoder's pixels,
 * header values and error codes against results worked out by hand or by a second, simpler
 * decoder. Most tests alter a MagFixture, let Build turn it into file bytes, and pass those to
 * LoadMag through the Load or Refusal helper. Both helpers reuse one image record, which has to be
 * released before the next load fills it. Two tests call the flag expansion and the copy offset
 * table directly, and the last ones load picture files from disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dib_image.h"
#include "kernel/live_handles.h"
#include "mag_decoder.h"
#include "test_support.h"

namespace {

using test::Bytes;

// A MAG file put together field by field. Flags are given as the final flag
// rows (two flags per byte, left unit high); Build XORs and packs them.
struct MagFixture {
  // Build pads this with spaces to 32 bytes and cuts anything longer, so the comment starts at
  // byte 32 whatever the id is.
  std::string id = "MAKI02  TEST user";
  // The header follows directly, so its offset is 32 plus this length: 35 for the default three
  // bytes. The 0x1A ends the text.
  Bytes comment = {'h', 'i', 0x1A};
  BYTE mode = 0;
  WORD left = 0, top = 0, right = 15, bottom = 7;
  // Three bytes per entry: 48 for 16 colours. A test that sets the 256-colour mode has to enlarge
  // this to 768 itself, as Build does not look at the mode here.
  Bytes palette = Bytes(48, 0);
  // All rows need the same length, since Build combines each byte with the one at the same index
  // in the row above.
  std::vector<Bytes> flagRows;
  // Two bytes for each unit whose flag is 0, in picture order. Units with another flag are copies
  // and take nothing from here.
  Bytes pixels;
  // Header values that differ from what the parts above give.
  int64_t aOff = -1, bOff = -1, bSize = -1, pOff = -1, pSize = -1;
};

// Packs the flags first because the offsets in the header depend on how long flag A and flag B
// turn out. The order is id, comment, 32-byte header, palette, flag A, flag B, pixel data.
Bytes Build(const MagFixture& f) {
  Bytes flagA, flagB;
  // Counts flag bytes through the whole picture and is not reset per row, so a row with an odd
  // number of flag bytes can start in the middle of a flag A byte.
  size_t n = 0;
  for (size_t r = 0; r < f.flagRows.size(); ++r) {
    for (size_t i = 0; i < f.flagRows[r].size(); ++i, ++n) {
      // The loader XORs each row with the finished row above, so storing the difference gives the
      // wanted flags back. Row 0 is stored as it is. Eight equal rows 00 10 leave only one nonzero
      // byte, the 10 of row 0.
      BYTE v = f.flagRows[r][i] ^ (r ? f.flagRows[r - 1][i] : 0);
      if (n % 8 == 0) flagA.push_back(0);
      // A zero difference costs one clear bit in flag A and no byte in flag B. Bits fill from the
      // top, so flag byte 1 of the picture is bit 0x40 of the first flag A byte.
      if (v) {
        flagA.back() |= static_cast<BYTE>(0x80 >> (n % 8));
        flagB.push_back(v);
      }
    }
  }
  Bytes file(f.id.begin(), f.id.end());
  file.resize(32, ' ');
  file.insert(file.end(), f.comment.begin(), f.comment.end());
  // Offsets count from the start of the header, not of the file. With 48 palette bytes flag A
  // starts at 32 + 48 = 80.
  uint32_t a = static_cast<uint32_t>(32 + f.palette.size());
  uint32_t b = a + static_cast<uint32_t>(flagA.size());
  uint32_t p = b + static_cast<uint32_t>(flagB.size());
  // The first zero byte also marks where the header begins, so the id and comment must hold none.
  file.insert(file.end(), {0, 0, 0, f.mode});
  test::PutLE16(file, f.left);
  test::PutLE16(file, f.top);
  test::PutLE16(file, f.right);
  test::PutLE16(file, f.bottom);
  // -1 keeps the computed value. The overrides are 64 bits wide so that even 0xFFFFFFFF counts as
  // given and is written unchanged.
  test::PutLE32(file, static_cast<uint32_t>(f.aOff >= 0 ? f.aOff : a));
  test::PutLE32(file, static_cast<uint32_t>(f.bOff >= 0 ? f.bOff : b));
  test::PutLE32(file, static_cast<uint32_t>(f.bSize >= 0 ? f.bSize : flagB.size()));
  test::PutLE32(file, static_cast<uint32_t>(f.pOff >= 0 ? f.pOff : p));
  test::PutLE32(file, static_cast<uint32_t>(f.pSize >= 0 ? f.pSize : f.pixels.size()));
  for (const Bytes* part : std::initializer_list<const Bytes*>{&f.palette, &flagA, &flagB, &f.pixels})
    file.insert(file.end(), part->begin(), part->end());
  return file;
}

// 16 colours, 16 x 8: every row has flags 0x00 0x10 (unit 2 repeats unit 1)
// and 6 bytes of pixel data 0x12 0x34 0x56 0x78 0x9A 0xBC.
MagFixture SecondByteCopies() {
  // Flag A packs to 40 00 and flag B to the single byte 10, so flag B starts at 82, the pixel data
  // at 83, and its size is 8 x 6 = 48. Several tests rely on these numbers.
  MagFixture f;
  f.flagRows.assign(8, Bytes{0x00, 0x10});
  for (int y = 0; y < 8; ++y) f.pixels.insert(f.pixels.end(), {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  // Sets the first byte of each entry, which is green, to its index, so a shifted or reordered
  // palette shows up.
  for (int i = 0; i < 16; ++i) f.palette[3 * i] = static_cast<BYTE>(i);
  return f;
}

// Leaves out the padding between width and stride, and widens to int so a row can be compared with
// a plain list of numbers.
std::vector<int> Row(const DibImage& image, int y) {
  const BYTE* row = image.bits + y * image.stride;
  return std::vector<int>(row, row + image.width);
}

class MagDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = WinGCreateDC();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A directory named after suite and test keeps tests from overwriting each other's t.mag.
    dir_ = test::ScratchDir(std::string(info->test_suite_name()) + "." + info->name());
  }
  void TearDown() override { DeleteDC(dc_); }

  std::string Write(const Bytes& bytes, const std::string& name = "t.mag") {
    std::string path = dir_ + "/" + name;
    test::WriteBytes(path, bytes);
    return path;
  }
  // LoadMag of bytes; the image is kept in image_ on success.
  int Load(const Bytes& bytes, ImageError* error = nullptr) {
    // The record still holds the picture of an earlier call in the same test; loading over it
    // would lose that bitmap.
    ReleaseDibImage(&image_);
    return LoadMag(Write(bytes).c_str(), dc_, &image_, error);
  }
  // Loads bytes that must be refused and returns the reason. It also checks that the failed load
  // leaves the number of live GDI objects unchanged.
  ImageError Refusal(const Bytes& bytes) {
    ImageError error = ImageError::kNone;
    // Must come before the count. Load releases too, and a picture freed only there would lower
    // the count and could hide a bitmap left behind.
    ReleaseDibImage(&image_);
    size_t before = LiveGdiObjectCount();
    EXPECT_EQ(Load(bytes, &error), 0);
    EXPECT_EQ(LiveGdiObjectCount(), before) << "a bitmap was left allocated";
    return error;
  }

  HDC dc_ = 0;
  std::string dir_;
  DibImage image_{};
};

TEST_F(MagDecoderTest, ReadsIdTextCommentAndHeaderOffset) {
  MagFixture f = SecondByteCopies();
  f.id = std::string("MAKI02  PC98 name\x1A", 18);
  f.comment = {'a', 'b', 'c', 0x1A, 'x'};
  std::string path = Write(Build(f));
  BYTE header[32];
  char id[33], comment[449];
  // The header is at 32 + 5 = 37: the x after the 0x1A is not part of the text but still lies
  // before the header.
  EXPECT_EQ(ReadMagHeader(path.c_str(), header, id, comment, 448), 37);
  EXPECT_STREQ(id, "MAKI02  PC98 name               ");  // cut before the 0x1A
  EXPECT_STREQ(comment, "abc");
  EXPECT_EQ(header[0], 0);
  // Byte 8 is the low byte of the right edge, which follows the four leading bytes, left and top.
  EXPECT_EQ(header[8], 15);

  MagHeader h;
  EXPECT_EQ(LoadMagHeader(path.c_str(), &h, nullptr, nullptr, 0), 37);
  EXPECT_EQ(h.headerOffset, 37u);
  EXPECT_EQ(h.paletteOffset, 69u);
  // LoadMagHeader gives positions in the file: the stored offset 80 has the header offset 37
  // added.
  EXPECT_EQ(h.aFlgOff, 37u + 80);
  EXPECT_EQ(h.bFlgOff, 37u + 82);
  EXPECT_EQ(h.bFlgSize, 1u);
  EXPECT_EQ(h.pixelOff, 37u + 83);
  EXPECT_EQ(h.pixelSize, 48u);
  EXPECT_EQ(h.displayWidth, 16);
  EXPECT_EQ(h.displayHeight, 8);
}

TEST_F(MagDecoderTest, CommentIsCutAtItsLimitOrAtTheHeader) {
  MagFixture f = SecondByteCopies();
  f.comment = Bytes(500, 'c');
  f.comment.push_back(0x1A);
  char comment[513];
  BYTE header[32];
  // The limit shortens only the text that is copied out. The search for the header runs on past
  // it, through all 501 comment bytes.
  EXPECT_EQ(ReadMagHeader(Write(Build(f)).c_str(), header, nullptr, comment, 448), 32 + 501);
  EXPECT_EQ(std::string(comment), std::string(448, 'c'));

  f.comment = {'n', 'o', 'e', 'n', 'd'};  // no 0x1A before the header
  // Without a 0x1A the zero byte that opens the header ends the text, at 32 + 5.
  EXPECT_EQ(ReadMagHeader(Write(Build(f)).c_str(), header, nullptr, comment, 448), 37);
  EXPECT_STREQ(comment, "noend");
}

TEST_F(MagDecoderTest, RefusesFilesWithoutSignatureOrHeader) {
  MagFixture f = SecondByteCopies();
  BYTE header[32];
  // The two spaces after MAKI02 belong to the signature, so other characters there make it a
  // different kind of file.
  f.id = "MAKI02xxTEST";
  EXPECT_EQ(ReadMagHeader(Write(Build(f)).c_str(), header, nullptr, nullptr, 0), 0);
  EXPECT_EQ(Refusal(Build(f)), ImageError::kNotMag);
  // The signature without a header after it: a file that ends too soon.
  Bytes noHeader(40, 'M');
  std::memcpy(noHeader.data(), "MAKI02  ", 8);
  EXPECT_EQ(Refusal(noHeader), ImageError::kTruncated);
  EXPECT_EQ(ReadMagHeader((dir_ + "/missing.mag").c_str(), header, nullptr, nullptr, 0), 0);
  ImageError error;
  EXPECT_EQ(LoadMag((dir_ + "/missing.mag").c_str(), dc_, &image_, &error), 0);
  EXPECT_EQ(error, ImageError::kCannotOpen);

  // The header offset is a signed 16-bit value: 32767 is the last one.
  f = SecondByteCopies();
  // Puts the header at exactly 32767. One more comment byte moves it to 32768, which no longer
  // fits.
  f.comment = Bytes(32767 - 32, 'c');
  EXPECT_EQ(Load(Build(f)), 1);
  f.comment.push_back('c');
  EXPECT_EQ(ReadMagHeader(Write(Build(f)).c_str(), header, nullptr, nullptr, 0), 0);
  EXPECT_EQ(Refusal(Build(f)), ImageError::kBadHeader);
}

TEST_F(MagDecoderTest, DecodesNewAndCopiedUnits16) {
  MagFixture f = SecondByteCopies();
  f.palette[0] = 0x11;  // entry 0: green, red, blue
  f.palette[1] = 0x22;
  f.palette[2] = 0x33;
  ASSERT_EQ(Load(Build(f)), 1);
  EXPECT_EQ(image_.width, 16);
  EXPECT_EQ(image_.height, 8);
  EXPECT_EQ(image_.header.biClrImportant, 16u);
  EXPECT_EQ(image_.colors[0].rgbGreen, 0x11);
  EXPECT_EQ(image_.colors[0].rgbRed, 0x22);
  EXPECT_EQ(image_.colors[0].rgbBlue, 0x33);
  EXPECT_EQ(image_.colors[5].rgbGreen, 5);
  // A row has four units with flags 0, 0, 1, 0. The first two take 12 34 and 56 78, the third
  // repeats 5 6 7 8, and the last takes 9A BC. The high half of a byte is the left pixel.
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int y = 0; y < 8; ++y) EXPECT_EQ(Row(image_, y), expected) << "row " << y;
}

TEST_F(MagDecoderTest, DecodesUnits256AndDoublesRows) {
  MagFixture f;
  f.mode = kScreenMode256 | kScreenMode200Line;
  f.right = 7;  // 8 pixels: 4 units, 2 flag bytes per row
  // 256 entries of three bytes. The value 7 in each byte lets the check of entry 255 prove that
  // the palette was read to its end.
  f.palette = Bytes(768, 7);
  // Row 0 all new; rows 1..7: unit 0 above (4), unit 1 new, units 2, 3 two to the left (2).
  f.flagRows.push_back({0x00, 0x00});
  for (int y = 1; y < 8; ++y) f.flagRows.push_back({0x40, 0x22});
  for (int i = 0; i < 8; ++i) f.pixels.push_back(static_cast<BYTE>(10 + i));
  // Only unit 1 is new in these rows, so each adds two bytes. The row number in the first one
  // shows which source row an output row came from.
  for (int y = 1; y < 8; ++y) f.pixels.insert(f.pixels.end(), {static_cast<BYTE>(y), 200});
  ASSERT_EQ(Load(Build(f)), 1);
  EXPECT_EQ(image_.width, 8);
  EXPECT_EQ(image_.height, 16);
  EXPECT_EQ(image_.header.biClrImportant, 256u);
  EXPECT_EQ(image_.colors[255].rgbRed, 7);
  EXPECT_EQ(Row(image_, 0), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
  // Output row 2 is source row 1, because 200-line mode shows each row twice. Units 2 and 3 repeat
  // units 0 and 1 of the same row, including the new data 1, 200.
  EXPECT_EQ(Row(image_, 2), (std::vector<int>{10, 11, 1, 200, 10, 11, 1, 200}));
  EXPECT_EQ(Row(image_, 14), (std::vector<int>{10, 11, 7, 200, 10, 11, 7, 200}));
  for (int y = 0; y < 16; y += 2) EXPECT_EQ(Row(image_, y), Row(image_, y + 1)) << "row " << y;
}

TEST_F(MagDecoderTest, WidensTheDisplayRectangle) {
  struct Case {
    BYTE mode;
    WORD left, top, right, bottom;
    int width, height;  // 0: refused
  };
  // Left is rounded down and right is rounded up to a multiple of 8 pixels in 16 colours, or 4 in
  // 256: 3..100 becomes 0..103, 104 pixels wide. Top and bottom are not widened, and fewer than 8
  // pixels or 8 rows is refused.
  const Case cases[] = {
      {0, 3, 0, 100, 9, 104, 10},
      {kScreenMode256, 0, 0, 5, 20, 8, 21},
      {kScreenMode256, 0, 0, 3, 20, 0, 0},  // widens to 4 pixels only
      {0, 0, 0, 15, 6, 0, 0},               // 7 rows
      {0, 0, 5, 15, 12, 16, 8},
  };
  for (const Case& c : cases) {
    MagFixture f;
    f.mode = c.mode;
    f.left = c.left;
    f.top = c.top;
    f.right = c.right;
    f.bottom = c.bottom;
    if (c.mode) f.palette = Bytes(768, 0);
    // Every unit new data: 2 bytes per unit.
    int width = c.width ? c.width : 8;
    // A refused case still needs some picture data to build a file from, so 8 stands in for the
    // missing size.
    int height = c.height ? c.height : 8;
    int units = c.mode ? width / 2 : width / 4;
    // All flags are zero, so flag B is empty and the pixel data alone fills the picture.
    f.flagRows.assign(height, Bytes(units / 2, 0));
    f.pixels.assign(2 * units * height, 0x21);
    ImageError error = ImageError::kNone;
    EXPECT_EQ(Load(Build(f), &error), c.width ? 1 : 0) << c.left << "," << c.right;
    if (c.width) {
      EXPECT_EQ(image_.width, c.width);
      EXPECT_EQ(image_.height, c.height);
    } else {
      EXPECT_EQ(error, ImageError::kBadHeader);
    }
  }
}

TEST(MagFlags, ExpansionCombinesEachRowWithTheRowAbove) {
  // 16 colours, 8 pixels wide: one flag byte per row. Rows before combining:
  // 12 00 00 give 12 12 12; 12 12 00 give 12 00 00.
  struct Case {
    Bytes flagA, flagB, expected;
  };
  // Flag A decides where a flag B byte goes: 80 puts 12 in the first row only, C0 puts it in the
  // first two. In the last case 9F has further bits set, but just one flag B byte exists, so
  // following those bits would run out of data.
  const Case cases[] = {
      {{0x80}, {0x12}, {0x12, 0x12, 0x12}},
      {{0xC0}, {0x12, 0x12}, {0x12, 0x00, 0x00}},
      {{0x9F}, {0x12}, {0x12, 0x12, 0x12}},  // bits past the last flag byte are ignored
  };
  for (const Case& c : cases) {
    // The filler EE appears in no expected result, so a byte that was never written is noticed.
    BYTE dest[3] = {0xEE, 0xEE, 0xEE};
    ASSERT_EQ(ExpandMagFlags(c.flagB.data(), static_cast<DWORD>(c.flagB.size()), c.flagA.data(), 1,
                             dest, 3, 2),
              1);
    EXPECT_EQ(Bytes(dest, dest + 3), c.expected);
  }
  BYTE dest[3];
  ImageError error = ImageError::kNone;
  // E0 asks for three flag B bytes and only two are there.
  const BYTE flagA[] = {0xE0}, flagB[] = {1, 2};
  EXPECT_EQ(ExpandMagFlags(flagB, 2, flagA, 1, dest, 3, 2, &error), 0);  // flag B too short
  EXPECT_EQ(error, ImageError::kTruncated);
  // Nine flag bytes need nine bits, and one flag A byte holds eight.
  EXPECT_EQ(ExpandMagFlags(flagB, 2, flagA, 1, dest, 9, 2, &error), 0);  // flag A too short
}

TEST(MagFlags, CopyOffsetsFollowThePositionTable) {
  LONG offsets[16];
  // The arguments are the bytes per row and the pixels per unit. Position 5 is one row up and one
  // unit left, -640 - 4 = -644; position 15 is 16 rows up, -10240.
  BuildCopyOffsets(640, 4, offsets);
  const LONG expected[16] = {0,        -4,       -8,       -16,      -640,      -644,
                             -1280,    -1284,    -1288,    -2560,    -2564,     -2568,
                             -5120,    -5124,    -5128,    -10240};
  for (int p = 0; p < 16; ++p) EXPECT_EQ(offsets[p], expected[p]) << p;
  BuildCopyOffsets(100, 2, offsets);
  // With two pixels per unit the same position 5 gives -100 - 2.
  EXPECT_EQ(offsets[5], -102);
  EXPECT_EQ(offsets[15], -1600);
}

TEST_F(MagDecoderTest, CopyBeforeTheRowStartReadsTheRowAbove) {
  // Flag 1 at the first unit of a row repeats the last unit of the row above
  // (the picture is one run of units); at row 0 it would read outside.
  MagFixture f = SecondByteCopies();
  f.pixels.clear();
  for (int y = 0; y < 8; ++y) {
    f.flagRows[y] = {static_cast<BYTE>(y ? 0x10 : 0x00), 0x10};
    if (y == 0) f.pixels.insert(f.pixels.end(), {0x12, 0x34});
    // The third byte is the row number, so the last unit differs from row to row. In row 3 the
    // first unit therefore reads 0 2 11 12, taken from the end of row 2.
    f.pixels.insert(f.pixels.end(), {0x56, 0x78, static_cast<BYTE>(y), 0xBC});
  }
  ASSERT_EQ(Load(Build(f)), 1);
  EXPECT_EQ(Row(image_, 0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 0, 0, 11, 12}));
  EXPECT_EQ(Row(image_, 3), (std::vector<int>{0, 2, 11, 12, 5, 6, 7, 8, 5, 6, 7, 8, 0, 3, 11, 12}));
}

TEST_F(MagDecoderTest, RefusesDamagedFiles) {
  const Bytes good = Build(SecondByteCopies());
  // Shows that the undamaged file loads, so each refusal below comes from the one change made to
  // it.
  ASSERT_EQ(Load(good), 1);
  struct Case {
    const char* what;
    void (*change)(MagFixture&);
    ImageError error;
  };
  const Case cases[] = {
      {"copy from above row 0", [](MagFixture& f) { f.flagRows[0][0] = 0x40; }, ImageError::kBadHeader},
      {"copy before the picture", [](MagFixture& f) { f.flagRows[0][0] = 0x10; }, ImageError::kBadHeader},
      {"copy 16 rows up in row 15",
       [](MagFixture& f) {
         // Position 15 reaches 16 rows up, so from row 15 it lands on row -1, one row above the
         // picture. That unit is no longer new, which is why the pixel data is two bytes shorter
         // than 6 x 16.
         f.bottom = 15;
         f.flagRows.assign(16, Bytes{0x00, 0x10});
         f.flagRows[15][0] = 0xF0;
         f.pixels.assign(6 * 16 - 2, 0x11);
       },
       ImageError::kBadHeader},
      {"pixel data shorter than the flags need", [](MagFixture& f) { f.pixels.resize(47); },
       ImageError::kTruncated},
      {"pixel size below the data needed", [](MagFixture& f) { f.pSize = 40; }, ImageError::kTruncated},
      {"flag B size below the flags needed", [](MagFixture& f) { f.bSize = 0; }, ImageError::kTruncated},
      {"flag A shorter than the flags", [](MagFixture& f) { f.bOff = 81; }, ImageError::kBadHeader},
      {"flag B before flag A", [](MagFixture& f) { f.aOff = 90; }, ImageError::kBadHeader},
      {"flag A beyond the file", [](MagFixture& f) { f.aOff = 0xFFFFFFF0; f.bOff = 0xFFFFFFFF; },
       ImageError::kTruncated},
      {"pixel data beyond the file", [](MagFixture& f) { f.pOff = 5000; }, ImageError::kTruncated},
      {"right left of left", [](MagFixture& f) { f.left = 16; }, ImageError::kBadHeader},
      {"bottom above top", [](MagFixture& f) { f.top = 8; }, ImageError::kBadHeader},
      {"huge rectangle", [](MagFixture& f) { f.right = 65535; f.bottom = 65535; }, ImageError::kTooLarge},
      {"huge 200-line rectangle",
       [](MagFixture& f) { f.mode = kScreenMode200Line; f.right = 16383; f.bottom = 2048; },
       ImageError::kTooLarge},
      {"palette cut off", [](MagFixture& f) { f.mode = kScreenMode256; f.pixels.clear(); f.flagRows.clear(); },
       ImageError::kTruncated},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh fixture, so changes do not add up.
    MagFixture f = SecondByteCopies();
    c.change(f);
    EXPECT_EQ(Refusal(Build(f)), c.error) << c.what;
  }
}

TEST_F(MagDecoderTest, EveryTruncationIsRefused) {
  const Bytes good = Build(SecondByteCopies());
  // Stops one byte short of the whole file, so the last round lacks only the final pixel byte.
  for (size_t size = 0; size < good.size(); ++size) {
    ImageError error = Refusal(Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(size)));
    // Only the whole signature makes a MAG file.
    EXPECT_EQ(error, size < 8 ? ImageError::kNotMag : ImageError::kTruncated) << size;
  }
}

TEST_F(MagDecoderTest, OverstatedSizesAreCutToTheFile) {
  // Sizes reaching past the end of the file are accepted when the data that
  // is there is all the flags need.
  MagFixture f = SecondByteCopies();
  f.pSize = 100000;
  ASSERT_EQ(Load(Build(f)), 1);
  EXPECT_EQ(Row(image_, 7)[13], 10);
  f.pixels.clear();
  // Position 4 copies the unit directly above, so each later row repeats row 0 and the six pixel
  // bytes of row 0 are enough.
  f.flagRows.assign(8, Bytes{0x44, 0x44});  // rows 1..7 need no pixel data
  f.flagRows[0] = {0x00, 0x10};
  f.pixels = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  // The real flag B is three bytes: 10 from row 0, then the differences 44 and 54 from row 1.
  f.bSize = 1000;
  f.pSize = 1000;
  ASSERT_EQ(Load(Build(f)), 1);
  EXPECT_EQ(Row(image_, 7), Row(image_, 0));
}

// A plain decoding of the format, one unit at a time over the picture as one
// run of units, to hold the loader's result against.
std::vector<BYTE> ReferenceDecode(const Bytes& file, int* widthOut, int* heightOut) {
  size_t h = 0;
  while (file[h] != 0) ++h;
  auto le16 = [&](size_t o) { return file[h + o] | file[h + o + 1] << 8; };
  auto le32 = [&](size_t o) { return static_cast<uint32_t>(le16(o) | le16(o + 2) << 16); };
  bool c256 = file[h + 3] & 0x80;
  int align = c256 ? 4 : 8;
  // Rounds both edges to whole groups before subtracting: 3..100 gives 100 / 8 - 3 / 8 + 1 = 13
  // groups of 8, which is 104.
  int width = (le16(8) / align - le16(4) / align + 1) * align;
  int height = le16(10) - le16(6) + 1;
  int unitPixels = c256 ? 2 : 4;
  int units = width / unitPixels;
  const BYTE* flagA = &file[h + le32(12)];
  const BYTE* flagB = &file[h + le32(16)];
  const BYTE* pixels = &file[h + le32(24)];
  std::vector<BYTE> flags(units * height);
  std::vector<BYTE> out(width * height);
  int flagByte = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < units; x += 2, ++flagByte) {
      BYTE v = (flagA[flagByte / 8] & (0x80 >> flagByte % 8)) ? *flagB++ : 0;
      // The left unit's flag is the high half of the byte. The row above is already combined in
      // flags, so one XOR undoes the whole chain of rows.
      flags[y * units + x] = v >> 4 ^ (y ? flags[(y - 1) * units + x] : 0);
      flags[y * units + x + 1] = (v & 15) ^ (y ? flags[(y - 1) * units + x + 1] : 0);
    }
  }
  for (int k = 0; k < units * height; ++k) {
    int p = flags[k];
    for (int i = 0; i < unitPixels; ++i) {
      if (p) {
        // Units are numbered through the whole picture, so a step left from the first unit of a
        // row lands on the last unit of the row above.
        int from = k + kCopyPositions[p].dy * units + kCopyPositions[p].dx;
        out[k * unitPixels + i] = out[from * unitPixels + i];
      } else if (c256) {
        out[k * unitPixels + i] = pixels[i];
      } else {
        // Two pixels per byte: i = 0 and 1 are the high and low half of the first byte, 2 and 3
        // those of the second.
        out[k * unitPixels + i] = (pixels[i / 2] >> (i % 2 ? 0 : 4)) & 15;
      }
    }
    // Only a new unit uses up pixel data, two bytes in either depth. The step waits until all its
    // pixels are written.
    if (!p) pixels += 2;
  }
  *widthOut = width;
  *heightOut = height;
  return out;
}

TEST_F(MagDecoderTest, RandomFlagsMatchThePlainDecoding) {
  // Every copy position, at every place where its source lies in the picture
  // (also across the start of a row), in both depths and in 200-line mode.
  struct Case {
    BYTE mode;
    WORD right, bottom;
  };
  // The right edges end on whole groups, so width is simply right + 1. 328 pixels in 16 colours
  // give 41 flag bytes per row, and 100 pixels in 256 colours give 25, so rows there do not line
  // up with flag A bytes.
  const Case cases[] = {{0, 15, 39},   {0, 63, 40},   {0, 327, 70},  {kScreenMode200Line, 31, 49},
                        {kScreenMode256, 7, 40}, {kScreenMode256, 99, 33},
                        {kScreenMode256 | kScreenMode200Line, 63, 20}};
  // A fixed seed repeats the same pictures in every run, so a failure can be reproduced.
  std::mt19937 random(42);
  for (const Case& c : cases) {
    for (int copyPercent : {30, 90}) {
      MagFixture f;
      f.mode = c.mode;
      f.right = c.right;
      f.bottom = c.bottom;
      if (c.mode & kScreenMode256) f.palette = Bytes(768, 1);
      const bool c256 = c.mode & kScreenMode256;
      const int units = (c.right + 1) / (c256 ? 2 : 4), rows = c.bottom + 1;
      for (int y = 0; y < rows; ++y) {
        Bytes row(units / 2, 0);
        for (int x = 0; x < units; ++x) {
          int p = 0;
          if (static_cast<int>(random() % 100) < copyPercent) {
            int kind = static_cast<int>(random() % 4);  // runs of 0x11 and 0x44 are common
            p = kind == 0 ? 1 : kind == 1 ? 4 : 1 + static_cast<int>(random() % 15);
            // A source before the first unit would make the loader refuse the file, so such a unit
            // becomes new data. The test must stay ahead of the pixel bytes added below, which
            // depend on the final p.
            if ((y + kCopyPositions[p].dy) * units + x + kCopyPositions[p].dx < 0) p = 0;
          }
          row[x / 2] |= static_cast<BYTE>(x % 2 ? p : p << 4);
          if (p == 0) f.pixels.insert(f.pixels.end(), {BYTE(random()), BYTE(random())});
        }
        f.flagRows.push_back(row);
      }
      const Bytes file = Build(f);
      ASSERT_EQ(Load(file), 1) << c.right << " x " << c.bottom;
      int width = 0, height = 0;
      std::vector<BYTE> expected = ReferenceDecode(file, &width, &height);
      const int twice = c.mode & kScreenMode200Line ? 2 : 1;
      ASSERT_EQ(image_.width, width);
      ASSERT_EQ(image_.height, height * twice);
      for (int y = 0; y < image_.height; ++y)
        ASSERT_EQ(std::memcmp(image_.bits + y * image_.stride, &expected[y / twice * width], width), 0)
            << c.right << " x " << c.bottom << " row " << y;
    }
  }
}

TEST_F(MagDecoderTest, LoadsTheRealPictures) {
  SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* name;
    int width, height;
    const char* id;
  };
  const Case cases[] = {
      {"ship.mag", 640, 400, "MAKI02  MG   >\x93\xe4<               "},
      {"moyo.mag", 256, 256, "MAKI02   MPS >\x93\xe4<               "},
      {"moyo2.mag", 256, 256, nullptr},
      {"nako.mag", 640, 400, "MAKI02   MPS yjin               "},
      {"samurai.mag", 640, 400, nullptr},
      {"title.mag", 384, 100, "MAKI02  98sa onitama            "},
  };
  for (const Case& c : cases) {
    std::string path = test::CorpusFile(c.name);
    ImageError error = ImageError::kNone;
    // Calls LoadMag directly because the file is already on disk, so the loop has to release the
    // image itself at the end of each round.
    ASSERT_EQ(LoadMag(path.c_str(), dc_, &image_, &error), 1) << c.name << ": " << ImageErrorText(error);
    EXPECT_EQ(image_.width, c.width) << c.name;
    EXPECT_EQ(image_.height, c.height) << c.name;
    EXPECT_EQ(image_.header.biClrImportant, 16u);
    int width = 0, height = 0;
    std::vector<BYTE> expected = ReferenceDecode(test::ReadBytes(path), &width, &height);
    ASSERT_EQ(width, c.width);
    std::set<int> values;
    for (int y = 0; y < height; ++y) {
      ASSERT_EQ(std::memcmp(image_.bits + y * image_.stride, &expected[y * width], width), 0)
          << c.name << " row " << y;
      values.insert(image_.bits + y * image_.stride, image_.bits + y * image_.stride + width);
    }
    // Guards against both decoders agreeing on an almost blank picture.
    EXPECT_GT(values.size(), 2u) << c.name;
    if (c.id) {
      BYTE header[32];
      char id[33];
      EXPECT_GT(ReadMagHeader(path.c_str(), header, id, nullptr, 0), 0);
      EXPECT_STREQ(id, c.id) << c.name;
    }
    ReleaseDibImage(&image_);
  }
}

}  // namespace

namespace {

// The file gives 16 entries; the record's others are not touched.
TEST(MagLoadColours, EntriesPastTheFilesAreLeftAsTheyWere) {
  HDC dc = WinGCreateDC();
  DibImage image{};
  // Index 200 lies far beyond the 16 entries of the file. Values set before the load must survive
  // it, so LoadMag may not clear the whole colour table first.
  image.colors[200] = RGBQUAD{1, 2, 3, 4};
  ASSERT_EQ(LoadMag(KOVA_SOURCE_DIR "/samples/moon.mag", dc, &image), 1);
  EXPECT_EQ(image.header.biClrImportant, 16u);
  EXPECT_EQ(image.colors[200].rgbBlue, 1);
  EXPECT_EQ(image.colors[200].rgbReserved, 4);
  ReleaseDibImage(&image);
  DeleteDC(dc);
}

}  // namespace
