/*
 * Checks that Singleton builds its object on the first call of I() and returns that same object on
 * later calls.
 */
#include "game/framework/Singleton.h"

#include <gtest/gtest.h>

namespace {
struct Counter : Ostrel::Singleton<Counter> {
  static inline int made = 0;
  Counter() { ++made; }
  int value = 0;
};
}  // namespace

TEST(Singleton, MadeOnFirstReadAndKept) {
  EXPECT_EQ(Counter::made, 0);
  Counter::I().value = 5;
  EXPECT_EQ(Counter::made, 1);
  EXPECT_EQ(Counter::I().value, 5);
  EXPECT_EQ(&Counter::I(), &Counter::I());
  EXPECT_EQ(Counter::made, 1);
}
