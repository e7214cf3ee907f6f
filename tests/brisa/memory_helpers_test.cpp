#include <gtest/gtest.h>

#include "brisa.h"
#include "test_support.h"

TEST(MemoryHelpers, AllocReallocFree) {
  HGLOBAL h = 0;
  void* p = nullptr;
  ASSERT_EQ(MYGLOBALALLOCLOCK(h, p, 10), 1);
  static_cast<BYTE*>(p)[9] = 0x11;
  ASSERT_EQ(MYGLOBALUNLOCKREALLOCLOCK(h, p, 100000), 1);
  EXPECT_EQ(static_cast<BYTE*>(p)[9], 0x11);
  EXPECT_EQ(static_cast<BYTE*>(p)[99999], 0);
  // A failed reallocation frees the block: nothing is left unreachable.
  HGLOBAL old = h;
  EXPECT_EQ(MYGLOBALUNLOCKREALLOCLOCK(h, p, 0xFFFFFFFFu), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(GlobalSize(old), 0u);
  ASSERT_EQ(MYGLOBALALLOCLOCK(h, p, 4), 1);
  MYGLOBALUNLOCKFREE(h);
  EXPECT_EQ(h, 0);
}

TEST(MemoryHelpers, PowAndRegulateRect) {
  EXPECT_EQ(MYPOW(2, 0), 1);
  EXPECT_EQ(MYPOW(2, 10), 1024);
  EXPECT_EQ(MYPOW(2, -3), 1);
  EXPECT_EQ(MYPOW(2, 15), -32768);  // 16-bit signed arithmetic
  EXPECT_EQ(MYPOW(2, 16), 0);
  EXPECT_EQ(MYPOW(2, 1 << 30), 0);  // returns at once
  RECT r = {10, 20, 1, 2};
  MYREGULATERECT(&r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.bottom, 20);
}

TEST(MemoryHelpers, OpenDibFileSizesTheBlockByClaimAndFile) {
  std::string dir = test::ScratchDir("open_dib_file");
  auto bmp = [](uint32_t claimed, size_t bodyBytes) {
    test::Bytes b = {'B', 'M'};
    test::PutLE32(b, claimed);
    test::PutLE32(b, 0);
    test::PutLE32(b, 54);
    for (size_t i = 0; i < bodyBytes; ++i) b.push_back(static_cast<uint8_t>(i + 1));
    return b;
  };
  // Shorter than its header claims: the block has the claimed size, zero tail.
  test::WriteBytes(dir + "/short.bmp", bmp(14 + 100, 60));
  HGLOBAL h = MYOPENDIBFILE((dir + "/short.bmp").c_str());
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 100u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[59], 60);
  EXPECT_EQ(p[60], 0);
  EXPECT_EQ(p[99], 0);
  MYGLOBALUNLOCKFREE(h);
  // A claim of 0 (some writers leave it so): the file's own length counts.
  test::WriteBytes(dir + "/zero.bmp", bmp(0, 50));
  h = MYOPENDIBFILE((dir + "/zero.bmp").c_str());
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 50u);
  GlobalFree(h);
  // Not a BMP, too short, an impossible claim, missing.
  test::Bytes notBmp = bmp(64, 50);
  notBmp[0] = 'X';
  test::WriteBytes(dir + "/not.bmp", notBmp);
  EXPECT_EQ(MYOPENDIBFILE((dir + "/not.bmp").c_str()), 0);
  test::WriteBytes(dir + "/tiny.bmp", {'B', 'M', 1});
  EXPECT_EQ(MYOPENDIBFILE((dir + "/tiny.bmp").c_str()), 0);
  test::WriteBytes(dir + "/huge.bmp", bmp(0xFFFFFFF0u, 50));
  EXPECT_EQ(MYOPENDIBFILE((dir + "/huge.bmp").c_str()), 0);
  EXPECT_EQ(MYOPENDIBFILE((dir + "/missing.bmp").c_str()), 0);
}
