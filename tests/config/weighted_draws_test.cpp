// Row functions that draw by weight, on a seeded generator.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "game/config/BoxConfig.h"
#include "game/config/ConfigError.h"
#include "game/config/LevelConfig.h"

TEST(LevelOrders, OrderMaxNumIsDrawnByWeightAndParsedStrictly) {
  engine::Random::InitState(7);
  LevelConfig level;
  // Each entry is a number and its weight. A weight of 0 is never drawn, so 2 is certain here.
  level.Order_Max = "1,0|2,5|3,0";
  for (int i = 0; i < 20; ++i) EXPECT_EQ(level.GetOrderMaxNum(), 2);
  level.Order_Max = "1,3|2,1";
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(level.GetOrderMaxNum());
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
  // A missing weight, an unreadable weight and an unreadable number all throw.
  for (const char* bad : {"1,x", "1", "a,1|2,2"}) {
    level.Order_Max = bad;
    EXPECT_THROW(level.GetOrderMaxNum(), ConfigFormatError) << bad;
  }
}

TEST(BoxRow, PairsAndDraws) {
  engine::Random::InitState(11);
  BoxConfig box;
  box.Elements = "101,1";
  box.Probability = "1,70|2,25|3,5";
  box.Quantity = 3;
  box.OnLoad();
  EXPECT_EQ(box.GetProbability(), (std::vector<std::pair<int, int>>{{1, 70}, {2, 25}, {3, 5}}));
  // Each of the Quantity draws starts from the full list again, so one element can fill the whole
  // result.
  EXPECT_EQ(box.GetRandomResult(), (std::vector<int>{101, 101, 101}));

  box.Elements = "101,0|201,4";
  box.Quantity = 5;
  // The pairs are parsed by OnLoad, so changed cells need another load before drawing. With weight
  // 0 for 101, every draw gives 201.
  box.OnLoad();
  EXPECT_EQ(box.GetRandomResult(), (std::vector<int>{201, 201, 201, 201, 201}));

  box.Elements = "101";
  EXPECT_THROW(box.OnLoad(), ConfigFormatError);
}
