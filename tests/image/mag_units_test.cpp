// The vector unit decoders and flag expansion against the plain ones: the
// same bytes on the real pictures, the samples and random flag streams, and
// the same refusals on damaged ones. Each path is skipped on a processor without its instructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mag_decoder.h"
#include "test_support.h"

namespace {

using test::Bytes;

// Expanded flags and pixel data of one picture, as the unit decoders take them.
struct Units {
  bool colors256 = false;
  DWORD rows = 0, unitsPerRow = 0;
  Bytes flags, pixels;
  LONG Stride() const { return static_cast<LONG>(unitsPerRow) * (colors256 ? 2 : 4); }
};

struct Outcome {
  int result;
  ImageError error;
  Bytes bytes;
};

Outcome Decode(MagUnitPath path, const Units& u) {
  Outcome o{0, ImageError::kNone, Bytes(static_cast<size_t>(u.Stride()) * u.rows, 0xEE)};
  o.result = DecodeMagUnits(path, u.colors256, u.flags.data(), u.pixels.data(),
                            static_cast<DWORD>(u.pixels.size()), o.bytes.data(), u.rows, u.unitsPerRow,
                            u.Stride(), &o.error);
  return o;
}

// The flags and pixel data of a MAG file, read the way LoadMag reads them.
bool UnitsOfFile(const std::string& path, Units* u) {
  MagHeader h;
  if (!LoadMagHeader(path.c_str(), &h, nullptr, nullptr, 0)) return false;
  const Bytes file = test::ReadBytes(path);
  u->colors256 = (h.screenMode & kScreenMode256) != 0;
  const DWORD align = u->colors256 ? 4 : 8;
  const DWORD width = (h.displayRight & ~(align - 1)) + align - (h.displayLeft & ~(align - 1));
  u->rows = static_cast<DWORD>(h.displayBottom - h.displayTop) + 1;
  u->unitsPerRow = width / (u->colors256 ? 2 : 4);
  if (h.bFlgOff < h.aFlgOff || h.bFlgOff + h.bFlgSize > file.size() || h.pixelOff + h.pixelSize > file.size())
    return false;
  u->flags.resize(static_cast<size_t>(u->unitsPerRow / 2) * u->rows);
  if (!ExpandMagFlags(file.data() + h.bFlgOff, h.bFlgSize, file.data() + h.aFlgOff, h.bFlgOff - h.aFlgOff,
                      u->flags.data(), u->rows, u->unitsPerRow))
    return false;
  u->pixels.assign(file.begin() + h.pixelOff, file.begin() + h.pixelOff + h.pixelSize);
  return true;
}

class MagUnitPathTest : public testing::TestWithParam<MagUnitPath> {
 protected:
  void SetUp() override {
    if (!MagUnitPathAvailable(GetParam()))
      GTEST_SKIP() << "this processor lacks the instructions of the " << MagUnitPathName(GetParam()) << " path";
  }

  // The path's outcome must be the plain decoder's: the same result and
  // reason, and on success the same bytes.
  void ExpectSameAsScalar(const Units& u, const std::string& what) {
    const Outcome want = Decode(MagUnitPath::kScalar, u);
    const Outcome got = Decode(GetParam(), u);
    ASSERT_EQ(got.result, want.result) << what;
    ASSERT_EQ(static_cast<int>(got.error), static_cast<int>(want.error)) << what;
    if (want.result) {
      ASSERT_TRUE(got.bytes == want.bytes) << what;
    }
  }
};

TEST_P(MagUnitPathTest, RealPicturesAndSamplesGiveTheSameBytes) {
  std::vector<std::string> files;
  for (const char* folder : {KOVA_CORPUS_DIR, KOVA_SAMPLES_DIR}) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".mag") files.push_back(entry.path().string());
  }
  if (files.empty()) GTEST_SKIP() << "neither the corpus (" << KOVA_CORPUS_DIR << ") nor the samples are there";
  for (const std::string& path : files) {
    Units u;
    ASSERT_TRUE(UnitsOfFile(path, &u)) << path;
    ExpectSameAsScalar(u, path);
    // Cut short: the rows where the pixel data runs out are refused alike.
    for (size_t keep : {u.pixels.size() - 1, u.pixels.size() / 2, size_t{40}}) {
      Units cut = u;
      cut.pixels.resize(std::min(keep, u.pixels.size()));
      ExpectSameAsScalar(cut, path + " cut to " + std::to_string(cut.pixels.size()));
    }
  }
}

// Random flags with every copy position, also ones that reach above the
// picture (refused in the first rows), on widths around the vector steps,
// with pixel data that suffices or ends early.
TEST_P(MagUnitPathTest, RandomFlagStreamsGiveTheSameOutcome) {
  std::mt19937 random(17);
  const DWORD widths[] = {2, 6, 8, 10, 14, 16, 18, 24, 30, 32, 34, 48, 160, 170, 320};
  for (bool colors256 : {false, true}) {
    for (DWORD unitsPerRow : widths) {
      for (int round = 0; round < 24; ++round) {
        Units u;
        u.colors256 = colors256;
        u.unitsPerRow = unitsPerRow;
        u.rows = 1 + random() % 40;
        const int copyPercent = static_cast<int>(random() % 100);
        const bool allowAbove = round % 3 == 0;  // some copies may reach above the picture
        u.flags.resize(static_cast<size_t>(unitsPerRow / 2) * u.rows);
        DWORD demand = 0;
        for (DWORD y = 0; y < u.rows; ++y)
          for (DWORD x = 0; x < unitsPerRow; ++x) {
            int p = 0;
            if (static_cast<int>(random() % 100) < copyPercent) {
              const int kind = static_cast<int>(random() % 4);  // runs of 1 and 4 are common
              p = kind == 0 ? 1 : kind == 1 ? 4 : 1 + static_cast<int>(random() % 15);
              const long source = (static_cast<long>(y) + kCopyPositions[p].dy) * unitsPerRow + x + kCopyPositions[p].dx;
              if (source < 0 && !allowAbove) p = 0;
            }
            u.flags[y * (unitsPerRow / 2) + x / 2] |= static_cast<BYTE>(x % 2 ? p : p << 4);
            demand += p == 0 ? 2 : 0;
          }
        const DWORD cut = round % 4 == 1 ? random() % (demand + 1) : demand + random() % 5;
        for (DWORD i = 0; i < cut; ++i) u.pixels.push_back(static_cast<BYTE>(random()));
        ExpectSameAsScalar(u, (colors256 ? "256 colours, " : "16 colours, ") + std::to_string(unitsPerRow) +
                                  " units x " + std::to_string(u.rows) + " rows, round " + std::to_string(round));
      }
    }
  }
}

// Flag A and flag B of random density on rows around the expansion's step
// (rows shorter than a step over several steps too), with flag B whole or
// cut short: the same flags, or the same refusal.
TEST_P(MagUnitPathTest, FlagExpansionGivesTheSameFlags) {
  std::mt19937 random(23);
  const DWORD rowSizes[] = {1, 2, 3, 4, 7, 21, 32, 33, 63, 64, 65, 100, 128, 160, 200};
  for (DWORD rowBytes : rowSizes) {
    for (int round = 0; round < 20; ++round) {
      const DWORD rows = 1 + random() % std::max<DWORD>(30, 300 / rowBytes), n = rows * rowBytes;
      const unsigned density = random() % 101;
      Bytes flagA((n + 7) / 8), flagB;
      for (DWORD i = 0; i < n; ++i)
        if (random() % 100 < density) {
          flagA[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
          flagB.push_back(static_cast<BYTE>(random()));
        }
      if (round % 3 == 1 && !flagB.empty()) flagB.resize(random() % flagB.size());
      Bytes want(n, 0xEE), got(n, 0xEE);
      ImageError wantError = ImageError::kNone, gotError = ImageError::kNone;
      const int wantResult = ExpandMagFlagsWith(MagUnitPath::kScalar, flagB.data(), static_cast<DWORD>(flagB.size()),
                                                flagA.data(), static_cast<DWORD>(flagA.size()), want.data(), rows,
                                                2 * rowBytes, &wantError);
      const int gotResult = ExpandMagFlagsWith(GetParam(), flagB.data(), static_cast<DWORD>(flagB.size()),
                                               flagA.data(), static_cast<DWORD>(flagA.size()), got.data(), rows,
                                               2 * rowBytes, &gotError);
      const std::string what = std::to_string(rowBytes) + " bytes x " + std::to_string(rows) + " rows, round " +
                               std::to_string(round);
      ASSERT_EQ(gotResult, wantResult) << what;
      ASSERT_EQ(static_cast<int>(gotError), static_cast<int>(wantError)) << what;
      if (wantResult) {
        ASSERT_TRUE(got == want) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Vector, MagUnitPathTest, testing::Values(MagUnitPath::kAvx2, MagUnitPath::kAvx512),
                         [](const testing::TestParamInfo<MagUnitPath>& path) {
                           return std::string(MagUnitPathName(path.param));
                         });

}  // namespace
