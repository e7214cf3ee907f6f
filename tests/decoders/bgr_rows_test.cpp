// The 24-bit row conversion of the plug-ins: every path gives the plain
// path's bytes, on widths around its step, and writes nothing past the row
// and its one scratch byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bgr_rows.h"

namespace {

// Runs once per conversion path; a path the processor cannot execute is skipped, not failed.
class BgrRowTest : public testing::TestWithParam<BgrPath> {
 protected:
  void SetUp() override {
    if (!BgrPathAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the instructions of this path";
  }
};

TEST_P(BgrRowTest, GivesThePlainBytes) {
  // The fixed seed makes each run use the same colours and pixels.
  std::mt19937 random(5);
  RGBQUAD colors[256];
  // The fourth byte is random too, so a path that let it into the output would differ from the
  // plain one.
  for (RGBQUAD& c : colors) c = {BYTE(random()), BYTE(random()), BYTE(random()), BYTE(random())};
  BgrTable table;
  MakeBgrTable(colors, &table);
  constexpr char kGuard = 0x5A;
  for (int32_t width : {1, 2, 3, 63, 64, 65, 127, 128, 129, 200, 640}) {
    std::vector<BYTE> in(width);
    for (BYTE& b : in) b = static_cast<BYTE>(random());
    // Room for the row, the scratch byte and eight guard bytes. For width 1 that is bytes 0 to 2,
    // byte 3 and bytes 4 to 11.
    std::vector<char> want(3 * width + 1 + 8, kGuard), got(3 * width + 1 + 8, kGuard);
    BgrRow(BgrPath::kScalar, table, in.data(), width, want.data());
    BgrRow(GetParam(), table, in.data(), width, got.data());
    for (int32_t x = 0; x < width; ++x) {
      // The plain path is itself checked against the colours, so the comparison below rests on a
      // known result.
      const RGBQUAD& c = colors[in[x]];
      ASSERT_EQ(static_cast<BYTE>(want[3 * x]), c.rgbBlue);
      ASSERT_EQ(static_cast<BYTE>(want[3 * x + 1]), c.rgbGreen);
      ASSERT_EQ(static_cast<BYTE>(want[3 * x + 2]), c.rgbRed);
    }
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3 * width, want.begin())) << width;
    // Starts one byte after the row, because the scratch byte may hold anything.
    for (size_t i = 3 * width + 1; i < got.size(); ++i) ASSERT_EQ(got[i], kGuard) << width;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, BgrRowTest, testing::Values(BgrPath::kScalar, BgrPath::kAvx512),
                         [](const testing::TestParamInfo<BgrPath>& path) {
                           return std::string(path.param == BgrPath::kScalar ? "scalar" : "avx512");
                         });

}  // namespace
