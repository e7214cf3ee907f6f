/*
 * Checks movable global blocks: contents survive a resize, locks are counted, and a handle goes
 * stale once its block is freed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernel.h"

TEST(GlobalMemory, ZeroInitAndReAllocKeepsContentsAndZeroesGrowth) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(h, 0);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  std::memset(p, 0xAB, 16);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 300000, GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 300000u);
  // Locked again because the resize may have moved the block, which would leave the old pointer
  // dangling.
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[15], 0xAB);
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(p[299999], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, LocksNestAndStaleHandlesAreRefused) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(h, 0);
  GlobalLock(h);
  GlobalLock(h);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_EQ(GlobalFree(h), 0);
  // The slot is reused by the next block with another generation.
  HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 8);
  EXPECT_NE(again, h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  // GlobalFree returns 0 on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalFree(again), 0);
  EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST(GlobalMemory, AbsurdSizesFail) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, kMaxGlobalBlockBytes + 1), 0);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  // A failed resize returns 0 and keeps h valid, so h still has to be freed.
  EXPECT_EQ(GlobalReAlloc(h, 0xFFFFFFFFu, GMEM_ZEROINIT), 0);
  EXPECT_EQ(GlobalSize(h), 4u);  // the old block stays
  GlobalFree(h);
}
