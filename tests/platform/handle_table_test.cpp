// Handle tables: a stale handle is refused for as long as 16-bit handles
// allow, and a full table says so.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/handle_table.h"

namespace {

using Table = HandleTable<int>;
constexpr unsigned kSlots = Table::kMaxSlots;
constexpr unsigned kGenerations = 8;

// One object at a time, made and removed again and again: the first one's
// handle names nothing until every slot has come round eight times.
TEST(HandleTable, AStaleHandleIsRefusedUntilItsSlotHasComeRoundEightTimes) {
  Table table;
  uint16_t stale = table.Add(std::make_unique<int>(0));
  ASSERT_NE(stale, 0);
  ASSERT_TRUE(table.Remove(stale));
  for (unsigned cycle = 1; cycle < kSlots * kGenerations; ++cycle) {
    uint16_t h = table.Add(std::make_unique<int>(1));
    ASSERT_NE(h, 0) << cycle;
    ASSERT_NE(h, stale) << cycle;
    ASSERT_EQ(table.Get(stale), nullptr) << cycle;
    ASSERT_TRUE(table.Remove(h)) << cycle;
  }
  // The 16 bits are used up: the next object gets the first handle again.
  EXPECT_EQ(table.Add(std::make_unique<int>(2)), stale);
}

TEST(HandleTable, AFullTableRefusesAndTakesTheOldestFreedSlotOnceOneIsFree) {
  Table table;
  std::vector<uint16_t> live;
  for (unsigned i = 0; i < kSlots; ++i) live.push_back(table.Add(std::make_unique<int>(i)));
  EXPECT_EQ(table.Add(std::make_unique<int>(-1)), 0);
  table.Remove(live[5]);
  table.Remove(live[2]);
  uint16_t reused = table.Add(std::make_unique<int>(-2));
  EXPECT_EQ(reused & kSlots, live[5] & kSlots);  // freed first, reused first
  EXPECT_EQ(table.Get(live[5]), nullptr);
  EXPECT_EQ(*table.Get(reused), -2);
  EXPECT_EQ(*table.Get(live[7]), 7);
}

}  // namespace
