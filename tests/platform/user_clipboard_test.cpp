// The clipboard on its in-memory host: a CF_DIB round trip, DIBs that other
// programs put there as BMP files, and who may open it.
#include <cstring>
#include <vector>

#include "test_support.h"
#include "user/driver.h"
#include "user_test_support.h"

namespace {

using usertest::UserTest;

// A 4-bit 2 x 2 packed DIB with 16 colours: 40 + 64 + 8 bytes.
std::vector<uint8_t> SmallDib() {
  // The size follows from the header: 16 colours of 4 bytes make the 64-byte table, and a row of
  // two 4-bit pixels takes 1 byte but is padded to 4, so two rows take 8. Fields left at zero mean
  // uncompressed bits and a full colour table.
  std::vector<uint8_t> dib(40 + 64 + 8, 0);
  dib[0] = 40;
  dib[4] = 2;                   // width
  dib[8] = 2;                   // height
  dib[12] = 1;                  // planes
  dib[14] = 4;                  // bits per pixel
  for (int i = 0; i < 64; ++i) dib[40 + i] = static_cast<uint8_t>(i * 3);
  // Each row starts on a 4-byte boundary: bits begin at 40 + 64 = 104, the second row at 108.
  dib[104] = 0x12;
  dib[108] = 0x34;
  return dib;
}

class ClipboardTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // An image left by an earlier test would otherwise still be offered here.
    user::TheClipboardHost().Clear();
  }
  void TearDown() override {
    // A failed ASSERT can leave the clipboard open, so it is closed here; the result is ignored
    // because it may already be closed.
    CloseClipboard();
    UserTest::TearDown();
  }
};

TEST_F(ClipboardTest, DibRoundTripsAsBmpFile) {
  HWND hwnd = Overlapped();
  std::vector<uint8_t> dib = SmallDib();
  HGLOBAL h = test::GlobalBlock(dib);
  GlobalLock(h);  // still locked, as the copy command hands it over
  ASSERT_TRUE(OpenClipboard(hwnd));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_DIB, h), h);
  EXPECT_EQ(GlobalSize(h), 0u) << "the clipboard frees the block it took";
  EXPECT_TRUE(CloseClipboard());

  std::vector<uint8_t> file;
  ASSERT_TRUE(user::TheClipboardHost().GetImage(file));
  // A BMP file is the packed DIB behind a 14-byte file header, here 14 + 112 = 126 bytes.
  ASSERT_EQ(file.size(), 14 + dib.size());
  EXPECT_EQ(std::memcmp(file.data(), "BM", 2), 0);
  EXPECT_EQ(file[2] | file[3] << 8, static_cast<int>(file.size()));
  EXPECT_EQ(file[10], 14 + 40 + 64) << "bits right after the colour table";
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  // The block handed over is gone by now, so this data has to be rebuilt from the host's BMP file.
  ASSERT_TRUE(OpenClipboard(hwnd));
  HGLOBAL got = GetClipboardData(CF_DIB);
  ASSERT_NE(got, 0);
  EXPECT_EQ(GetClipboardData(CF_DIB), got) << "the same block until the clipboard closes";
  EXPECT_EQ(test::BlockBytes(got), dib);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GlobalSize(got), 0u) << "the clipboard released its block at close";
}

TEST_F(ClipboardTest, ForeignBmpFilesBecomePackedDibs) {
  std::vector<uint8_t> dib = SmallDib();
  // A BMP whose bits lie 6 bytes after the colour table.
  std::vector<uint8_t> gapped(14, 0);
  gapped[0] = 'B';
  gapped[1] = 'M';
  // The offset of the bits, 124, fits in the low byte of its field.
  gapped[10] = 14 + 104 + 6;
  gapped.insert(gapped.end(), dib.begin(), dib.begin() + 104);
  // The filler differs from the zero padding, so copying the gap into the DIB would show in the
  // comparison.
  gapped.insert(gapped.end(), 6, 0xEE);
  gapped.insert(gapped.end(), dib.begin() + 104, dib.end());

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool accepted;
  };
  // The file size field stays zero, and the file is still expected to be accepted.
  std::vector<uint8_t> plain(14, 0);
  plain[0] = 'B';
  plain[1] = 'M';
  plain[10] = 14 + 104;
  plain.insert(plain.end(), dib.begin(), dib.end());
  std::vector<uint8_t> notBmp = plain;
  notBmp[0] = 'P';
  std::vector<uint8_t> hugeHeader = plain;
  // The size becomes 0x1028, or 4136, while only 112 bytes follow the file header.
  hugeHeader[14 + 1] = 0x10;  // biSize beyond the data
  const Case cases[] = {
      {"plain", plain, true},
      {"gap before the bits", gapped, true},
      {"no BM signature", notBmp, false},
      {"header longer than the file", hugeHeader, false},
      {"file header only", std::vector<uint8_t>(plain.begin(), plain.begin() + 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user::TheClipboardHost().SetImage(c.file);
    ASSERT_TRUE(OpenClipboard(0));
    HGLOBAL got = GetClipboardData(CF_DIB);
    if (c.accepted) {
      ASSERT_NE(got, 0);
      EXPECT_EQ(test::BlockBytes(got), dib);
    } else {
      EXPECT_EQ(got, 0);
    }
    CloseClipboard();
  }
}

TEST_F(ClipboardTest, OpeningAndRefusals) {
  HWND a = Overlapped();
  HWND b = Overlapped();
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b)) << "another window holds it open";
  // Three bytes cannot hold the 40-byte header.
  HGLOBAL text = test::GlobalBlock({'a', 'b', 0});
  EXPECT_EQ(SetClipboardData(CF_DIB, text), 0) << "no DIB header";
  EXPECT_EQ(SetClipboardData(CF_BITMAP, text), 0);
  EXPECT_EQ(GlobalSize(text), 3u) << "a refused block stays the caller's";
  GlobalFree(text);
  // One close is enough after two opens by the same window; opens are not counted.
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());

  HGLOBAL dib = test::GlobalBlock(SmallDib());
  // The refused block is still the caller's, which is why it can be offered again below.
  EXPECT_EQ(SetClipboardData(CF_DIB, dib), 0) << "the clipboard is not open";
  EXPECT_EQ(GetClipboardData(CF_DIB), 0);
  ASSERT_TRUE(OpenClipboard(b));
  EXPECT_EQ(SetClipboardData(CF_DIB, dib), dib);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardData(CF_DIB), 0);
  CloseClipboard();
  EXPECT_FALSE(OpenClipboard(0x7777)) << "not a window";
}

}  // namespace
