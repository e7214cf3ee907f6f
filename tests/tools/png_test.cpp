// PNG in and out: which kinds are read and how, which are refused and why,
// and that a written PNG is exactly the picture.
#include <gtest/gtest.h>
#include <png.h>

#include "png_file.h"
#include "tool_helpers.h"

namespace {

// Describes one fixture for MakePng. The defaults let a case name only what differs, but the
// fields are filled by position: {PNG_COLOR_TYPE_PALETTE, 8, false, true} is interlaced and has no
// transparency, so a new field belongs at the end.
struct PngShape {
  int colorType;
  int depth;
  // Adds a tRNS chunk that makes palette entry 0, or the grey sample 0, fully transparent.
  bool transparency = false;
  bool interlaced = false;
};

// libpng's write callback: appends each piece to the vector given to png_set_write_fn, which
// therefore has to outlive the writing.
void Append(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// A w x h PNG of the given kind whose sample (x, y) (every channel) is
// value(x, y), kept within the depth.
std::vector<BYTE> MakePng(const PngShape& shape, int w, int h, int (*value)(int, int)) {
  std::vector<BYTE> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here; the test is marked as failed and the caller gets
  // an empty file.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng failed to write the fixture";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, w, h, shape.depth, shape.colorType,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  // Entry i is (i, 255 - i, i / 2), so entry 3 is (3, 252, 1). The expected colours in the tests
  // below repeat this formula and must change with it.
  for (int i = 0; i < 256; ++i) palette[i] = png_color{BYTE(i), BYTE(255 - i), BYTE(i / 2)};
  // The palette has as many entries as the depth can address: only 2 at depth 1, so entry 3 does
  // not exist there.
  if (shape.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 1 << shape.depth);
  // libpng takes the alpha array for palette images and the grey sample for grey ones, so one call
  // serves both kinds.
  png_byte alpha[1] = {0};
  png_color_16 grey{};
  if (shape.transparency) png_set_tRNS(png, info, alpha, 1, &grey);
  png_write_info(png, info);
  // The rows below hold one sample per byte even at depths 1, 2 and 4; this makes libpng pack
  // them.
  if (shape.depth < 8) png_set_packing(png);
  // Both bytes of a 16-bit sample get the same value, so 5 is stored as 0x0505. The byte order
  // thus cannot change the picture, and reducing the sample to 8 bits gives 5 again.
  if (shape.depth == 16) png_set_swap(png);
  int channels = png_get_channels(png, info);
  int bytes = shape.depth == 16 ? 2 : 1;
  // An Adam7 image takes 7 passes, any other 1. Each pass must be given all the rows in full;
  // libpng picks the pixels that belong to it.
  int passes = png_set_interlace_handling(png);
  std::vector<BYTE> row(static_cast<size_t>(w) * channels * bytes);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y) {
      // Every channel gets the same masked value, alpha included, so a pixel of value v also has
      // opacity v. At depth 2 a value of 7 is stored as 7 & 3 = 3.
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < channels * bytes; ++c)
          row[(x * channels) * bytes + c] =
              BYTE(value(x, y) & ((1 << std::min(shape.depth, 8)) - 1));
      png_write_row(png, row.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Values reach 42 in a 13 x 7 image, 14 in a 5 x 3 one and 146 in a 40 x 30 one, so at depth 8 the
// mask changes none of them.
int Diagonal(int x, int y) {
  return x * 3 + y;
}

TEST(PngTest, ReadsPaletteAndGreyImagesPixelForPixel) {
  tooltest::Dc dc;
  struct Case {
    PngShape shape;
    // Tells whether the right table was built. A grey sample 3 is spread over 0..255: 3 * 255 / 15
    // = 51 at depth 4 and 3 * 255 / 3 = 255 at depth 2. At depth 1 entry 3 is beyond the two used
    // and must be 0.
    BYTE entry3Red;  // colour table entry 3
    DWORD colorCount;
  } cases[] = {
      {{PNG_COLOR_TYPE_PALETTE, 8}, 3, 256},
      {{PNG_COLOR_TYPE_PALETTE, 8, false, true}, 3, 256},
      {{PNG_COLOR_TYPE_PALETTE, 4}, 3, 16},
      {{PNG_COLOR_TYPE_PALETTE, 2}, 3, 16},
      {{PNG_COLOR_TYPE_PALETTE, 1}, 0, 16},
      {{PNG_COLOR_TYPE_GRAY, 8}, 3, 256},
      {{PNG_COLOR_TYPE_GRAY, 4, false, true}, 51, 16},
      {{PNG_COLOR_TYPE_GRAY, 2}, 255, 16},
      {{PNG_COLOR_TYPE_GRAY, 1}, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.shape.colorType << " depth " << c.shape.depth
                                    << " interlaced " << c.shape.interlaced);
    // With a width of 13, rows of less than 8 bits per pixel end within a byte: 13 pixels of 4
    // bits are 6 and a half bytes.
    std::vector<BYTE> png = MakePng(c.shape, 13, 7, Diagonal);
    DibImage image{};
    std::string reason;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), dc.dc, &image, &reason)) << reason;
    EXPECT_EQ(image.width, 13);
    EXPECT_EQ(image.height, 7);
    int mask = (1 << c.shape.depth) - 1;
    // The indexes themselves must survive, not just the colours, so a reordered palette fails
    // here. Rows are stride bytes apart, which need not equal the width.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(image.bits[y * image.stride + x], Diagonal(x, y) & mask);
    EXPECT_EQ(image.colors[3].rgbRed, c.entry3Red);
    EXPECT_EQ(image.header.biClrImportant, c.colorCount);
    ReleaseDibImage(&image);
  }
}

// v over the background b with opacity a (all 0..255).
int Over(int v, int a, int b) { return (v * a + b * (255 - a) + 127) / 255; }

// Expected colours are computed from the sample alone. Over adds 127 to round to the nearest:
// Over(2, 2, 255) is (4 + 64515 + 127) / 255 = 253.
TEST(PngTest, OtherKindsAreReadAsTrueColourLaidOnTheBackground) {
  tooltest::Dc dc;
  struct Case {
    PngShape shape;
    // Red is the high byte and blue the low one, so 0x0000FF is blue. The uneven 0x102030 shows up
    // swapped channels.
    uint32_t background;
    // The colour (red, green, blue) of a pixel whose samples are all v.
    void (*colour)(int v, uint32_t background, int rgb[3]);
  } cases[] = {
      {{PNG_COLOR_TYPE_RGB, 8}, 0xFFFFFF, [](int v, uint32_t, int c[3]) { c[0] = c[1] = c[2] = v; }},
      {{PNG_COLOR_TYPE_RGB, 16, false, true}, 0xFFFFFF, [](int v, uint32_t, int c[3]) { c[0] = c[1] = c[2] = v; }},
      {{PNG_COLOR_TYPE_GRAY, 16}, 0xFFFFFF, [](int v, uint32_t, int c[3]) { c[0] = c[1] = c[2] = v; }},
      {{PNG_COLOR_TYPE_RGB_ALPHA, 8}, 0xFFFFFF, [](int v, uint32_t, int c[3]) { c[0] = c[1] = c[2] = Over(v, v, 255); }},
      {{PNG_COLOR_TYPE_RGB_ALPHA, 8}, 0x102030,
       [](int v, uint32_t, int c[3]) { c[0] = Over(v, v, 0x10), c[1] = Over(v, v, 0x20), c[2] = Over(v, v, 0x30); }},
      {{PNG_COLOR_TYPE_GRAY_ALPHA, 8}, 0x000000, [](int v, uint32_t, int c[3]) { c[0] = c[1] = c[2] = Over(v, v, 0); }},
      // tRNS: palette entry 0 and grey 0 transparent.
      {{PNG_COLOR_TYPE_PALETTE, 8, true}, 0xFFFFFF,
       [](int v, uint32_t, int c[3]) { c[0] = v ? v : 255, c[1] = v ? 255 - v : 255, c[2] = v ? v / 2 : 255; }},
      {{PNG_COLOR_TYPE_GRAY, 8, true}, 0x0000FF,
       [](int v, uint32_t, int c[3]) { c[0] = c[1] = v, c[2] = v ? v : 255; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.shape.colorType << " depth " << c.shape.depth);
    // The 15 pixels have the samples 0 to 14, each once. They fit in 16 entries, so no colours
    // need merging and the comparison can be exact.
    std::vector<BYTE> png = MakePng(c.shape, 5, 3, Diagonal);
    DibImage image{};
    std::string reason;
    ColourReduction reduction;
    reduction.background = c.background;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), dc.dc, &image, &reason, reduction)) << reason;
    EXPECT_EQ(image.header.biClrImportant, 16u) << "15 colours at most";
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        int want[3];
        c.colour(Diagonal(x, y), c.background, want);
        // The order of the colour table is left open: the pixel is compared through its entry, not
        // by its index.
        const RGBQUAD& got = image.colors[image.bits[y * image.stride + x]];
        ASSERT_EQ(got.rgbRed, want[0]) << x << "," << y;
        ASSERT_EQ(got.rgbGreen, want[1]) << x << "," << y;
        ASSERT_EQ(got.rgbBlue, want[2]) << x << "," << y;
      }
    ReleaseDibImage(&image);
  }
}

// A ramp of 256 greys: kept exactly with 256 colours, reduced with 16.
TEST(PngTest, ManyColoursAreReducedToTheColoursAsked) {
  tooltest::Dc dc;
  // x * 4 gives 0 to 252 and y / 16 adds 0 to 3, so each of the 256 levels occurs in exactly 16
  // pixels.
  std::vector<BYTE> png = MakePng({PNG_COLOR_TYPE_RGB, 8}, 64, 64, [](int x, int y) { return x * 4 + y / 16; });
  for (int colours : {16, 256})
    for (bool dither : {false, true}) {
      SCOPED_TRACE(testing::Message() << colours << " colours, dither " << dither);
      DibImage image{};
      std::string reason;
      ColourReduction reduction;
      reduction.colours = colours;
      reduction.dither = dither;
      ASSERT_TRUE(DecodePng(png.data(), png.size(), dc.dc, &image, &reason, reduction)) << reason;
      EXPECT_EQ(image.header.biClrImportant, static_cast<DWORD>(colours));
      double error = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const BYTE v = image.bits[y * image.stride + x];
          ASSERT_LT(v, colours);
          // The source is grey, so red alone serves as the measure of the error.
          error += std::abs(image.colors[v].rgbRed - (x * 4 + y / 16));
        }
      // 16 entries for 256 levels: about 4 levels off on average.
      if (colours == 256)
        EXPECT_EQ(error, 0);
      else
        EXPECT_LT(error / (64 * 64), 5.0);
      ReleaseDibImage(&image);
    }
}

TEST(PngTest, DamagedFilesAreRefusedAtEveryCut) {
  tooltest::Dc dc;
  std::vector<BYTE> png = MakePng({PNG_COLOR_TYPE_PALETTE, 8}, 40, 30, Diagonal);
  // Every cut also loses at least the last byte of the chunk before IEND; a file that lacks only
  // IEND is not tried.
  for (size_t cut = 0; cut < png.size() - 12; cut += 7) {  // the IEND chunk is 12 bytes
    DibImage image{};
    std::string reason;
    EXPECT_FALSE(DecodePng(png.data(), cut, dc.dc, &image, &reason)) << cut;
    EXPECT_FALSE(reason.empty());
    // A refused file must leave no bitmap behind, as nothing is released here.
    EXPECT_EQ(image.bitmap, 0);
  }
  std::vector<BYTE> flipped = png;
  // The middle is well past the signature and IHDR, so the file still starts as a PNG, but a chunk
  // no longer matches its CRC.
  flipped[flipped.size() / 2] ^= 0x55;
  DibImage image{};
  std::string reason;
  EXPECT_FALSE(DecodePng(flipped.data(), flipped.size(), dc.dc, &image, &reason));
  // rfind from position 0 tests for a prefix; the text after it is left open.
  EXPECT_EQ(reason.rfind("damaged PNG: ", 0), 0u) << reason;
}

// Pictures of at most 16 palette entries are written with 4-bit pixels
// (odd widths end in a half byte), others with 8-bit ones; every reader
// gets the same indexes and palette back.
TEST(PngTest, WrittenPngHoldsThePictureAndThePalette) {
  struct Case {
    int width, height, paletteSize;
    BYTE (*pixel)(int, int);
    // Depth expected in the file. It does not go below 4, even for a single entry.
    int depth;
  } cases[] = {
      {13, 7, 16, tooltest::Pattern, 4},
      {14, 3, 5, [](int x, int y) { return static_cast<BYTE>((x + y) % 5); }, 4},
      {13, 7, 256, [](int x, int y) { return static_cast<BYTE>(x * 19 + y * 7); }, 8},
      {1, 1, 1, [](int, int) { return BYTE{0}; }, 4},
  };
  tooltest::Dc dc;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.paletteSize << " entries");
    DibImage image{};
    // MakeImage sets all 256 colours and leaves biClrImportant at 16 in every case, so the number
    // of entries to write is passed to EncodePng separately.
    ASSERT_TRUE(tooltest::MakeImage(dc.dc, c.width, c.height, c.pixel, &image));
    std::vector<BYTE> png;
    std::string reason;
    ASSERT_TRUE(EncodePng(image, c.paletteSize, png, &reason)) << reason;
    // The signature takes 8 bytes and the IHDR chunk 25. The depth follows the signature, the
    // chunk's length and type, and two 4-byte sizes: 8 + 8 + 8 = 24.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[24], c.depth);  // IHDR's bit depth

    // Read first with libpng's own simplified reader: a mistake shared by EncodePng and DecodePng
    // would cancel out in the round trip further down.
    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
    EXPECT_EQ(read.width, static_cast<png_uint_32>(c.width));
    EXPECT_EQ(read.height, static_cast<png_uint_32>(c.height));
    EXPECT_EQ(read.colormap_entries, static_cast<png_uint_32>(c.paletteSize));
    // The format has to be set before the buffers are sized, since both size macros depend on it.
    read.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<BYTE> indexes(PNG_IMAGE_SIZE(read)), colormap(PNG_IMAGE_COLORMAP_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, indexes.data(), 0, colormap.data())) << read.message;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const BYTE i = indexes[static_cast<size_t>(y) * c.width + x];
        // The colour map holds just paletteSize triples, so the index is checked before it is
        // used.
        ASSERT_LT(i, c.paletteSize);
        const RGBQUAD& want = image.colors[image.bits[y * image.stride + x]];
        ASSERT_EQ(colormap[3 * i], want.rgbRed) << x << "," << y;
        ASSERT_EQ(colormap[3 * i + 1], want.rgbGreen);
        ASSERT_EQ(colormap[3 * i + 2], want.rgbBlue);
      }

    DibImage back{};
    ASSERT_TRUE(DecodePng(png.data(), png.size(), dc.dc, &back, &reason)) << reason;
    // Only width bytes of each row are compared; any padding up to the stride may differ.
    for (int y = 0; y < c.height; ++y)
      EXPECT_EQ(0, std::memcmp(back.bits + y * back.stride, image.bits + y * image.stride, c.width));
    for (int i = 0; i < c.paletteSize; ++i) {
      EXPECT_EQ(back.colors[i].rgbRed, image.colors[i].rgbRed);
      EXPECT_EQ(back.colors[i].rgbGreen, image.colors[i].rgbGreen);
      EXPECT_EQ(back.colors[i].rgbBlue, image.colors[i].rgbBlue);
    }
    // MakeImage gave this entry a red other than 0 (5 * 7 = 35 for 5 entries), so 0 shows that the
    // unused colours were not written. With 256 entries there is none beyond.
    if (c.paletteSize < 256) {
      EXPECT_EQ(back.colors[c.paletteSize].rgbRed, 0);  // beyond the palette written
    }
    ReleaseDibImage(&back);
    ReleaseDibImage(&image);
  }
}

}  // namespace
