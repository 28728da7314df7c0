// Derived fields and functions of the row classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/config/ConfigManager.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Both price columns get the same default and the same bands, so one expected value can serve the
// sell price and the upgrade price. OnLoad comes after the cells are filled because it is the step
// that parses the bands.
CommodityConfig Commodity(int defaultPrice, const std::string& bands) {
  CommodityConfig c;
  c.Id = 1;
  c.DefaultSellPrice = defaultPrice;
  c.DefaultUpgradePrice = defaultPrice;
  c.SellPrice = bands;
  c.UpgradePrice = bands;
  c.OnLoad();
  return c;
}

}  // namespace

TEST(CommodityPrice, ByLevelBands) {
  struct Case {
    int defaultPrice;
    const char* bands;
    int level;
    const char* price;
  };
  // The left list holds thresholds and the right list factors. Step i, from level i to i + 1,
  // takes the first factor whose threshold lies above i, so with 5,10 step 4 still uses 1.1 and
  // step 5 uses 1.2. Level 3 takes two steps: 100*1.1*1.1 = 121. Levels 0 and 1 take no step and
  // give the default price.
  const Case cases[] = {
      {100, "5,10|1.1,1.2", 0, "100"},
      {100, "5,10|1.1,1.2", 1, "100"},
      {100, "5,10|1.1,1.2", 2, "110"},
      {100, "5,10|1.1,1.2", 3, "121"},
      {100, "5,10|1.1,1.2", 5, "146"},  // 146.41, steps 1-4 at 1.1
      {100, "5,10|1.1,1.2", 6, "175"},  // 175.692: step 5 at 1.2
      // Past the last threshold the last factor goes on: 100*1.1^4*1.2^5 = 364.3...; then *1.2^2
      {100, "5,10|1.1,1.2", 10, "364"},
      {100, "5,10|1.1,1.2", 12, "524"},
      {7, "3|1.5", 4, "23"},                      // 7*1.5^3 = 23.625
      {1, "1000|2", 65, "18446744073709551616"},  // exact beyond 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bands) + " level " + std::to_string(c.level));
    CommodityConfig row = Commodity(c.defaultPrice, c.bands);
    // Compared as text because the last case, 2^64, does not fit a 64-bit integer.
    EXPECT_EQ(row.GetSellPrice(c.level).ToString(), c.price);
    EXPECT_EQ(row.GetUpgradePrice(c.level).ToString(), c.price);
  }
}

TEST(CommodityPrice, LongRunMatchesStepByStepProduct) {
  // The grouped product must equal the plain running product, truncated once at the end.
  CommodityConfig row = Commodity(37, "10,40,90|1.13,1.07,1.021");
  // The levels sit on both sides of each threshold: level 10 ends with step 9, the last at 1.13,
  // and level 11 adds step 10, the first at 1.07. Level 150 runs well past the last threshold,
  // where 1.021 goes on.
  for (int level : {2, 10, 11, 40, 41, 90, 91, 150}) {
    BigDecimal price(37);
    for (int i = 1; i < level; ++i) {
      float f = i < 10 ? 1.13f : i < 40 ? 1.07f : 1.021f;
      price = price * BigDecimal(f);
    }
    EXPECT_EQ(row.GetSellPrice(level).ToString(), price.GetIntPart().ToString()) << "level " << level;
  }
}

// The last two prices asked for are kept: asking for levels in any order, and after the
// inputs change, answers what a row asked only once answers.
TEST(CommodityPrice, KeptPricesAnswerAsAFreshRow) {
  CommodityConfig row = Commodity(37, "10,40|1.13,1.07");
  // Builds a new row for each question, so no kept price can take part in the expected value. Its
  // bands must stay the same as those of the row above.
  const auto fresh = [](int defaultPrice, int level, bool sell) {
    CommodityConfig once = Commodity(defaultPrice, "10,40|1.13,1.07");
    return (sell ? once.GetSellPrice(level) : once.GetUpgradePrice(level)).ToString();
  };
  // 12 and 11 alternate so that both kept prices are in use, 40 and 41 push older ones out, and
  // the final 2 goes back below everything kept. The upgrade price is asked one level higher, so
  // an answer kept for the sell level would be visibly wrong.
  for (int level : {12, 11, 12, 11, 40, 12, 41, 41, 40, 2}) {
    EXPECT_EQ(row.GetSellPrice(level).ToString(), fresh(37, level, true)) << level;
    EXPECT_EQ(row.GetUpgradePrice(level + 1).ToString(), fresh(37, level + 1, false)) << level;
  }
  // Level 2 was the last sell level asked, so its price from the old default may still be kept.
  // The default changes without another OnLoad, and the answer must move from 41 (37*1.13 = 41.81)
  // to 56 (50*1.13 = 56.5).
  row.DefaultSellPrice = 50;
  EXPECT_EQ(row.GetSellPrice(2).ToString(), fresh(50, 2, true));
  EXPECT_EQ(row.GetSellPrice(41).ToString(), fresh(50, 41, true));
}

// A station level from a damaged save (2^31 - 1) must not raise a factor to that power:
// the price stops at the top level the tables give, or at the cap for a row made by hand.
TEST(CommodityPrice, LevelsBeyondTheTopPriceAsTheTop) {
  const int huge = std::numeric_limits<int>::max();
  CommodityConfig row = Commodity(100, "5,10|1.1,1.2");
  EXPECT_EQ(row.TopLevel(), CommodityConfig::kLevelCap);
  EXPECT_EQ(row.GetSellPrice(huge), row.GetSellPrice(CommodityConfig::kLevelCap));
  // Shows that the cap level still adds a step of its own. Without this, a price that stopped
  // rising much earlier would also pass the equality above.
  EXPECT_NE(row.GetSellPrice(CommodityConfig::kLevelCap), row.GetSellPrice(CommodityConfig::kLevelCap - 1));

  // Keeps whatever is logged while the real tables load out of the test output.
  engine::Log::SetStderr(false);
  ConfigManager::Init(std::filesystem::path(DINER_SOURCE_DIR) / "assets");
  engine::Log::SetStderr(true);
  for (const auto& c : ConfigManager::commodityConfigs) {
    const int top = ConfigManager::TryGetLevelConfig(c->Level)->MaxCommodityLevel;
    // An ASSERT, since the comparisons below mean nothing if the row stops at a different level
    // than its level table gives.
    ASSERT_EQ(c->TopLevel(), top) << c->Id;
    EXPECT_EQ(c->GetUpgradePrice(huge), c->GetUpgradePrice(top)) << c->Id;
    EXPECT_EQ(c->GetSellPrice(huge), c->GetSellPrice(top)) << c->Id;
  }
  // The tables are static and would otherwise stay filled for the tests that run after this one in
  // the same process.
  ConfigManager::Clear();
}

// Bad price cells fail in three ways: lists of empty or unequal length are logged by OnLoad and
// the row stays usable, a zero factor is reported when a price needs it, and a cell without a bar
// makes OnLoad throw.
TEST(CommodityPrice, MalformedBands) {
  {
    LogCapture log;
    CommodityConfig row = Commodity(100, "|");  // both lists empty
    EXPECT_TRUE(log.Contains(LogLevel::Error, "错误的建筑配置:1"));
    log.Clear();
    EXPECT_EQ(row.GetSellPrice(1).ToString(), "100");
    // Level 1 needs no factor, so the default price stands. Level 5 needs one and there is none,
    // which gives 0 without the factor error that a zero factor logs further down.
    EXPECT_EQ(row.GetSellPrice(5).ToString(), "0");
    EXPECT_FALSE(log.Contains("错误的系数"));
  }
  {
    LogCapture log;
    CommodityConfig row = Commodity(100, "5,10|1.1");  // unequal: only the complete band counts
    EXPECT_TRUE(log.Contains(LogLevel::Error, "错误的建筑配置:1"));
    // The band 5|1.1 is the last complete one, so its factor goes on past its threshold: level 8
    // takes seven steps, 100*1.1^7 = 194.87.
    EXPECT_EQ(row.GetSellPrice(8).ToString(), "194");  // 100*1.1^7
  }
  {
    CommodityConfig row = Commodity(100, "5,10|1.1,0");
    // Captured from after the load, so the errors checked here come from asking for prices.
    LogCapture log;
    EXPECT_EQ(row.GetSellPrice(5).ToString(), "146");
    EXPECT_FALSE(log.Contains("错误的系数"));
    // Level 5 ends with step 4, still at 1.1. Level 6 adds step 5, the first to use the factor 0.
    EXPECT_EQ(row.GetSellPrice(6).ToString(), "0");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "错误的系数"));
  }
  CommodityConfig noBar;
  noBar.SellPrice = "5,1.1";
  // The upgrade cell is well formed, so the exception can come only from the sell cell, which has
  // no bar.
  noBar.UpgradePrice = "5|1.1";
  EXPECT_THROW(noBar.OnLoad(), ConfigFormatError);
}

TEST(CommodityPools, QuantityPool) {
  CommodityConfig row;
  row.Id = 4;
  // Amounts stand left of the bar and their weights right of it, matched by position: amount 2 has
  // weight 3. Each pool entry pairs an item, made of the row's Id and the amount, with that
  // weight.
  row.CommodityNeeds_Num = "1,2,3|5,3,2";
  const auto* pool = row.GetRandomPools();
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->size(), 3u);
  EXPECT_EQ((*pool)[1].first.ID, 4);
  EXPECT_EQ((*pool)[1].first.num, 2);
  EXPECT_EQ((*pool)[1].second, 3);
  EXPECT_EQ(row.GetRandomPools(), pool);  // built once

  LogCapture log;
  CommodityConfig oneSided;
  oneSided.CommodityNeeds_Num = "1,2";
  EXPECT_EQ(oneSided.GetRandomPools(), nullptr);
  EXPECT_EQ(oneSided.GetRandomPools(), nullptr);
  // Two calls log one error, so the failure is remembered and not reported on every call.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ShopIDConfig Length error"));

  log.Clear();
  CommodityConfig unequal;
  // Two amounts but one weight. Unlike a missing bar, this gives no pool and logs nothing.
  unequal.CommodityNeeds_Num = "1,2|5";
  EXPECT_EQ(unequal.GetRandomPools(), nullptr);
  EXPECT_EQ(log.Entries().size(), 0u);

  CommodityConfig bad;
  bad.CommodityNeeds_Num = "1,x|5,5";
  EXPECT_THROW(bad.GetRandomPools(), ConfigFormatError);
}

TEST(LevelStars, NextStarByStationLevel) {
  StarConfig s1, s2, s3;
  s1.Level = 10;
  s2.Level = 25;
  s3.Level = 50;
  LevelConfig level;
  // The level holds plain pointers to the stars above, listed by rising Level.
  level.starConfigs = {&s1, &s2, &s3};
  struct Case {
    int level;
    const StarConfig* next;
    const StarConfig* cur;
    int index;
  };
  // A star counts as reached when the station level equals its Level: at 10 the first is reached,
  // the second is next and the index, the number of stars reached, is 1. From 50 on nothing is
  // next and the last star stays current.
  const Case cases[] = {
      {1, &s1, nullptr, 0}, {9, &s1, nullptr, 0},  {10, &s2, &s1, 1},
      {49, &s3, &s2, 2},    {50, nullptr, &s3, 3}, {500, nullptr, &s3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Both outputs start with values that no case expects together, so a call that left them
    // untouched would fail.
    const StarConfig* cur = &s2;
    int index = -5;
    EXPECT_EQ(level.GetNextStarConfig(c.level, cur, index), c.next);
    EXPECT_EQ(cur, c.cur);
    EXPECT_EQ(index, c.index);
  }
  LevelConfig none;
  const StarConfig* cur = &s1;
  int index = -1;
  // Without stars the outputs are still written, to null and 0, and do not keep what the caller
  // passed in.
  EXPECT_EQ(none.GetNextStarConfig(3, cur, index), nullptr);
  EXPECT_EQ(cur, nullptr);
  EXPECT_EQ(index, 0);
}

TEST(UpgradeRow, EffectParts) {
  UpgradeConfig u;
  // The cell is split when a part is asked for, so the test can change Effect between calls
  // without loading the row again.
  u.Effect = "21,3,9";
  EXPECT_EQ(u.GetEffectType(), AttributeType::AddCustomer);
  EXPECT_EQ(u.GetFirstValue(), 3);
  u.Effect = "x,1";
  EXPECT_THROW(u.GetEffectType(), ConfigFormatError);
  // The type alone is present, so asking for the value throws and does not fall back to 0.
  u.Effect = "24";
  EXPECT_THROW(u.GetFirstValue(), ConfigFormatError);
  // The first value must be a whole number: 0.1 throws and is not cut to 0.
  u.Effect = "14,0.1";
  EXPECT_THROW(u.GetFirstValue(), ConfigFormatError);
}

// A single id is returned as it is. With several, the draw stops short of the last, so "4,9"
// always gives 4 and "1,2,5" gives 1 or 2. The seed makes the draws the same on every run.
TEST(ModelRow, RandomModelNeverTakesTheLastOfSeveral) {
  engine::Random::InitState(3);
  ModelConfig m;
  m.ModelPrefab = "3";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.RandomModel(), "3");
  m.ModelPrefab = "4,9";
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.RandomModel(), "4");
  m.ModelPrefab = "1,2,5";
  std::set<std::string> seen;
  // With two equally likely ids, 200 draws leave practically no chance that one of them is missed.
  for (int i = 0; i < 200; ++i) seen.insert(m.RandomModel());
  EXPECT_EQ(seen, (std::set<std::string>{"1", "2"}));
}

TEST(LanguageRow, ChineseOnlyWithScriptOrRegion) {
  LanguageConfig l;
  l.ch_value = "中";
  l.en_value = "en";
  // Either separator is accepted, and so is any letter case.
  for (const char* zh : {"zh_CN", "zh-TW", "zh-Hans", "ZH_hk"})
    EXPECT_EQ(l.GetValueForLocale(zh), "中") << zh;
  // A bare "zh" gets the English text, and "zhx" shows that matching the first two letters is not
  // enough: a separator must follow.
  for (const char* other : {"zh", "en_US", "", "fr", "zhx"})
    EXPECT_EQ(l.GetValueForLocale(other), "en") << other;
}

TEST(StoreRow, PriceAndLimits) {
  LogCapture log;
  StoreConfig s;
  s.Id = 8;
  s.Item = "1,1000";
  s.Price = "3,100";
  // Bars separate the limits and commas the numbers within one, the type first. The second entry
  // is therefore type 2 with the arguments 86400 and 5.
  s.Time = "1,3600|2,86400,5";
  s.OnLoad();
  EXPECT_EQ(s.GetItemId(), 1);
  EXPECT_EQ(s.GetItemCount(), 1000);
  EXPECT_EQ(s.GetGoodsPriceType(), 3);
  EXPECT_EQ(s.GetGoodsPriceValue(), 100);
  EXPECT_EQ(s.GetPriceArg().type(), 3);
  ASSERT_EQ(s.GetTimeArgs().size(), 2u);
  EXPECT_EQ(s.GetTimeArgs()[0].type(), static_cast<int>(GoodsBuyLimitType::CD));
  // Argument 1 is the first number after the type. The first entry has no argument 2, and asking
  // for it throws.
  EXPECT_EQ(s.GetTimeArgs()[0].GetArg(1), 3600);
  EXPECT_EQ(s.GetTimeArgs()[1].type(), static_cast<int>(GoodsBuyLimitType::Times));
  EXPECT_EQ(s.GetTimeArgs()[1].GetArg(1), 86400);
  EXPECT_EQ(s.GetTimeArgs()[1].GetArg(2), 5);
  EXPECT_THROW(s.GetTimeArgs()[0].GetArg(2), ConfigFormatError);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  s.Time = "";
  // A second load replaces the limits of the first one and does not add to them.
  s.OnLoad();
  EXPECT_TRUE(s.GetTimeArgs().empty());
  s.Time = "0,5|x";
  s.OnLoad();
  // Both bad entries stay in the list so that positions are kept, and each logs one error.
  EXPECT_EQ(s.GetTimeArgs().size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "错误的购买限制配置 Id:8 Type:0"));

  s.Item = "7";
  // The item cell is read when asked for, so no OnLoad is needed after the change. An id without a
  // count is accepted until the count is asked for.
  EXPECT_EQ(s.GetItemId(), 7);
  EXPECT_THROW(s.GetItemCount(), ConfigFormatError);
  SigninConfig day;
  day.Item = "2,10";
  EXPECT_EQ(day.GetItemId(), 2);
  EXPECT_EQ(day.GetItemCount(), 10);
  day.Item = "";
  EXPECT_THROW(day.GetItemId(), ConfigFormatError);
}

TEST(TreasureRow, PerLevelArrays) {
  LogCapture log;
  TreasureConfig t;
  // Values are separated by bars but prices by commas. Both are indexed by level counted from 1,
  // so level 3 reads 0.35 and level 2 costs 20.
  t.Value = "0.1|0.2|0.35";
  t.Price = "10,20,40";
  t.OnLoad();
  EXPECT_EQ(t.GetMaxLevel(), 3);
  EXPECT_FLOAT_EQ(t.GetValue(1), 0.1f);
  EXPECT_FLOAT_EQ(t.GetValue(3), 0.35f);
  EXPECT_EQ(t.GetPrice(2), 20);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // A level outside 1 to 3 gives 0 and logs an error, one for the level above the range and one
  // for level 0.
  EXPECT_EQ(t.GetValue(4), 0.0f);
  EXPECT_EQ(t.GetPrice(0), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  t.Value = "0.1|zz";
  EXPECT_THROW(t.OnLoad(), ConfigFormatError);
}

TEST(EquipmentRow, SlotAndTexture) {
  EquipmentConfig e;
  e.Type = 1;
  EXPECT_EQ(e.GetEquipType(), EquipmentType::HEAD);
  e.Type = 3;
  EXPECT_EQ(e.GetEquipType(), EquipmentType::HAND);
  // Bars become line breaks, so each effect stands on its own line.
  e.EffectsTexture = "Price x1.1|Speed";
  EXPECT_EQ(e.GetEffectsTexture(), "Price x1.1\nSpeed");
}
