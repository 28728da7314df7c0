/*
 * Checks weighted picking and text-to-number conversion. Picking is tested in two layers: PickAt
 * gets a fixed draw, so the exact boundaries can be checked, while GetRandomIndex draws for itself
 * and is judged by seeded repeats and frequencies. Lists hold either value and weight pairs or
 * shared objects that report their own weight.
 */
#include "game/framework/MathTools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using Ostrel::MathTools;

TEST(MathTools, EachItemOwnsItsHalfOpenStretch) {
  // The stretches are A from 0 up to 1, nothing for B, and C from 1 up to 4. A draw of exactly 1
  // therefore goes to C, skipping B.
  const std::vector<std::pair<char, float>> list{{'A', 1.0f}, {'B', 0.0f}, {'C', 3.0f}};
  const std::pair<float, char> cases[] = {
      {0.0f, 'A'}, {0.999f, 'A'}, {1.0f, 'C'},
      {2.5f, 'C'}, {3.999f, 'C'}, {4.0f, '\0'},  // the inclusive draw's far end matches nothing
  };
  for (auto [r, want] : cases) EXPECT_EQ(MathTools::PickAt(list, r), want) << r;
}

namespace {
struct Box : MathTools::IWeightData {
  Box(int i, int w) : id(i), weight(w) {}
  int32_t GetWeight() const override { return weight; }
  int id;
  int weight;
};
}  // namespace

TEST(MathTools, WeightDataPicksByIntegerStretches) {
  auto a = std::make_shared<Box>(1, 2), b = std::make_shared<Box>(2, 0), c = std::make_shared<Box>(3, 1);
  // The weights 2, 0 and 1 give draws 0 and 1 to the first box and 2 to the third; 3 is the total
  // and lies past the end.
  const std::vector<std::shared_ptr<Box>> list{a, b, c};
  EXPECT_EQ(MathTools::PickAt(list, 0), a);
  EXPECT_EQ(MathTools::PickAt(list, 1), a);
  EXPECT_EQ(MathTools::PickAt(list, 2), c);
  EXPECT_EQ(MathTools::PickAt(list, 3), nullptr);
}

TEST(MathTools, StringToFloat) {
  EXPECT_EQ(MathTools::StringToFloat(static_cast<const char*>(nullptr)), 0.0f);
  // The whole text has to be a number, apart from surrounding spaces: "1.5x" gives 0, not 1.5.
  const std::pair<const char*, float> cases[] = {
      {"abc", 0.0f}, {"", 0.0f},      {"1.5", 1.5f},  {" -2.25 ", -2.25f},
      {"+3", 3.0f},  {"1e2", 100.0f}, {"1.5x", 0.0f},
  };
  for (auto [text, want] : cases) EXPECT_EQ(MathTools::StringToFloat(text), want) << text;
}

TEST(MathTools, SeededPicksRepeatAndFollowTheWeights) {
  const std::vector<std::pair<int, int>> list{{10, 1}, {20, 0}, {30, 3}};
  auto run = [&] {
    // Seeding inside the helper restarts the sequence, so both runs must match pick for pick.
    engine::Random::InitState(1234);
    std::vector<int> picks;
    for (int i = 0; i < 4000; ++i) picks.push_back(MathTools::GetRandomIndex(list));
    return picks;
  };
  const std::vector<int> first = run();
  EXPECT_EQ(first, run());
  int tens = 0, thirties = 0;
  for (int p : first) {
    EXPECT_NE(p, 20);
    tens += p == 10;
    thirties += p == 30;
  }
  // The weights 1 and 3 out of 4 give shares of 0.25 and 0.75. The tolerance is more than four
  // standard deviations for 4000 draws.
  EXPECT_NEAR(tens / 4000.0, 0.25, 0.03);
  EXPECT_NEAR(thirties / 4000.0, 0.75, 0.03);
}

TEST(MathTools, ZeroOrEmptyWeightsLogAndGiveTheEmptyValue) {
  engine::LogCapture cap;
  EXPECT_EQ(MathTools::GetRandomIndex(std::vector<std::pair<int, float>>{}), 0);
  EXPECT_EQ(MathTools::GetRandomIndex(std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}}), "");
  EXPECT_EQ(MathTools::GetRandomIndex(std::vector<std::shared_ptr<Box>>{std::make_shared<Box>(1, 0)}),
            nullptr);
  // One error for each of the three calls: an empty list sums to zero just as zero weights do.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 3u);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "各项权重之和等于0"));
}

TEST(MathTools, WeightDataDrawsOnlyWeightedItems) {
  engine::Random::InitState(7);
  auto a = std::make_shared<Box>(1, 1), b = std::make_shared<Box>(2, 0), c = std::make_shared<Box>(3, 1);
  // The null entry must be passed over, since the loop below dereferences each pick. The two
  // weighted boxes expect about 200 of the 400 draws each.
  const std::vector<std::shared_ptr<Box>> list{a, b, nullptr, c};
  int seen[4] = {};
  for (int i = 0; i < 400; ++i) seen[MathTools::GetRandomIndex(list)->id]++;
  EXPECT_EQ(seen[2], 0);
  EXPECT_GT(seen[1], 150);
  EXPECT_GT(seen[3], 150);
}
