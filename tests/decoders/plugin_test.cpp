// The decoder plug-ins as the filer uses them: loaded by path, ImageDecode
// found by name, the size from command 2 and the pixels through a PutProc
// from command 3, compared with the system's own loaders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_decoder.h"
#include "image_decode.h"
#include "kernel/live_handles.h"
#include "mag_decoder.h"
#include "mki_decoder.h"
#include "pi_decoder.h"
#include "shell_exec.h"
#include "test_support.h"

namespace {

using Loader = int (*)(const char*, HDC, DibImage*, ImageError*);

struct Plugin {
  const char* path;
  Loader load;  // what the plug-in must agree with
};
const Plugin kMag{DECKOVA_PATH, LoadMag};
const Plugin kPi{DECKPI_PATH, LoadPi};
const Plugin kBmp{DECKDIB_PATH, LoadBmpFile};
int LoadMki(const char* path, HDC dc, DibImage* image, ImageError* error) {
  PictureFacts facts;
  return LoadMkiWithFacts(path, dc, image, &facts, error);
}
const Plugin kMagTakingMki{DECKOVA_PATH, LoadMki};

std::string Sample(const std::string& name) { return std::string(KOVA_SOURCE_DIR "/samples/") + name; }

// One PutProc call as it came, with its rows copied out.
struct Band {
  int x, y, width, lines, stride;
  test::Bytes rows;  // lines rows of width * 3 bytes
};
std::vector<Band> bands;

int RecordBand(int x, int y, int width, int lines, int stride, char* data) {
  Band band{x, y, width, lines, stride, {}};
  for (int k = 0; k < lines; ++k) {
    const auto* row = reinterpret_cast<const uint8_t*>(data) + static_cast<size_t>(k) * stride;
    band.rows.insert(band.rows.end(), row, row + static_cast<size_t>(width) * 3);
  }
  bands.push_back(std::move(band));
  return 0;
}

// The bitmaps and DCs that exist: a call that leaves one behind changes it.
std::pair<size_t, size_t> LiveObjects() { return {LiveGdiObjectCount(), LiveDcCount()}; }

// An 8-bit bottom-up BMP file of width x height whose pixel (x, y) is
// (x + 3y) mod 256, with colour i = (i, 255 - i, i / 2).
test::Bytes BmpFile(int width, int height) {
  const uint32_t rowBytes = (width + 3) & ~3, offset = 14 + 40 + 1024;
  test::Bytes b{'B', 'M'};
  test::PutLE32(b, offset + rowBytes * height);
  test::PutLE32(b, 0);
  test::PutLE32(b, offset);
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) test::PutLE32(b, v);
  test::PutLE16(b, 1);
  test::PutLE16(b, 8);
  for (int i = 0; i < 6; ++i) test::PutLE32(b, 0);
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i / 2), uint8_t(255 - i), uint8_t(i), 0});
  for (int y = height - 1; y >= 0; --y)
    for (uint32_t x = 0; x < rowBytes; ++x) b.push_back(static_cast<uint8_t>(x + 3 * y));
  return b;
}

class PluginTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HINSTANCE module : modules) FreeLibrary(module);
    bands.clear();
    DeleteDC(dc_);
  }
  // The plug-in's ImageDecode, loaded as the filer loads it.
  ImageDecodeProc Decoder(const Plugin& plugin) {
    HINSTANCE module = LoadLibrary(plugin.path);
    EXPECT_GE(module, kModuleErrorLimit) << plugin.path;
    if (module < kModuleErrorLimit) return nullptr;
    modules.push_back(module);
    auto proc = reinterpret_cast<ImageDecodeProc>(
        reinterpret_cast<void*>(GetProcAddress(module, kImageDecodeName)));
    EXPECT_NE(proc, nullptr) << plugin.path;
    return proc;
  }
  // Size, band order and every pixel of a picture from the plug-in against
  // the system's loader.
  void ExpectBandsLikeTheLoader(const Plugin& plugin, const std::string& file) {
    SCOPED_TRACE(file);
    ImageDecodeProc decode = Decoder(plugin);
    ASSERT_NE(decode, nullptr);
    DibImage image{};
    ASSERT_TRUE(plugin.load(file.c_str(), dc_, &image, nullptr));

    DecodeSize size{-1, -1};
    EXPECT_EQ(decode(0, file.c_str(), kDecodeGetSize, &size), 0);
    EXPECT_EQ(size.width, image.width);
    EXPECT_EQ(size.height, image.height);

    bands.clear();
    EXPECT_EQ(decode(0, file.c_str(), kDecodeImage, reinterpret_cast<void*>(&RecordBand)), 0);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().y + bands.front().lines, image.height) << "the bottom band comes first";
    std::vector<int> delivered(image.height, 0);
    for (size_t b = 0; b < bands.size(); ++b) {
      const Band& band = bands[b];
      ASSERT_EQ(band.x, 0);
      ASSERT_EQ(band.width, image.width);
      ASSERT_GE(band.stride, band.width * 3);
      ASSERT_TRUE(band.lines >= 1 && band.lines <= 16);
      ASSERT_TRUE(band.y >= 0 && band.y + band.lines <= image.height);
      if (b > 0) {
        ASSERT_EQ(band.y + band.lines, bands[b - 1].y) << "each band lies above the one before";
      }
      for (int k = 0; k < band.lines; ++k) {
        ++delivered[band.y + k];
        const uint8_t* got = band.rows.data() + static_cast<size_t>(k) * band.width * 3;
        const BYTE* indexes = image.bits + static_cast<size_t>(band.y + k) * image.stride;
        for (int x = 0; x < image.width; ++x) {
          const RGBQUAD& want = image.colors[indexes[x]];
          ASSERT_EQ(got[3 * x], want.rgbBlue) << "x " << x << " y " << band.y + k;
          ASSERT_EQ(got[3 * x + 1], want.rgbGreen) << "x " << x << " y " << band.y + k;
          ASSERT_EQ(got[3 * x + 2], want.rgbRed) << "x " << x << " y " << band.y + k;
        }
      }
    }
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), 1), image.height)
        << "every row exactly once";
    ReleaseDibImage(&image);
  }
  std::string Scratch() {
    return test::ScratchDir(std::string("plugin-") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  std::vector<HINSTANCE> modules;
  HDC dc_ = WinGCreateDC();
};

TEST_F(PluginTest, DeliversThePictureInBandsBottomFirst) {
  struct Case {
    const Plugin& plugin;
    const char* file;
  } cases[] = {
      {kMag, "landscape.mag"},  // 640 x 400, 16 colours
      {kMag, "spectrum.mag"},   // 256 colours
      {kMag, "retro200.mag"},   // 200-line: rows doubled
      {kMag, "balloon.mag"},    // 100 rows: a short top band
      {kPi, "garden.pi"},       // 300 rows
      {kBmp, "tiles4.bmp"},     // 4 bits
      {kBmp, "glow8.bmp"},      // 8 bits
  };
  for (const Case& c : cases) ExpectBandsLikeTheLoader(c.plugin, Sample(c.file));
}

TEST_F(PluginTest, DeliversPicturesOfOtherProgramsInBands) {
  SKIP_WITHOUT_CORPUS();
  ExpectBandsLikeTheLoader(kMag, test::CorpusFile("title.mag"));
  ExpectBandsLikeTheLoader(kPi, test::CorpusFile("e004.pi"));
  ExpectBandsLikeTheLoader(kMagTakingMki, test::CorpusFile("x68k.mki"));
}

TEST_F(PluginTest, PicturesOfOneRowAndBeyondTheSizeRecord) {
  const std::string dir = Scratch();
  ImageDecodeProc decode = Decoder(kBmp);
  ASSERT_NE(decode, nullptr);

  const std::string narrow = dir + "/row.bmp";
  test::WriteBytes(narrow, BmpFile(8, 1));
  DecodeSize size{};
  EXPECT_EQ(decode(0, narrow.c_str(), kDecodeGetSize, &size), 0);
  EXPECT_EQ(size.width, 8);
  EXPECT_EQ(size.height, 1);
  EXPECT_EQ(decode(0, narrow.c_str(), kDecodeImage, reinterpret_cast<void*>(&RecordBand)), 0);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].y, 0);
  EXPECT_EQ(bands[0].lines, 1);
  // Pixel 5 of the only row is index 5: colour (5, 250, 2), stored blue first.
  EXPECT_EQ(bands[0].rows[15], 2);
  EXPECT_EQ(bands[0].rows[16], 250);
  EXPECT_EQ(bands[0].rows[17], 5);

  // 40000 pixels wide: more than the 16-bit size record holds, so refused
  // by both commands rather than reported wrapped.
  const std::string wide = dir + "/wide.bmp";
  test::WriteBytes(wide, BmpFile(40000, 1));
  bands.clear();
  const auto before = LiveObjects();
  size = {7, 7};
  EXPECT_NE(decode(0, wide.c_str(), kDecodeGetSize, &size), 0);
  EXPECT_EQ(size.width, 7);
  EXPECT_NE(decode(0, wide.c_str(), kDecodeImage, reinterpret_cast<void*>(&RecordBand)), 0);
  EXPECT_TRUE(bands.empty());
  EXPECT_EQ(LiveObjects(), before) << "the decoded picture was not released";
}

// Every failure returns non-zero, calls no PutProc, leaves the size record
// alone and gives back every bitmap and DC it took.
TEST_F(PluginTest, RefusesBadRequestsAndFilesLeavingNothingBehind) {
  const std::string dir = Scratch();
  test::Bytes mag = test::ReadBytes(Sample("landscape.mag"));
  test::Bytes pi = test::ReadBytes(Sample("garden.pi"));
  test::Bytes bmp = test::ReadBytes(Sample("tiles4.bmp"));
  ASSERT_FALSE(mag.empty() || pi.empty() || bmp.empty());
  auto half = [](const test::Bytes& b) { return test::Bytes(b.begin(), b.begin() + b.size() / 2); };
  test::WriteBytes(dir + "/cut.mag", half(mag));
  test::WriteBytes(dir + "/cut.pi", half(pi));
  // The BMP reader fills a cut file up to the size its header claims, as the
  // viewer shows it; a file cut before the picture's height is refused.
  test::WriteBytes(dir + "/cut.bmp", test::Bytes(bmp.begin(), bmp.begin() + 20));
  test::WriteBytes(dir + "/empty.mag", {});
  test::WriteBytes(dir + "/noise.pi", test::Bytes(3000, 0xA5));
  test::Bytes badHeader = bmp;
  badHeader[18] = 0xFF, badHeader[19] = 0xFF, badHeader[20] = 0xFF, badHeader[21] = 0x7F;  // width
  test::WriteBytes(dir + "/bad.bmp", badHeader);
  // Files that are no pictures: FIFOs (an open waits for a writer unless it
  // is told not to) and files of 2 GiB, longer than the file calls count.
  for (const char* ext : {".mag", ".pi", ".bmp"}) {
    ASSERT_EQ(mkfifo((dir + "/pipe" + ext).c_str(), 0600), 0);
    test::WriteBytes(dir + "/big" + ext, {'B', 'M'});
    ASSERT_EQ(truncate((dir + "/big" + ext).c_str(), off_t{1} << 31), 0);  // sparse
  }

  struct Case {
    const Plugin& plugin;
    std::string file;
    int command;
    bool nullParam;
  } cases[] = {
      {kMag, dir + "/none.mag", kDecodeGetSize, false},  // missing
      {kMag, dir + "/cut.mag", kDecodeImage, false},     // truncated
      {kMag, dir + "/empty.mag", kDecodeGetSize, false},
      {kMag, Sample("garden.pi"), kDecodeGetSize, false},  // another plug-in's format
      {kPi, dir + "/cut.pi", kDecodeImage, false},
      {kPi, dir + "/noise.pi", kDecodeGetSize, false},
      {kPi, Sample("tiles4.bmp"), kDecodeImage, false},
      {kBmp, dir + "/cut.bmp", kDecodeImage, false},
      {kBmp, dir + "/bad.bmp", kDecodeGetSize, false},
      {kBmp, Sample("landscape.mag"), kDecodeImage, false},
      {kMag, dir + "/pipe.mag", kDecodeGetSize, false},
      {kPi, dir + "/pipe.pi", kDecodeImage, false},
      {kBmp, dir + "/pipe.bmp", kDecodeGetSize, false},
      {kMag, dir + "/big.mag", kDecodeImage, false},
      {kPi, dir + "/big.pi", kDecodeGetSize, false},
      {kBmp, dir + "/big.bmp", kDecodeImage, false},
      {kMag, Sample("landscape.mag"), 1, false},  // unknown commands
      {kPi, Sample("garden.pi"), 4, false},
      {kBmp, Sample("tiles4.bmp"), 0, false},
      {kMag, Sample("landscape.mag"), kDecodeGetSize, true},  // no param
      {kPi, Sample("garden.pi"), kDecodeImage, true},
      {kBmp, "", kDecodeGetSize, false},
  };
  const auto before = LiveObjects();
  alarm(30);  // a call that hangs fails the test instead of stopping it
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file + " command " + std::to_string(c.command));
      ImageDecodeProc decode = Decoder(c.plugin);
      ASSERT_NE(decode, nullptr);
      DecodeSize size{7, 7};
      void* param = c.nullParam ? nullptr
                    : c.command == kDecodeImage ? reinterpret_cast<void*>(&RecordBand)
                                                : static_cast<void*>(&size);
      EXPECT_NE(decode(0, c.file.c_str(), c.command, param), 0);
      EXPECT_TRUE(bands.empty());
      EXPECT_EQ(size.width, 7);
      EXPECT_EQ(size.height, 7);
    }
    ImageDecodeProc decode = Decoder(kMag);
    ASSERT_NE(decode, nullptr);
    EXPECT_NE(decode(0, nullptr, kDecodeGetSize, nullptr), 0);
    // A good file in between: the success path gives back its handles too.
    DecodeSize size{};
    EXPECT_EQ(decode(0, Sample("balloon.mag").c_str(), kDecodeGetSize, &size), 0);
    EXPECT_EQ(decode(0, Sample("balloon.mag").c_str(), kDecodeImage, reinterpret_cast<void*>(&RecordBand)), 0);
    bands.clear();
  }
  alarm(0);
  EXPECT_EQ(LiveObjects(), before) << "bitmaps or DCs left behind";
}

}  // namespace
