#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mki_decoder.h"
#include "test_support.h"

namespace {

using test::Bytes;

// A MAKI01 file made from the picture it should decode to: pixel values
// (0..15) row by row, width a multiple of 8, the stored rows (before any
// 200-line doubling). Build XORs, masks and packs them as the format does.
struct MkiFixture {
  bool typeB = false;
  WORD extension = 0;
  WORD left = 0, top = 0;
  int width = 16, rows = 8;           // the grid; rectangle defaults to it
  int rectWidth = -1, rectRows = -1;  // header rectangle when it differs
  std::string user = "TEST user";
  Bytes palette = Bytes(48, 0);
  std::vector<BYTE> pixels;           // width x rows values
  int pixelASize = -1;                // where pixel data A ends (default: half the rows)
  // Bytes added at the end of flag B and of pixel data B (their sizes
  // counting them), and after the streams.
  int flagBExtra = 0, pixelBExtra = 0;
  Bytes trailer;
};

Bytes Build(const MkiFixture& f) {
  const int rowBytes = (f.width + 7) / 8 * 4;
  const int gridRows = (f.rows + 3) / 4 * 4;
  std::vector<BYTE> grid(static_cast<size_t>(rowBytes) * gridRows, 0), stored;
  for (int y = 0; y < f.rows; ++y)
    for (int x = 0; x < f.width; x += 2)
      grid[y * rowBytes + x / 2] =
          static_cast<BYTE>(f.pixels[y * f.width + x] << 4 | f.pixels[y * f.width + x + 1]);
  stored = grid;
  const int step = f.typeB ? 4 : 2;
  for (size_t i = static_cast<size_t>(rowBytes) * step; i < grid.size(); ++i)
    stored[i] = grid[i] ^ grid[i - static_cast<size_t>(rowBytes) * step];
  const int across = rowBytes / 4, down = gridRows / 4;
  Bytes flagA((across * down + 7) / 8, 0), flagB, data;
  size_t pixelA = 0;
  for (int c = 0; c < across * down; ++c) {
    unsigned bits = 0;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        if (stored[(c / across * 4 + r) * rowBytes + c % across * 4 + k]) bits |= 0x8000u >> (4 * r + k);
    if (!bits) continue;
    flagA[c / 8] |= static_cast<BYTE>(0x80 >> (c % 8));
    flagB.push_back(static_cast<BYTE>(bits >> 8));
    flagB.push_back(static_cast<BYTE>(bits));
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i]) data.push_back(stored[i]);
    if (i + 1 == static_cast<size_t>(rowBytes) * (gridRows / 2)) pixelA = data.size();
  }
  if (f.pixelASize >= 0) pixelA = static_cast<size_t>(f.pixelASize);
  flagB.resize(flagB.size() + static_cast<size_t>(f.flagBExtra), 0);
  data.resize(data.size() + static_cast<size_t>(f.pixelBExtra), 1);
  const std::string text = std::string(f.typeB ? kMkiSignatureB : kMkiSignatureA) + "PC98 " + f.user;
  Bytes file(text.begin(), text.end());
  file.push_back(0x1A);
  file.resize(32, ' ');
  test::PutBE16(file, static_cast<uint16_t>(flagB.size()));
  test::PutBE16(file, static_cast<uint16_t>(pixelA));
  test::PutBE16(file, static_cast<uint16_t>(data.size() - pixelA));
  test::PutBE16(file, f.extension);
  test::PutBE16(file, f.left);
  test::PutBE16(file, f.top);
  test::PutBE16(file, static_cast<uint16_t>(f.left + (f.rectWidth >= 0 ? f.rectWidth : f.width)));
  test::PutBE16(file, static_cast<uint16_t>(f.top + (f.rectRows >= 0 ? f.rectRows : f.rows)));
  for (const Bytes* part : std::initializer_list<const Bytes*>{&f.palette, &flagA, &flagB, &data, &f.trailer})
    file.insert(file.end(), part->begin(), part->end());
  return file;
}

// Pixels that change along rows and down columns, so that every cell, both
// XOR distances and the flag nibbles' order matter; a few cells stay 0.
MkiFixture Pattern(int width, int rows) {
  MkiFixture f;
  f.width = width;
  f.rows = rows;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x)
      f.pixels.push_back(static_cast<BYTE>(x < 8 && y < 4 ? 0 : (x * 3 + y * 5 + x * y) % 16));
  for (int i = 0; i < 16; ++i) {
    f.palette[3 * i] = static_cast<BYTE>(i << 4 | 0x0F);  // green: lower bits set, not used
    f.palette[3 * i + 1] = static_cast<BYTE>((15 - i) << 4);
    f.palette[3 * i + 2] = static_cast<BYTE>(i << 4 | 0x05);
  }
  return f;
}

struct Decoded {
  PictureFacts facts{};
  std::vector<BYTE> pixels;
};

BYTE* IntoVector(void* context, const PictureFacts& facts, ptrdiff_t* stride) {
  auto* v = static_cast<std::vector<BYTE>*>(context);
  v->assign(static_cast<size_t>(facts.image.width) * facts.image.height, 0xEE);
  *stride = facts.image.width;
  return v->data();
}

int Decode(const Bytes& file, Decoded* d, ImageError* error) {
  return DecodeMkiBytes(file.data(), file.size(), &d->facts, PixelTarget{IntoVector, &d->pixels}, error);
}

uint64_t Fnv1a(const std::vector<BYTE>& bytes) {
  uint64_t h = 0xcbf29ce484222325u;
  for (BYTE b : bytes) h = (h ^ b) * 0x100000001b3u;
  return h;
}

// The real picture: the expected palette is the file's 4-bit levels spread
// by 17 (0x6F, level 6, gives 0x66), and the checksum of the pixel values
// comes from a separate decoding of the file whose picture was looked at.
TEST(MkiDecoder, RealPictureDecodesExactly) {
  SKIP_WITHOUT_CORPUS();
  const Bytes file = test::ReadBytes(test::CorpusFile("x68k.mki"));
  Decoded d;
  ImageError error = ImageError::kNone;
  ASSERT_EQ(Decode(file, &d, &error), 1) << ImageErrorText(error);
  const KovaImage& k = d.facts.image;
  EXPECT_EQ(k.width, 640);
  EXPECT_EQ(k.height, 400);
  EXPECT_EQ(k.colors, 16);
  EXPECT_EQ(k.format, KOVA_FORMAT_MKI);
  EXPECT_STREQ(k.author, "MAKI.R v1.09");
  EXPECT_EQ(k.line200, 0);
  const BYTE expected[16][3] = {{0, 0, 0},       {136, 102, 68},  {204, 204, 238}, {170, 238, 102},
                                {255, 238, 0},   {136, 187, 255}, {204, 170, 102}, {255, 0, 68},
                                {255, 204, 187}, {255, 0, 68},    {255, 0, 119},   {255, 136, 170},
                                {187, 187, 187}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
  EXPECT_EQ(std::memcmp(k.palette, expected, sizeof expected), 0);
  EXPECT_EQ(Fnv1a(d.pixels), 0x15ed642967bafb5bu);
}

TEST(MkiDecoder, MadeFilesDecodeToTheirPicture) {
  struct Case {
    const char* what;
    MkiFixture f;
    int shownRows;
  };
  std::vector<Case> cases;
  cases.push_back({"MAKI01A", Pattern(16, 8), 8});
  {
    MkiFixture f = Pattern(16, 12);
    f.typeB = true;
    cases.push_back({"MAKI01B", f, 12});
  }
  {
    MkiFixture f = Pattern(24, 12);  // 3 x 3 cells: flag A of 9 bits in 2 bytes
    f.left = 40;
    f.top = 16;
    cases.push_back({"odd cell count, placed", f, 12});
  }
  {
    MkiFixture f = Pattern(40, 4);  // 5 cells: flag A's last 3 bits unused
    f.pixelASize = 0;               // all pixel data in B
    cases.push_back({"one cell row", f, 4});
  }
  {
    MkiFixture f = Pattern(16, 6);  // the second cell row half used
    cases.push_back({"rows not whole cells", f, 6});
  }
  {
    MkiFixture f = Pattern(16, 8);
    f.rectWidth = 13;  // widened to whole cells
    cases.push_back({"width not whole cells", f, 8});
  }
  {
    MkiFixture f = Pattern(32, 8);  // flag A of 1 or 2 bytes by the reading
    f.extension = kMkiExt200Line;
    cases.push_back({"200-line, rectangle of stored rows", f, 16});
    f.rectRows = 16;
    cases.push_back({"200-line, rectangle of shown rows", f, 16});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d;
    ImageError error = ImageError::kNone;
    ASSERT_EQ(Decode(Build(c.f), &d, &error), 1) << ImageErrorText(error);
    const KovaImage& k = d.facts.image;
    ASSERT_EQ(k.width, c.f.width);
    ASSERT_EQ(k.height, c.shownRows);
    EXPECT_EQ(k.display_left, c.f.left);
    EXPECT_EQ(k.display_top, c.f.top);
    EXPECT_EQ(k.line200, c.f.extension & kMkiExt200Line ? 1 : 0);
    EXPECT_STREQ(k.author, "TEST user");
    const int doubled = c.shownRows / c.f.rows;
    for (int y = 0; y < c.shownRows; ++y)
      ASSERT_EQ(std::memcmp(d.pixels.data() + y * k.width, c.f.pixels.data() + y / doubled * c.f.width,
                            static_cast<size_t>(k.width)), 0)
          << "row " << y;
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(k.palette[i][0], (15 - i) * 0x11) << i;
      EXPECT_EQ(k.palette[i][1], i * 0x11) << i;
      EXPECT_EQ(k.palette[i][2], i * 0x11) << i;
    }
  }
}

TEST(MkiDecoder, DigitalColoursIgnoreThePalette) {
  MkiFixture f = Pattern(16, 8);
  f.extension = kMkiExtDigital;
  Decoded d;
  ASSERT_EQ(Decode(Build(f), &d, nullptr), 1);
  const BYTE expected[8][3] = {{0, 0, 0},     {0, 0, 255},   {255, 0, 0},   {255, 0, 255},
                               {0, 255, 0},   {0, 255, 255}, {255, 255, 0}, {255, 255, 255}};
  EXPECT_EQ(std::memcmp(d.facts.image.palette, expected, sizeof expected), 0);
  EXPECT_EQ(std::memcmp(d.facts.image.palette[8], expected, sizeof expected), 0);
}

TEST(MkiDecoder, FilesWhoseSizesDoNotAddUpAreRefused) {
  const Bytes good = Build(Pattern(16, 8));
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)); };
  auto with = [](auto change) {
    MkiFixture f = Pattern(16, 8);
    change(f);
    return Build(f);
  };
  Bytes noSignature = good;
  noSignature[6] = 'C';
  Bytes lostFlagBit = good;
  ASSERT_EQ(lostFlagBit[kMkiFlagAOffset], 0x70);  // the first cell is 0 throughout
  lostFlagBit[kMkiFlagAOffset] = 0x30;  // a stored cell lost: flag B has 2 bytes left over
  Bytes changedMaskBit = good;
  changedMaskBit[kMkiFlagAOffset + 1] ^= 0x01;  // one bit more or fewer than pixel bytes
  const struct Case {
    const char* what;
    Bytes file;
    ImageError reason;
    bool fromSizes;  // a probe, which reads no flags, sees it too
  } cases[] = {
      {"empty", {}, ImageError::kNotMki, true},
      {"another signature", noSignature, ImageError::kNotMki, true},
      {"MAG", Bytes{'M', 'A', 'K', 'I', '0', '2', ' ', ' ', 0}, ImageError::kNotMki, true},
      {"header cut", cut(40), ImageError::kTruncated, true},
      {"palette cut", cut(90), ImageError::kTruncated, true},
      {"flag A cut", cut(kMkiFlagAOffset + 1), ImageError::kTruncated, true},
      {"last pixel byte missing", cut(good.size() - 1), ImageError::kTruncated, true},
      {"a byte past the streams", with([](MkiFixture& f) { f.trailer = {0x1A}; }), ImageError::kBadHeader,
       true},
      {"flag B longer than its cells", with([](MkiFixture& f) { f.flagBExtra = 2; }), ImageError::kBadHeader,
       false},
      {"pixel data longer than its bits", with([](MkiFixture& f) { f.pixelBExtra = 1; }),
       ImageError::kBadHeader, false},
      {"flag A marks fewer cells", lostFlagBit, ImageError::kBadHeader, false},
      {"flag B's bits disagree with the pixel data", changedMaskBit, ImageError::kBadHeader, false},
      {"empty rectangle", with([](MkiFixture& f) { f.rectWidth = 0; }), ImageError::kBadHeader, true},
      {"200-line rectangle of neither reading", with([](MkiFixture& f) {
         f.extension = kMkiExt200Line;
         f.rectRows = 40;
       }),
       ImageError::kTruncated, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d;
    ImageError error = ImageError::kNone;
    EXPECT_EQ(Decode(c.file, &d, &error), 0);
    EXPECT_EQ(error, c.reason) << ImageErrorText(error);
    EXPECT_TRUE(d.pixels.empty());
    PictureFacts facts;
    error = ImageError::kNone;
    EXPECT_EQ(DecodeMkiBytes(c.file.data(), c.file.size(), &facts, kProbeOnly, &error), !c.fromSizes);
    if (c.fromSizes) {
      EXPECT_EQ(error, c.reason);
    }
  }
}

}  // namespace
