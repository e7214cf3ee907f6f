// The C interface of libkovacodec: decoding from memory against the file
// loaders, encode/decode round trips with the header facts, the 256-colour
// MAG layout, colour reduction of true-colour pictures, and what it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bmp_decoder.h"
#include "dib_exchange.h"
#include "image_loader.h"
#include "kova_codec.h"
#include "mag_decoder.h"
#include "pi_decoder.h"
#include "test_support.h"

// The definition is compiled as C, so without C linkage the linker would look for a C++ name and
// not find it.
extern "C" int KovaRoundTripFromC(KovaFormat format);  // kova_codec_from_c.c

namespace {

using test::Bytes;

// An image owned by the test, freed at the end of the scope.
struct Decoded {
  // Zeroed, so that the destructor has a defined image to hand on when an ASSERT leaves the test
  // before anything was decoded.
  KovaImage image{};
  ~Decoded() { kova_image_free(&image); }
};

// Owns the block that kova_encode returns and gives it back through kova_free, also when an ASSERT
// returns early. It must not be copied, since both copies would free the same block.
struct Encoded {
  void* data = nullptr;
  size_t size = 0;
  ~Encoded() { kova_free(data); }
};

// A width x height picture of pixel(x, y), palette entry i = (i, 255 - i, 3i).
template <typename F>
KovaImage MakeImage(int width, int height, int colors, std::vector<uint8_t>& pixels, F pixel) {
  // Zeroing leaves author, comment, display place and the format's own fields empty, so a test
  // sets just those it checks.
  KovaImage image{};
  image.width = width;
  image.height = height;
  image.colors = colors;
  for (int i = 0; i < colors; ++i) {
    image.palette[i][0] = static_cast<uint8_t>(i);
    image.palette[i][1] = static_cast<uint8_t>(255 - i);
    // Cut to a byte: entry 100 gets 300 - 256 = 44.
    image.palette[i][2] = static_cast<uint8_t>(3 * i);
  }
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint8_t>(pixel(x, y));
  // The image borrows the caller's vector. That vector must outlive the image and must not be
  // resized meanwhile, and an image made here must not go to kova_image_free.
  image.pixels = pixels.data();
  return image;
}

// The pictures of the samples and, when it is there, of the corpus.
std::vector<std::string> PictureFiles() {
  std::vector<std::string> files;
  for (const char* folder : {KOVA_SOURCE_DIR "/samples", KOVA_CORPUS_DIR}) {
    // With an error code the iterator of an absent folder is simply at its end, so a missing
    // corpus adds no files instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::string ext = entry.path().extension().string();
      // The comparison is case-sensitive: a file ending in .MAG is passed over.
      if (ext == ".mag" || ext == ".pi" || ext == ".bmp" || ext == ".mki") files.push_back(entry.path().string());
    }
  }
  return files;
}

TEST(KovaCodec, DecodingFromMemoryGivesTheLoadersPixelsAndFacts) {
  if (!std::filesystem::exists(KOVA_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " KOVA_CORPUS_DIR;
  HDC dc = WinGCreateDC();
  for (const std::string& path : PictureFiles()) {
    SCOPED_TRACE(path);
    const Bytes bytes = test::ReadBytes(path);
    const std::string ext = std::filesystem::path(path).extension().string();
    // The extension supplies the expected format, while detection sees just the bytes.
    // PictureFiles lets four extensions through, so what is left for the last branch is .bmp.
    const KovaFormat format = ext == ".mag"   ? KOVA_FORMAT_MAG
                              : ext == ".pi"  ? KOVA_FORMAT_PI
                              : ext == ".mki" ? KOVA_FORMAT_MKI
                                              : KOVA_FORMAT_BMP;
    EXPECT_EQ(kova_detect(bytes.data(), bytes.size()), format);
    Decoded d;
    // Starts as a failure code, so the check for KOVA_OK below shows that a successful decode
    // writes it.
    KovaError error = KOVA_TOO_LARGE;
    ASSERT_EQ(kova_decode(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &d.image, &error), 1)
        << kova_error_text(error);
    EXPECT_EQ(error, KOVA_OK);
    EXPECT_EQ(d.image.format, format);
    int32_t w = 0, h = 0, colors = 0;
    ASSERT_EQ(kova_probe(bytes.data(), bytes.size(), format, &w, &h, &colors, nullptr), 1);
    EXPECT_EQ(w, d.image.width);
    EXPECT_EQ(h, d.image.height);
    EXPECT_EQ(colors, d.image.colors);

    DibImage loaded{};
    PictureFacts facts;
    // The second reading of the same picture, from the file and through the loaders; its pixels,
    // colours and header are what the decoded image is held against.
    ASSERT_NE(LoadImageByExtension(path.c_str(), dc, &loaded, nullptr, &facts), 0);
    // A Pi image's rows are rounded up to 4 pixels; the decoded rows are not.
    EXPECT_EQ(RoundRowBytes(static_cast<uint16_t>(d.image.width)), loaded.stride);
    ASSERT_EQ(d.image.height, loaded.height);
    // Decoded rows lie width bytes apart and loaded rows stride bytes apart. Comparing width bytes
    // a row leaves the loader's padding out.
    for (int y = 0; y < loaded.height; ++y)
      ASSERT_EQ(std::memcmp(d.image.pixels + static_cast<size_t>(y) * d.image.width,
                            loaded.bits + static_cast<size_t>(y) * loaded.stride, d.image.width), 0)
          << "row " << y;
    for (int i = 0; i < d.image.colors; ++i) {
      EXPECT_EQ(d.image.palette[i][0], loaded.colors[i].rgbRed) << i;
      EXPECT_EQ(d.image.palette[i][1], loaded.colors[i].rgbGreen) << i;
      EXPECT_EQ(d.image.palette[i][2], loaded.colors[i].rgbBlue) << i;
    }
    if (format == KOVA_FORMAT_MAG) {
      MagHeader header{};
      char id[kMagIdBytes + 1], comment[1024];
      // The limit of 1023 leaves one byte of the 1024 for the terminator.
      ASSERT_NE(LoadMagHeader(path.c_str(), &header, id, comment, 1023), 0);
      EXPECT_STREQ(d.image.comment, comment);
      // Position 0 means that the author begins the user name field; the field may hold more after
      // it. An empty author passes as well.
      EXPECT_EQ(std::string(id + kMagUserNameStart).find(d.image.author), 0u);
      EXPECT_EQ(d.image.display_left, header.displayLeft);
      EXPECT_EQ(d.image.display_top, header.displayTop);
      EXPECT_EQ(d.image.screen_mode, header.screenMode);
      // Compared as a number, not as true or false: line200 must have the very value of the masked
      // flag bit.
      EXPECT_EQ(d.image.line200, header.screenMode & kScreenMode200Line);
      EXPECT_EQ(d.image.colors, header.screenMode & kScreenMode256 ? 256 : 16);
    } else if (format == KOVA_FORMAT_PI) {
      char author[20], memo[1024];
      ReadPiComment(path.c_str(), author, memo, 1023);
      EXPECT_STREQ(d.image.comment, memo);
      // ReadPiComment puts a space before the author and the library does not. Without an author
      // there is nothing to compare, so that case is left out.
      if (d.image.author[0]) {
        EXPECT_EQ(std::string(" ") + d.image.author, author);
      }
      PiHeader header{};
      ASSERT_EQ(ReadPiHeader(path.c_str(), &header), 1);
      // Saver is taken as exactly four bytes, without relying on a terminator, whereas pi_saver is
      // read up to its own.
      EXPECT_EQ(std::string(d.image.pi_saver), std::string(header.Saver, 4));
    }
    ReleaseDibImage(&loaded);
  }
  DeleteDC(dc);
}

// What a decoded copy must keep of the picture encoded.
void ExpectSameFacts(const KovaImage& a, const KovaImage& b, KovaFormat format) {
  // The sizes come first and as ASSERT, because memcmp below reads a's width times height from
  // both images. In a helper an ASSERT leaves just the helper, so the calling test goes on.
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_EQ(std::memcmp(a.pixels, b.pixels, static_cast<size_t>(a.width) * a.height), 0);
  // Compares the entries the encoded picture uses: 48 bytes for 16 colours, 768 for 256.
  EXPECT_EQ(std::memcmp(a.palette, b.palette, 3 * static_cast<size_t>(a.colors)), 0);
  EXPECT_STREQ(a.author, b.author);
  EXPECT_STREQ(a.comment, b.comment);
  if (format == KOVA_FORMAT_MAG) {
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.display_left, b.display_left);
    EXPECT_EQ(a.display_top, b.display_top);
    EXPECT_EQ(a.line200, b.line200);
    EXPECT_EQ(a.machine_code, b.machine_code);
    EXPECT_EQ(a.machine_flag, b.machine_flag);
  } else {
    EXPECT_EQ(a.pi_mode, b.pi_mode);
    EXPECT_EQ(a.pi_n, b.pi_n);
    EXPECT_EQ(a.pi_m, b.pi_m);
    // The roles of a and b matter here: a is the picture given to the encoder, b the one decoded.
    // An empty saver is written as "Kova", so b cannot simply equal a.
    EXPECT_STREQ(b.pi_saver, a.pi_saver[0] ? a.pi_saver : "Kova");
  }
}

TEST(KovaCodec, EncodedPicturesDecodeBackWithTheirFacts) {
  struct Case {
    const char* what;
    KovaFormat format;
    int width, height, colors;
    // Lambdas without captures convert to this plain pointer, which lets the cases stand in an
    // array. The cases with line200 set use y / 2, so rows 0 and 1, 2 and 3 and so on are alike; a
    // 200-line picture with unpaired rows is refused.
    int (*pixel)(int x, int y);
    bool line200;
  } cases[] = {
      {"MAG 16", KOVA_FORMAT_MAG, 64, 40, 16, [](int x, int y) { return (x / 4 + y / 3) % 16; }, false},
      {"MAG 256", KOVA_FORMAT_MAG, 36, 20, 256, [](int x, int y) { return (x * 7 + y * 13) % 256; }, false},
      {"MAG 256 flat", KOVA_FORMAT_MAG, 40, 16, 256, [](int x, int) { return x < 20 ? 200 : 3; }, false},
      {"MAG 200 lines", KOVA_FORMAT_MAG, 32, 32, 16, [](int x, int y) { return (x + y / 2) % 16; }, true},
      {"MAG 256, 200 lines", KOVA_FORMAT_MAG, 8, 16, 256, [](int x, int y) { return x * 30 + y / 2; }, true},
      // Stored widened to whole flag bytes, given back at the rectangle's width.
      {"MAG 16, 333 wide", KOVA_FORMAT_MAG, 333, 10, 16, [](int x, int y) { return (x + y) % 16; }, false},
      {"MAG 256, 333 wide", KOVA_FORMAT_MAG, 333, 10, 256, [](int x, int y) { return (x * 3 + y) % 256; }, false},
      {"Pi", KOVA_FORMAT_PI, 37, 23, 16, [](int x, int y) { return (x * x + y) % 16; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> pixels;
    KovaImage image = MakeImage(c.width, c.height, c.colors, pixels, c.pixel);
    std::strcpy(image.author, "Kova Test");
    // A line break and bytes above 0x7F, which have to come back byte for byte.
    std::strcpy(image.comment, "a picture\r\n\xe3\x81\x82");
    image.line200 = c.line200;
    if (c.format == KOVA_FORMAT_MAG) {
      // None of these values is 0, so a field that the encoder or decoder dropped would show up
      // against the zeroed default.
      image.display_left = 16;
      image.display_top = 5;
      image.machine_code = 0x03;
      image.machine_flag = 0x01;
    } else {
      image.pi_mode = 1;
      image.pi_n = 2;
      image.pi_m = 3;
      std::strcpy(image.pi_saver, "TEST");
    }
    Encoded out;
    KovaError error = KOVA_OK;
    ASSERT_EQ(kova_encode(&image, c.format, &out.data, &out.size, &error), 1) << kova_error_text(error);
    Decoded back;
    // The format is not passed on: the decoder has to recognise what the encoder wrote.
    ASSERT_EQ(kova_decode(out.data, out.size, KOVA_FORMAT_UNKNOWN, &back.image, &error), 1)
        << kova_error_text(error);
    ExpectSameFacts(image, back.image, c.format);
    int32_t width = 0;
    ASSERT_EQ(kova_probe(out.data, out.size, KOVA_FORMAT_UNKNOWN, &width, nullptr, nullptr, &error), 1);
    // The probe must report the picture's width too: 333 for the widened cases, not the width
    // stored.
    EXPECT_EQ(width, c.width);
  }
}

// Bytes of the file as the format describes them: a picture whose units all
// differ is stored as flag A of zero bits, no flag B, and its pixels in order.
TEST(KovaCodec, Mag256LayoutIsTheFormats) {
  std::vector<uint8_t> pixels;
  // The pixels run from 16 to 79 without a repeat, so no unit can be coded as a copy of an earlier
  // one and all 64 bytes must be stored.
  KovaImage image = MakeImage(8, 8, 256, pixels, [](int x, int y) { return 16 + y * 8 + x; });
  Encoded out;
  ASSERT_EQ(kova_encode(&image, KOVA_FORMAT_MAG, &out.data, &out.size, nullptr), 1);
  const Bytes file(static_cast<uint8_t*>(out.data), static_cast<uint8_t*>(out.data) + out.size);
  const size_t h = 33;  // 32 identification bytes, an empty comment's 0x1A
  // Offsets in the header count from the header itself: 32 header bytes and 3 * 256 palette bytes
  // put flag A at 800, and its 2 bytes put the pixels at 802. The whole file is 33 + 802 + 64 =
  // 899 bytes.
  ASSERT_EQ(file.size(), h + 32 + 768 + 2 + 64);  // 16 flag bytes: flag A is 2 bytes
  EXPECT_EQ(file[h - 1], 0x1A);
  const Bytes header(file.begin() + h, file.begin() + h + 32);
  const Bytes expected = {0x00, 0, 0, 0x80,             // screen mode: 256 colours
                          0, 0, 0, 0, 7, 0, 7, 0,       // left, top, right 7, bottom 7
                          0x20, 3, 0, 0,                // flag A at 800
                          0x22, 3, 0, 0, 0, 0, 0, 0,    // flag B at 802, empty
                          0x22, 3, 0, 0, 64, 0, 0, 0};  // 64 pixel bytes at 802
  EXPECT_EQ(header, expected);
  // Entry 5 was made as red 5, green 250, blue 15, so its first stored byte is 250 and its second
  // 5.
  EXPECT_EQ(file[h + 32 + 3 * 5], 255 - 5) << "palette entries are green, red, blue";
  EXPECT_EQ(file[h + 32 + 3 * 5 + 1], 5);
  EXPECT_EQ(file[h + 800], 0);
  EXPECT_EQ(file[h + 801], 0);
  EXPECT_EQ(Bytes(file.begin() + h + 802, file.end()), pixels);
}

TEST(KovaCodec, RefusesWhatCannotBeWrittenOrRead) {
  struct Case {
    const char* what;
    KovaFormat format;
    int width, height, colors;
    // The colour count alone does not decide: x * 3 reaches 18 at x = 6 in a picture that declares
    // 16 colours, and the Pi case holds 40 at x = 1.
    int (*pixel)(int x, int y);
    bool line200;
    KovaError error;
  } cases[] = {
      {"256-colour MAG 3 wide", KOVA_FORMAT_MAG, 3, 8, 256, [](int, int) { return 0; }, false, KOVA_BAD_WIDTH},
      {"16-colour MAG, pixel 16", KOVA_FORMAT_MAG, 8, 8, 16, [](int x, int) { return x * 3; }, false, KOVA_TOO_MANY_COLORS},
      {"MAG of 7 rows", KOVA_FORMAT_MAG, 8, 7, 16, [](int, int) { return 0; }, false, KOVA_UNSUPPORTED},
      {"200 lines, rows unpaired", KOVA_FORMAT_MAG, 8, 16, 16, [](int, int y) { return y % 16; }, true, KOVA_UNSUPPORTED},
      {"Pi, pixel 200", KOVA_FORMAT_PI, 8, 8, 256, [](int x, int) { return x * 40; }, false, KOVA_TOO_MANY_COLORS},
      {"BMP is not written", KOVA_FORMAT_BMP, 8, 8, 16, [](int, int) { return 0; }, false, KOVA_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> pixels;
    KovaImage image = MakeImage(c.width, c.height, c.colors, pixels, c.pixel);
    image.line200 = c.line200;
    Encoded out;
    // A non-null start shows that a refused encode clears the pointer. The clearing matters to the
    // destructor as well, which would otherwise pass the address of out itself to kova_free.
    out.data = &out;
    KovaError error = KOVA_OK;
    EXPECT_EQ(kova_encode(&image, c.format, &out.data, &out.size, &error), 0);
    EXPECT_EQ(error, c.error) << kova_error_text(error);
    EXPECT_EQ(out.data, nullptr);
  }
  const Bytes noise(100, 0xA5);
  Decoded d;
  KovaError error = KOVA_OK;
  // The same bytes give two errors: with the format left open no known one matches, and with Pi
  // named they are reported as not being Pi.
  EXPECT_EQ(kova_decode(noise.data(), noise.size(), KOVA_FORMAT_UNKNOWN, &d.image, &error), 0);
  EXPECT_EQ(error, KOVA_UNSUPPORTED);
  EXPECT_EQ(kova_decode(noise.data(), noise.size(), KOVA_FORMAT_PI, &d.image, &error), 0);
  EXPECT_EQ(error, KOVA_NOT_PI);
  EXPECT_EQ(d.image.pixels, nullptr);
  // A value outside the enumeration still yields a text, so callers can print the result without
  // checking the code first.
  EXPECT_STREQ(kova_error_text(static_cast<KovaError>(99)), "unknown error");
}

// A caller's mistake is named as such, never as damaged data.
TEST(KovaCodec, BadArgumentsSayso) {
  std::vector<uint8_t> pixels;
  // Encodable as it stands, so each refusal below comes from the one field its case changes. The
  // last case uses 65536, the first value beyond 16 bits, which would be stored as 0 if merely
  // cut.
  const KovaImage good = MakeImage(8, 8, 16, pixels, [](int, int) { return 1; });
  struct Case {
    const char* what;
    void (*change)(KovaImage& image);
  } cases[] = {
      {"no pixels", [](KovaImage& i) { i.pixels = nullptr; }},
      {"17 colours", [](KovaImage& i) { i.colors = 17; }},
      {"no width", [](KovaImage& i) { i.width = 0; }},
      {"negative height", [](KovaImage& i) { i.height = -8; }},
      {"display place past 16 bits", [](KovaImage& i) { i.display_left = 65536; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies the fields but shares the pixel vector, so a change to this image does not carry over
    // to the next case.
    KovaImage image = good;
    c.change(image);
    Encoded out;
    KovaError error = KOVA_OK;
    EXPECT_EQ(kova_encode(&image, KOVA_FORMAT_MAG, &out.data, &out.size, &error), 0);
    EXPECT_EQ(error, KOVA_BAD_ARGUMENT);
  }
  Encoded out;
  KovaError error = KOVA_OK;
  EXPECT_EQ(kova_encode(nullptr, KOVA_FORMAT_PI, &out.data, &out.size, &error), 0);
  EXPECT_EQ(error, KOVA_BAD_ARGUMENT);
  // These two bytes are no whole Pi file either; the missing output image has to be reported ahead
  // of any complaint about the data.
  EXPECT_EQ(kova_decode("Pi", 2, KOVA_FORMAT_PI, nullptr, &error), 0);
  EXPECT_EQ(error, KOVA_BAD_ARGUMENT);
  EXPECT_STREQ(kova_error_text(KOVA_BAD_ARGUMENT), "bad argument");
}

// A true-colour picture of pixel(x, y) = {r, g, b}, rows padded by 5 bytes
// so that the stride is honoured.
struct TrueColour {
  int width, height;
  // Bytes from one row to the next: 3 * 64 + 5 = 197 for the pictures below.
  size_t stride;
  std::vector<uint8_t> rgb;
  template <typename F>
  TrueColour(int w, int h, F pixel) : width(w), height(h), stride(3 * static_cast<size_t>(w) + 5) {
    // The padding keeps 0xEE. Code that took rows as 3 * width bytes apart would read it as pixels
    // and drift 5 bytes further with each row.
    rgb.assign(stride * h, 0xEE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::array<int, 3> c = pixel(x, y);
        for (int k = 0; k < 3; ++k) rgb[y * stride + 3 * x + k] = static_cast<uint8_t>(c[k]);
      }
  }
  // Points at the red, green and blue bytes of one pixel. The coordinates are not checked.
  const uint8_t* At(int x, int y) const { return rgb.data() + y * stride + 3 * x; }
};

// Mean over pixels and channels of |palette colour - true colour|.
double MeanError(const TrueColour& t, const KovaImage& image) {
  // The image's rows are packed while the original's are padded, so the two are indexed
  // differently.
  double sum = 0;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      for (int k = 0; k < 3; ++k)
        sum += std::abs(image.palette[image.pixels[y * t.width + x]][k] - t.At(x, y)[k]);
  return sum / (3.0 * t.width * t.height);
}

// The bounds are the mean errors measured, rounded up: 0.29 (two colours 15
// apart merged), 13.2, 15.7 dithered, 3.2 and 38.9 for the gradient, whose
// 3072 pixels all differ and span about 250 a channel.
TEST(KovaCodec, QuantizesTrueColourExactlyOrClose) {
  using Rgb = std::array<int, 3>;
  struct Case {
    const char* what;
    Rgb (*pixel)(int x, int y);
    int maxColors;
    int dither;
    // The count the image reports, not the number of colours found: a limit of 2 or 16 gives 16
    // here, and 256 gives 256.
    int colors;        // the image's colour count
    // For 17 colours into 16, two colours 15 apart in red share an entry. If one of them moves,
    // about 1/17 of the pixels are off by 15 in one channel of three: 15 / 17 / 3 = 0.29.
    double meanError;  // at most; 0: exact
  } cases[] = {
      {"3 colours", [](int x, int y) { return Rgb{x % 3 * 100, 7, y % 3 == 0 ? 0 : 200}; }, 16, 1, 16, 0},
      {"16 colours into 16", [](int x, int y) { return Rgb{(x + y) % 16 * 17, 0, 255}; }, 16, 0, 16, 0},
      {"200 colours into 256", [](int x, int y) { return Rgb{(x * 5 + y) % 200, 99, 1}; }, 256, 0, 256, 0},
      {"17 colours into 16", [](int x, int y) { return Rgb{(x + y) % 17 * 15, 0, 0}; }, 16, 0, 16, 0.5},
      {"gradient into 16", [](int x, int y) { return Rgb{x * 4, y * 5, (x + y) * 2}; }, 16, 0, 16, 14},
      {"gradient into 16, dithered", [](int x, int y) { return Rgb{x * 4, y * 5, (x + y) * 2}; }, 16, 1, 16, 17},
      {"gradient into 256", [](int x, int y) { return Rgb{x * 4, y * 5, (x + y) * 2}; }, 256, 0, 256, 3.5},
      {"gradient into 2", [](int x, int y) { return Rgb{x * 4, y * 5, (x + y) * 2}; }, 2, 0, 16, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TrueColour picture(64, 48, c.pixel);
    Decoded d;
    KovaError error = KOVA_TOO_LARGE;
    ASSERT_EQ(kova_quantize(picture.rgb.data(), picture.width, picture.height, picture.stride,
                            c.maxColors, c.dither, &d.image, &error), 1)
        << kova_error_text(error);
    EXPECT_EQ(error, KOVA_OK);
    EXPECT_EQ(d.image.width, picture.width);
    EXPECT_EQ(d.image.height, picture.height);
    EXPECT_EQ(d.image.colors, c.colors);
    // Stricter than image.colors: with a limit of 2 the image reports 16 colours, yet its pixels
    // may be just 0 or 1.
    for (int i = 0; i < picture.width * picture.height; ++i)
      ASSERT_LT(d.image.pixels[i], c.maxColors) << i;
    const double meanError = MeanError(picture, d.image);
    if (c.meanError == 0) {
      EXPECT_EQ(meanError, 0);
      EXPECT_EQ(std::memcmp(d.image.palette[0], picture.At(0, 0), 3), 0) << "first pixel's colour first";
    } else {
      // These pictures have more colours than the limit, so some error is unavoidable; 0 would
      // mean that nothing was reduced or measured.
      EXPECT_GT(meanError, 0);
      EXPECT_LE(meanError, c.meanError);
    }
    // The result is what the encoders take as it is.
    Encoded out;
    // Sends 16-colour results to Pi and 256-colour ones to MAG, so both encoders are tried.
    const KovaFormat format = c.colors == 16 ? KOVA_FORMAT_PI : KOVA_FORMAT_MAG;
    ASSERT_EQ(kova_encode(&d.image, format, &out.data, &out.size, &error), 1) << kova_error_text(error);
    Decoded back;
    ASSERT_EQ(kova_decode(out.data, out.size, format, &back.image, &error), 1);
    EXPECT_EQ(std::memcmp(back.image.pixels, d.image.pixels, 64 * 48), 0);
  }
}

TEST(KovaCodec, QuantizeRefusesBadArguments) {
  // Just 192 bytes. The case beyond the pixel limit claims 2^14 * 2^13 = 134217728 pixels with a
  // valid stride, so it has to be refused before a pixel is read.
  const std::vector<uint8_t> rgb(3 * 8 * 8, 50);
  struct Case {
    const char* what;
    const uint8_t* rgb;
    int32_t width, height;
    size_t stride;
    int32_t maxColors;
    KovaError error;
  } cases[] = {
      {"no pixels", nullptr, 8, 8, 24, 16, KOVA_BAD_ARGUMENT},
      {"no width", rgb.data(), 0, 8, 24, 16, KOVA_BAD_ARGUMENT},
      {"negative height", rgb.data(), 8, -1, 24, 16, KOVA_BAD_ARGUMENT},
      {"rows overlap", rgb.data(), 8, 8, 23, 16, KOVA_BAD_ARGUMENT},
      {"one colour", rgb.data(), 8, 8, 24, 1, KOVA_BAD_ARGUMENT},
      {"257 colours", rgb.data(), 8, 8, 24, 257, KOVA_BAD_ARGUMENT},
      {"beyond the pixel limit", rgb.data(), 1 << 14, 1 << 13, 3 << 14, 16, KOVA_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KovaImage image;
    // Filled with junk like a caller's uninitialised image, so the null check below shows that a
    // refusal sets pixels itself.
    std::memset(&image, 0x5A, sizeof image);
    KovaError error = KOVA_OK;
    EXPECT_EQ(kova_quantize(c.rgb, c.width, c.height, c.stride, c.maxColors, 0, &image, &error), 0);
    EXPECT_EQ(error, c.error) << kova_error_text(error);
    EXPECT_EQ(image.pixels, nullptr);
  }
  // With neither an image nor an error to write to, the call must still return 0.
  EXPECT_EQ(kova_quantize(rgb.data(), 8, 8, 24, 16, 0, nullptr, nullptr), 0);
}

TEST(KovaCodec, ServesCPrograms) {
  // The C function returns 1 just when encoding, detection and decoding succeed and the size,
  // pixels and a palette byte agree.
  EXPECT_EQ(KovaRoundTripFromC(KOVA_FORMAT_MAG), 1);
  EXPECT_EQ(KovaRoundTripFromC(KOVA_FORMAT_PI), 1);
}

// Every cut of a file fails cleanly or decodes, and never reads past the cut
// (the sanitizer builds see that).
TEST(KovaCodec, CutFilesNeverReadBeyondTheirEnd) {
  for (const char* name : {"moon.mag", "garden.pi", "tiles4.bmp"}) {
    SCOPED_TRACE(name);
    const Bytes bytes = test::ReadBytes(std::string(KOVA_SOURCE_DIR "/samples/") + name);
    ASSERT_FALSE(bytes.empty());
    // The step grows with the size: cuts of 0 to 16 bytes are tried one by one, later ones about a
    // sixteenth apart, which keeps long files quick.
    for (size_t size = 0; size < bytes.size(); size += 1 + size / 16) {
      // A copy of exactly this size makes a read past the cut leave the allocation; inside the
      // whole file's buffer it would go unseen.
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
      Decoded d;
      KovaError error = KOVA_OK;
      if (!kova_decode(cut.data(), cut.size(), KOVA_FORMAT_UNKNOWN, &d.image, &error)) {
        EXPECT_NE(error, KOVA_OK) << size;
        EXPECT_EQ(d.image.pixels, nullptr) << size;
      }
    }
  }
}


// The size a header allows holds every picture: real files and noise, which
// codes worst. The header alone (the file cut after its palette) gives the
// size and that bound as the whole file does.
TEST(KovaCodec, TheHeaderAloneGivesTheSizeAndTheLargestFile) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const std::string& path : PictureFiles()) files.emplace_back(path, test::ReadBytes(path));
  uint32_t seed = 1;
  // A fixed seed repeats the same noise on each run. The upper 16 bits are taken because the low
  // bits of such a generator repeat after few steps. The first call gives 16838, which is pixel 6
  // with 16 colours. The state runs on from one picture to the next.
  auto noise = [&](int, int) { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (auto [format, colors] : {std::pair{KOVA_FORMAT_MAG, 16}, {KOVA_FORMAT_MAG, 256}, {KOVA_FORMAT_PI, 16}}) {
    std::vector<uint8_t> pixels;
    KovaImage image = MakeImage(64, 24, colors, pixels, [&](int x, int y) { return noise(x, y) % colors; });
    Encoded e;
    ASSERT_TRUE(kova_encode(&image, format, &e.data, &e.size, nullptr));
    const auto* p = static_cast<const uint8_t*>(e.data);
    // Copied, because e frees the encoder's block at the end of this turn.
    files.emplace_back("noise " + std::to_string(colors), Bytes(p, p + e.size));
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    int32_t width = 0, height = 0, colors = 0;
    uint64_t bound = 0;
    ASSERT_TRUE(kova_probe(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &width, &height, &colors, nullptr));
    ASSERT_TRUE(kova_max_file_size(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &bound, nullptr));
    EXPECT_LE(bytes.size(), bound);
    // Stays the whole size for a BMP, which neither header reader below accepts.
    size_t head = bytes.size();
    BYTE raw[kMagHeaderBytes];
    PiHeader pi;
    // A non-zero offset is where the MAG header starts; its byte 3 tells whether 768 or 48 palette
    // bytes follow. For Pi the palette starts at DataOffset and takes 3 << Plane bytes, 48 for 4
    // planes.
    if (int offset = ScanMagHeader(bytes.data(), bytes.size(), raw, nullptr, nullptr, 0))
      head = static_cast<size_t>(offset) + kMagHeaderBytes + 3 * (raw[3] & kScreenMode256 ? 256 : 16);
    else if (ParsePiHeader(bytes.data(), bytes.size(), &pi, nullptr))
      head = pi.DataOffset + (size_t{3} << pi.Plane);
    ASSERT_LE(head, bytes.size());
    const Bytes start(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(head));
    int32_t w = 0, h = 0, c = 0;
    uint64_t b = 0;
    EXPECT_TRUE(kova_probe(start.data(), start.size(), KOVA_FORMAT_UNKNOWN, &w, &h, &c, nullptr));
    EXPECT_TRUE(kova_max_file_size(start.data(), start.size(), KOVA_FORMAT_UNKNOWN, &b, nullptr));
    EXPECT_EQ(std::tuple(w, h, c, b), std::tuple(width, height, colors, bound));
    if (head < bytes.size()) {  // MAG and Pi: one byte less cuts the palette
      KovaError error = KOVA_OK;
      EXPECT_FALSE(kova_max_file_size(start.data(), head - 1, KOVA_FORMAT_UNKNOWN, &b, &error));
      EXPECT_EQ(error, KOVA_TRUNCATED) << kova_error_text(error);
    }
  }
}


// An RLE stream is read up to 2 bytes for each pixel and row, which hold
// any picture: past that the file is not read, so a row after thousands of
// runs to no effect stays 0.
TEST(KovaCodec, AnRleStreamIsReadUpToItsBound) {
  const Bytes file = test::ReadBytes(KOVA_SOURCE_DIR "/fuzz/regressions/bmp_load/rle8-runs-to-no-effect.bmp");
  ASSERT_FALSE(file.empty());
  Decoded d;
  ASSERT_TRUE(kova_decode(file.data(), file.size(), KOVA_FORMAT_UNKNOWN, &d.image, nullptr));
  ASSERT_EQ(std::pair(d.image.width, d.image.height), std::pair(4, 2));
  // Rows are top-down here and bottom-up in the file, so the 1s are the bottom row, coded first.
  // The top row would come after the runs and is not reached.
  EXPECT_EQ(Bytes(d.image.pixels, d.image.pixels + 8), (Bytes{0, 0, 0, 0, 1, 1, 1, 1}));
  uint64_t bound = 0;
  ASSERT_TRUE(kova_max_file_size(file.data(), file.size(), KOVA_FORMAT_UNKNOWN, &bound, nullptr));
  // The two file headers, four table entries of 4 bytes, 2 bytes for each of 8 pixels and 2 rows,
  // and 2 more: 14 + 40 + 16 + 20 + 2 = 92.
  EXPECT_EQ(bound, 14 + 40 + 4 * 4 + 2 * (4 * 2 + 2) + 2);
}

}  // namespace
