#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dib_image.h"
#include "pi_decoder.h"
#include "test_support.h"

namespace {

using test::Bytes;

// Stream bits written as '0' / '1' (blanks ignored), packed most significant
// bit first, the last byte filled with zeros.
Bytes Bits(const std::string& text) {
  Bytes out;
  int count = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (count % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
    ++count;
  }
  return out;
}

const std::string kZeros32(32, '0');

struct PiFileParts {
  std::string comment;
  std::string dummy;  // between the 0x1A and the 0x00
  uint8_t plane = 4;
  uint16_t width = 4;
  uint16_t height = 1;
  std::string extension;
  std::string stream;  // bits
};

// A Pi file; palette entry i is (i, 16 + i, 32 + i).
Bytes PiFile(const PiFileParts& s) {
  Bytes b(s.comment.size() + 2);
  b[0] = 'P';
  b[1] = 'i';
  std::copy(s.comment.begin(), s.comment.end(), b.begin() + 2);
  b.push_back(0x1A);
  b.insert(b.end(), s.dummy.begin(), s.dummy.end());
  b.push_back(0x00);
  b.insert(b.end(), {1, 2, 3, s.plane, 'T', 'E', 'S', 'T'});
  test::PutBE16(b, static_cast<uint16_t>(s.extension.size()));
  b.insert(b.end(), s.extension.begin(), s.extension.end());
  test::PutBE16(b, s.width);
  test::PutBE16(b, s.height);
  for (int i = 0; i < (1 << s.plane); ++i) b.insert(b.end(), {uint8_t(i), uint8_t(16 + i), uint8_t(32 + i)});
  Bytes stream = Bits(s.stream);
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

class PiDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = WinGCreateDC();
    dir_ = test::ScratchDir("pi_decoder");
  }
  void TearDown() override {
    ReleaseDibImage(&image_);
    DeleteDC(dc_);
  }
  std::string Write(const Bytes& bytes) {
    std::string path = dir_ + "/test.pi";
    test::WriteBytes(path, bytes);
    return path;
  }
  int Load(const Bytes& bytes) {
    ReleaseDibImage(&image_);
    error_ = ImageError::kNone;
    return LoadPi(Write(bytes).c_str(), dc_, &image_, &error_);
  }
  // The pixels of the loaded image, row after row (stride wide).
  std::vector<int> Pixels() const {
    std::vector<int> out;
    for (int y = 0; y < image_.height; ++y)
      for (int x = 0; x < image_.stride; ++x) out.push_back(image_.bits[y * image_.stride + x]);
    return out;
  }

  HDC dc_ = 0;
  std::string dir_;
  DibImage image_{};
  ImageError error_ = ImageError::kNone;
};

TEST_F(PiDecoder, HeaderSkipsCommentDummyAndExtension) {
  PiFileParts parts;
  parts.comment = std::string("a\0b", 3);  // a 0x00 before the 0x1A does not end it
  parts.dummy = std::string("\x1A\x01\xFF", 3);
  parts.extension = "xyz";
  parts.width = 638;
  parts.height = 400;
  PiHeader h{};
  ASSERT_EQ(ReadPiHeader(Write(PiFile(parts)).c_str(), &h), 1);
  EXPECT_EQ(h.mode, 1);
  EXPECT_EQ(h.n, 2);
  EXPECT_EQ(h.m, 3);
  EXPECT_EQ(h.Plane, 4);
  EXPECT_EQ(std::string(h.Saver, 4), "TEST");
  EXPECT_EQ(h.Width, 638);
  EXPECT_EQ(h.Height, 400);
  // "Pi" + 3 + 0x1A + 3 + 0x00 = H 10; + 10 + 3 + 4.
  EXPECT_EQ(h.DataOffset, 27);

  PiFileParts empty;  // "Pi", 0x1A, 0x00: the header at offset 4
  ASSERT_EQ(ReadPiHeader(Write(PiFile(empty)).c_str(), &h), 1);
  EXPECT_EQ(h.DataOffset, 4 + 14);
}

TEST_F(PiDecoder, UniformPictureAndPalette) {
  // Colours 0, 0; position 0, 128 pairs.
  PiFileParts parts;
  parts.width = 16;
  parts.height = 16;
  parts.stream = "10 10 00 11111110000000" + kZeros32;
  ASSERT_EQ(Load(PiFile(parts)), 1);
  EXPECT_EQ(image_.width, 16);
  EXPECT_EQ(image_.height, 16);
  EXPECT_EQ(image_.header.biClrImportant, 0u);
  EXPECT_EQ(Pixels(), std::vector<int>(256, 0));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(image_.colors[i].rgbRed, i);
    EXPECT_EQ(image_.colors[i].rgbGreen, 16 + i);
    EXPECT_EQ(image_.colors[i].rgbBlue, 32 + i);
    EXPECT_EQ(image_.colors[i].rgbReserved, 0);
  }
}

// Hand-made streams; the colour codes follow the move-to-front lists (list p
// starts p, p - 1, ...: colour c sits at (p - c) mod 16 until it moves).
struct StreamCase {
  const char* name;
  uint16_t width, height;
  std::string stream;
  std::vector<int> pixels;  // row after row, rounded width
};

TEST_F(PiDecoder, StreamCases) {
  const StreamCase cases[] = {
      // 3 from list 0 (index 13), 5 from list 3 (14); position 2 reads the
      // virtual rows: the pair (3, 5) over the whole picture.
      {"virtual rows", 4, 2, "011101 011110 10 11000" + kZeros32, {3, 5, 3, 5, 3, 5, 3, 5}},
      // 3, 5 as before; position 2, 1 pair; position 2 again: a run of 7
      // (list 5, index 14) and 7 (list 7, index 0), end bit 0; position 0
      // with 3 pairs repeats the equal pair 7, 7.
      {"position 0 after equal pixels", 10, 1,
       "011101 011110 10 0 10 011110 10 0 00 101" + kZeros32,
       {3, 5, 7, 7, 7, 7, 7, 7, 7, 7, 0, 0}},
      // The run gives 7, 9 (list 7, index 14): position 0 repeats 3 5 7 9.
      {"position 0 after unequal pixels", 10, 1,
       "011101 011110 10 0 10 011110 011110 0 00 101" + kZeros32,
       {3, 5, 7, 9, 3, 5, 7, 9, 3, 5, 0, 0}},
      // A run of 0 (list 5, index 5), 5 (list 0, index 12), continued by bit
      // 1 with 5 (list 5, now index 1), 4 (list 5, now index 2); after it,
      // position 2, which opened the run, is a copy again (3 pairs).
      {"run continues, then the same position copies", 4, 3,
       "011101 011110 10 0 10 01001 011100 1 11 000 0 10 101" + kZeros32,
       {3, 5, 0, 5, 5, 4, 3, 5, 3, 5, 0, 5}},
      // 3 x 3: 1 (list 0, index 15), 2 (list 1, index 15); position 2 with 7
      // pairs is clipped, and the final pair's second pixel dropped.
      {"3 x 3 clipped", 3, 3, "011111 011111 10 11011" + kZeros32,
       {1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 0}},
      // A length far beyond the picture (2^40 pairs) fills it.
      {"huge length", 4, 1, "10 10 00" + std::string(40, '1') + "0" + std::string(40, '0'),
       {0, 0, 0, 0}},
      // The stream may end right after its last code.
      {"no end bits", 4, 1, "10 10 00 100", {0, 0, 0, 0}},
      // Width 2: position 3 copies from one pixel back, a byte at a time.
      {"one pixel back", 2, 2, "011111 011111 110 100" + kZeros32, {2, 2, 0, 0, 2, 2, 0, 0}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    PiFileParts parts;
    parts.width = c.width;
    parts.height = c.height;
    parts.stream = c.stream;
    ASSERT_EQ(Load(PiFile(parts)), 1) << ImageErrorText(error_);
    EXPECT_EQ(Pixels(), c.pixels);
  }
}

TEST_F(PiDecoder, RowsAreRoundedToFourPixels) {
  // Colour 5 (list 0, index 11), 5 again; position 0, two rows of pairs.
  const struct {
    uint16_t width;
    const char* length;  // code of width pairs (two rows)
    int32_t loadedWidth;
  } cases[] = {{638, "1111111110 001111110", 640}, {640, "1111111110 010000000", 640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    PiFileParts parts;
    parts.width = c.width;
    parts.height = 2;
    parts.stream = std::string("011011 10 00 ") + c.length + kZeros32;
    ASSERT_EQ(Load(PiFile(parts)), 1) << ImageErrorText(error_);
    ASSERT_EQ(image_.width, c.loadedWidth);
    EXPECT_EQ(image_.stride, c.loadedWidth);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < image_.width; ++x)
        ASSERT_EQ(image_.bits[y * image_.stride + x], x < c.width ? 5 : 0) << x << "," << y;
  }
}

TEST(PiDecodeData, RunDoesNotReadPastTheStream) {
  // Colours 0, 0, a copy of 1 pair, a run opened by the same position: the
  // stream ends inside the run, and the padding behind it reads as colour
  // codes with end bits 1 for ever. The reader stops within the padding
  // (the sanitizer build checks every read).
  Bytes data = Bits("10 10 00 0 00 10 10 1 11");
  const size_t size = data.size();
  data.resize(size + kPiStreamPadding, 0xFF);
  std::vector<BYTE> pixels(PiPixelBytes(64, 64));
  ImageError error = ImageError::kNone;
  EXPECT_EQ(DecodePiData(data.data(), size, 64, 64, pixels.data(), &error), 0);
  EXPECT_EQ(error, ImageError::kTruncated);
}

TEST_F(PiDecoder, PlanesBelowFourUseTheSameCode) {
  PiFileParts parts;
  parts.plane = 1;  // two palette entries
  parts.stream = "10 10 00 100" + kZeros32;
  ASSERT_EQ(Load(PiFile(parts)), 1) << ImageErrorText(error_);
  EXPECT_EQ(Pixels(), std::vector<int>(4, 0));
  EXPECT_EQ(image_.colors[1].rgbGreen, 17);
  EXPECT_EQ(image_.colors[2].rgbGreen, 0);  // not in the file
}

TEST_F(PiDecoder, RefusesDamagedFiles) {
  PiFileParts good;
  good.width = 16;
  good.height = 16;
  good.stream = "10 10 00 11111110000000" + kZeros32;
  const Bytes file = PiFile(good);
  const size_t dataOffset = 18, streamStart = dataOffset + 48;
  auto cut = [&](size_t n) { return Bytes(file.begin(), file.begin() + n); };
  auto with = [&](auto change) {
    PiFileParts s = good;
    change(s);
    return PiFile(s);
  };
  Bytes noDummyEnd = {'P', 'i', 'x', 0x1A, 1, 2, 3};
  Bytes noCommentEnd = {'P', 'i', 'x', 0x00, 1, 2, 3};
  Bytes notPi = file;
  notPi[1] = 'I';
  Bytes bigOffset = {'P', 'i'};  // 0x00 at offset 32767: H = 32768
  bigOffset.resize(32767, 'c');
  bigOffset[32766] = 0x1A;
  bigOffset.push_back(0x00);
  bigOffset.resize(32768 + 64, 4);

  const struct {
    const char* name;
    Bytes bytes;
    ImageError error;
    bool headerReadable;
  } cases[] = {
      {"empty file", {}, ImageError::kNotPi, false},
      {"not Pi", notPi, ImageError::kNotPi, false},
      {"ends before 0x1A", noCommentEnd, ImageError::kTruncated, false},
      {"ends before 0x00", noDummyEnd, ImageError::kTruncated, false},
      {"ends in the header", cut(dataOffset - 1), ImageError::kTruncated, false},
      {"ends in the palette", cut(streamStart - 1), ImageError::kTruncated, true},
      {"no stream", cut(streamStart), ImageError::kTruncated, true},
      {"stream ends in a length", cut(streamStart + 2), ImageError::kTruncated, true},
      {"stream ends early", with([](PiFileParts& s) { s.stream = "10 10 00 1111110000000"; }),
       ImageError::kTruncated, true},
      {"header beyond 32767", bigOffset, ImageError::kBadHeader, false},
      {"palette beyond 65535",
       with([](PiFileParts& s) { s.extension = std::string(65520, 'e'); }),
       ImageError::kBadHeader, false},
      {"plane 8", with([](PiFileParts& s) { s.plane = 8; }), ImageError::kUnsupported, true},
      {"plane 9", with([](PiFileParts& s) { s.plane = 9; }), ImageError::kUnsupported, true},
      {"width 0", with([](PiFileParts& s) { s.width = 0; }), ImageError::kBadHeader, true},
      {"height 0", with([](PiFileParts& s) { s.height = 0; }), ImageError::kBadHeader, true},
      {"width 65533", with([](PiFileParts& s) { s.width = 65533; }), ImageError::kTooLarge, true},
      {"too many pixels",
       with([](PiFileParts& s) { s.width = 65532; s.height = 2048; }),
       ImageError::kTooLarge, true},
      // Width 1, colours 1, 2: position 0 would copy from 4 pixels back,
      // before the first virtual pixel; position 3 from the pixel itself.
      {"copy from before the virtual rows",
       with([](PiFileParts& s) { s.width = 1; s.height = 2; s.stream = "011111 011111 00 0" + kZeros32; }),
       ImageError::kBadHeader, true},
      {"copy from the pixel itself",
       with([](PiFileParts& s) { s.width = 1; s.height = 2; s.stream = "011111 011111 110 0" + kZeros32; }),
       ImageError::kBadHeader, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.bytes), 0);
    EXPECT_EQ(error_, c.error) << ImageErrorText(error_);
    EXPECT_EQ(image_.bitmap, 0);
    PiHeader h{};
    EXPECT_EQ(ReadPiHeader(Write(c.bytes).c_str(), &h), c.headerReadable ? 1 : 0);
  }
  PiHeader h{};
  EXPECT_EQ(ReadPiHeader((dir_ + "/missing.pi").c_str(), &h), 0);
  EXPECT_EQ(LoadPi((dir_ + "/missing.pi").c_str(), dc_, &image_, &error_), 0);
  EXPECT_EQ(error_, ImageError::kCannotOpen);
}

TEST_F(PiDecoder, Comment) {
  const std::string longName(25, 'N');
  const struct {
    const char* name;
    std::string file;
    int maxLength;
    std::string author, memo;
  } cases[] = {
      // The memo keeps its bytes, line breaks included; the author line's
      // own break belongs to neither.
      {"author and two lines", "PiUser:ABC\r\nfirst line\r\nsecond\x1A\x00", 448, " ABC",
       "first line\r\nsecond"},
      {"author line ended by LF", "PiUser:ABC\nmemo\r\n\x1A", 448, " ABC", "memo\r\n"},
      {"no author line", "Pihello\r\nworld\x1A", 448, " >謎<", "hello\r\nworld"},
      {"tab kept, 0 dropped", std::string("Pia\tb\0c\x1A", 7), 448, " >謎<", "a\tbc"},
      {"empty comment", std::string("Pi\x1A\x00", 4), 448, " >謎<", ""},
      {"long author line", "PiUser:" + longName + "\r\nmemo\x1A", 448, " " + longName.substr(0, 18),
       "memo"},
      {"memo cut at maxLength", "Pi0123456789\x1A", 4, " >謎<", "0123"},
      {"ends without 0x1A", "PiUser:\x82\xA0\r\nno end", 448, " \x82\xA0", "no end"},
      {"comment across blocks", "Pi" + std::string(200, 'x') + "\x1A", 512, " >謎<",
       std::string(200, 'x')},
      {"not Pi", "PIUser:ABC\x1A", 448, " >謎<", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(Bytes(c.file.begin(), c.file.end()));
    char author[20];
    std::vector<char> memo(c.maxLength + 1, '?');
    ReadPiComment(path.c_str(), author, memo.data(), c.maxLength);
    EXPECT_EQ(std::string(author), c.author);
    EXPECT_EQ(std::string(memo.data()), c.memo);
  }
  char author[20], memo[8];
  ReadPiComment((dir_ + "/missing.pi").c_str(), author, memo, 7);
  EXPECT_EQ(std::string(author), " >謎<");
  EXPECT_EQ(std::string(memo), "");
}

TEST_F(PiDecoder, DamagedStreamsNeverFault) {
  // Random streams: each is refused or decoded, within the buffers (the
  // sanitizer build checks).
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    PiFileParts parts;
    parts.width = static_cast<uint16_t>(1 + random() % 40);
    parts.height = static_cast<uint16_t>(1 + random() % 20);
    for (size_t n = random() % 200; n > 0; --n) parts.stream += random() & 1 ? '1' : '0';
    int ok = Load(PiFile(parts));
    EXPECT_EQ(ok == 0, error_ != ImageError::kNone);
  }
}

TEST_F(PiDecoder, ARealFileCutShortIsRefused) {
  // Cut at many lengths: only the last bits may go; the reads stay within
  // the buffers (the sanitizer build checks).
  SKIP_WITHOUT_CORPUS();
  Bytes real = test::ReadBytes(test::CorpusFile("smile.pi"));
  ASSERT_FALSE(real.empty());
  for (size_t n = 0; n < real.size(); n += n < 100 || n > real.size() - 100 ? 1 : 61) {
    Bytes cut(real.begin(), real.begin() + n);
    if (Load(cut)) {
      EXPECT_GE(n, real.size() - 16) << n;
    }
  }
}

// FNV-1a over the rows.
uint32_t PixelHash(const DibImage& image) {
  uint32_t hash = 2166136261u;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) hash = (hash ^ image.bits[y * image.stride + x]) * 16777619u;
  return hash;
}

TEST_F(PiDecoder, RealPictures) {
  SKIP_WITHOUT_CORPUS();
  const struct {
    const char* file;
    const char* saver;
    int width, height;
    uint32_t hash;  // of the pixels as decoded when the pictures were checked by eye
  } cases[] = {
      {"e004.pi", "WIN*", 480, 288, 1068135850u},
      {"smile.pi", "X68K", 640, 512, 871613547u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = test::CorpusFile(c.file);
    PiHeader h{};
    ASSERT_EQ(ReadPiHeader(path.c_str(), &h), 1);
    EXPECT_EQ(std::string(h.Saver, 4), c.saver);
    ASSERT_EQ(LoadPi(path.c_str(), dc_, &image_, &error_), 1) << ImageErrorText(error_);
    EXPECT_EQ(image_.width, c.width);
    EXPECT_EQ(image_.height, c.height);
    EXPECT_EQ(PixelHash(image_), c.hash);
    ReleaseDibImage(&image_);
  }
}

}  // namespace
