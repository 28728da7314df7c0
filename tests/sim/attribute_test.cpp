#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/sim/AttributeData.h"
#include "game/sim/GameCommon.h"
#include "sim_fixture.h"

namespace {

using AT = AttributeType;

class AttributeTest : public simtest::SimTest {
 protected:
  // Wears equipment row `id` in its slot.
  static void Wear(int id) {
    EquipmentData item = GameData::AddEquipment(id);
    GameData::WearEquipment(ConfigManager::GetEquipmentConfig(id)->GetEquipType(), item);
  }
  static const CommodityConfig& Commodity(int id) { return *ConfigManager::GetConfig<CommodityConfig>(id); }
};

// Items of the three slots: 1 and 2 are head/body with product and sum bonuses; 3 gives
// a per-station price bonus to build 3 and a per-kind speed bonus to customers.
const char* kEquip = R"([
  {"Id":1,"Quality":1,"Type":1,"EquipEffect":"24,1&2&3,1.1|12,0.1","EntryEffect":""},
  {"Id":2,"Quality":1,"Type":2,"EquipEffect":"24,1&2&3,1.2|12,0.2","EntryEffect":""},
  {"Id":3,"Quality":1,"Type":3,"EquipEffect":"24,3,1.5","EntryEffect":"9,1,1.25"}
])";

TEST_F(AttributeTest, NothingWornOrBoughtIsNeutral) {
  Start();
  AttributeData m = GameCommon::GetMergeAttr();
  for (int n = kAttributeTypeFirst; n <= kAttributeTypeLast; ++n) {
    const EffectConfig* row = ConfigManager::GetConfig<EffectConfig>(n);
    ASSERT_NE(row, nullptr) << n;
    EXPECT_EQ(m.GetValue(static_cast<AT>(n), 1, ModelType::Customer), row->Count == 2 ? 1.0f : 0.0f) << n;
  }
  const CommodityConfig& c = Commodity(2);
  const BigDecimal base = c.GetSellPrice(7) * BigDecimal(2);
  EXPECT_EQ(GameCommon::GetBuildPrice(7, c, true, ModelType::None, true, 2.0f), base);
  EXPECT_EQ(GameCommon::GetBuildPrice(7, c, false, ModelType::None, false, 2.0f), base);
  EXPECT_EQ(GameCommon::GetBuildPrice(7, c, false, ModelType::None, true, 2.0f),
            base * BigDecimal(GameConst::Perfect()));
  EXPECT_FLOAT_EQ(GameCommon::GetBuildMakeTime(ModelType::ProductionClerk, 2, 3.0f, false), 3.0f);
  EXPECT_FLOAT_EQ(GameCommon::GetBuildMakeTime(2, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(GameCommon::GetModelTypeMoveSpeed(ModelType::Customer, 2.5f), 2.5f);
  EXPECT_EQ(GameCommon::OpeningCoin(100, ModelType::None, 0), BigDecimal(100));
  EXPECT_FLOAT_EQ(GameCommon::GetAdDoubleDuration(ModelType::None, 0), float(GameConst::AdDouble_duration()));
}

TEST_F(AttributeTest, WornItemsMultiplyOrAddByTheirMode) {
  Start({{"equip", kEquip}});
  Wear(1);
  Wear(2);
  AttributeData m = GameCommon::GetMergeAttr();
  EXPECT_EQ(BigDecimal(m.GetValue(AT::ProPrice, 1, ModelType::None)), BigDecimal("1.32"));
  EXPECT_EQ(BigDecimal(m.GetValue(AT::AllPriceMag, 1, ModelType::None)), BigDecimal("0.3"));
  // A station no item names stays neutral.
  EXPECT_EQ(m.GetValue(AT::ProPrice, 9, ModelType::None), 1.0f);
}

TEST_F(AttributeTest, PerStationBonusChangesOnlyThatStationsPrice) {
  Start({{"equip", kEquip}});
  const BigDecimal before3 = GameCommon::GetBuildPrice(1, Commodity(3), true, ModelType::None, false, 1.0f);
  const BigDecimal before2 = GameCommon::GetBuildPrice(1, Commodity(2), true, ModelType::None, false, 1.0f);
  Wear(3);
  EXPECT_EQ(GameCommon::GetBuildPrice(1, Commodity(3), true, ModelType::None, false, 1.0f),
            before3 * BigDecimal("1.5"));
  EXPECT_EQ(GameCommon::GetBuildPrice(1, Commodity(2), true, ModelType::None, false, 1.0f), before2);
  // The per-kind speed bonus applies to customers only.
  EXPECT_FLOAT_EQ(GameCommon::GetModelTypeMoveSpeed(ModelType::Customer, 2.0f), 2.5f);
  EXPECT_FLOAT_EQ(GameCommon::GetModelTypeMoveSpeed(ModelType::AllAroundClerk, 2.0f), 2.0f);
}

TEST_F(AttributeTest, SalePriceIsTheExactLeftToRightProduct) {
  // Upgrades bought at level 1: a revenue factor and an all-price sum.
  Start(
      {{"equip", kEquip},
       {"upgrade",
        R"([{"Id":1,"Level":1,"Cost":"1","Effect":"2,1.3"},{"Id":2,"Level":1,"Cost":"1","Effect":"25,1.7"}])"}});
  Wear(1);
  const CommodityConfig& c = Commodity(3);
  const BigDecimal shownBefore = GameCommon::GetBuildPrice(12, c, true, ModelType::None, false, 3.0f);
  GameData::AddGradeData(1);  // counts at once
  GameData::AddGradeData(2);
  const BigDecimal base = c.GetSellPrice(12) * BigDecimal(3.0f);
  const BigDecimal shown = base * BigDecimal(1.1f) * BigDecimal(1.7f);
  EXPECT_EQ(shownBefore, base * BigDecimal(1.1f));
  EXPECT_EQ(GameCommon::GetBuildPrice(12, c, true, ModelType::None, true, 3.0f), shown);
  const BigDecimal sale =
      shown * BigDecimal(0.1f + 1.0f) * BigDecimal(GameConst::Perfect()) * BigDecimal(1.3f);
  EXPECT_EQ(GameCommon::GetBuildPrice(12, c, false, ModelType::None, true, 3.0f), sale);
  EXPECT_EQ(GameCommon::GetBuildPrice(BigDecimal("7"), true),
            BigDecimal("7") * BigDecimal(GameConst::AdDouble()));
}

// Prices are kept by the inputs of their chain; every change of one of them (items worn,
// upgrades bought, level, star income, perfect, shown or sold, station) must give the
// chain's own product, text for text, on the first call and on the repeat.
TEST_F(AttributeTest, KeptPricesEqualTheFullChainAfterEveryChange) {
  Start(
      {{"equip", kEquip},
       {"upgrade",
        R"([{"Id":1,"Level":1,"Cost":"1","Effect":"2,1.3"},{"Id":2,"Level":1,"Cost":"1","Effect":"25,1.7"}])"}});
  const auto chain = [](int lv, const CommodityConfig& c, bool shown, bool perfect, float income) {
    const AttributeData& m = GameCommon::GetMergeAttr();
    BigDecimal p = c.GetSellPrice(lv) * BigDecimal(income);
    p = p * BigDecimal(m.GetValue(AT::ProPrice, c.Id, ModelType::Customer));
    p = p * BigDecimal(m.GetValue(AT::AllProPrice, c.Id, ModelType::Customer));
    if (shown) return p;
    p = p * BigDecimal(m.GetValue(AT::AllPriceMag, c.Id, ModelType::Customer) + 1.0f);
    p = p * BigDecimal(perfect ? GameConst::Perfect() : 1.0f);
    return p * BigDecimal(m.GetValue(AT::AllAdvRevenueMag, c.Id, ModelType::Customer));
  };
  // More chains than the memo has places, so entries also meet in the same place.
  const auto check = [&](const char* step) {
    for (int id : {2, 3})
      for (int lv = 1; lv <= 80; ++lv)
        for (bool shown : {true, false})
          for (bool perfect : {false, true})
            for (float income : {1.0f, 3.0f}) {
              const CommodityConfig& c = Commodity(id);
              const std::string want = chain(lv, c, shown, perfect, income).ToString();
              for (int repeat = 0; repeat < 2; ++repeat)
                ASSERT_EQ(
                    GameCommon::GetBuildPrice(lv, c, shown, ModelType::Customer, perfect, income).ToString(),
                    want)
                    << step << " station " << id << " lv " << lv << " shown " << shown << " perfect "
                    << perfect << " income " << income;
            }
  };
  check("nothing");
  Wear(3);
  check("item 3 worn");
  Wear(1);
  check("item 1 worn");
  GameData::AddGradeData(1);
  check("upgrade 1");
  GameData::AddGradeData(2);
  check("upgrade 2");
  GameData::RemoveEquipment(EquipmentType::HEAD);
  check("item 1 taken off");

  // A chain with a float that is not finite is not kept: its warning comes on every call.
  engine::LogCapture cap;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(GameCommon::GetBuildPrice(1, Commodity(2), true, ModelType::None, false, nan).ToString(),
            GameCommon::GetBuildPrice(1, Commodity(2), true, ModelType::None, false, nan).ToString());
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 2u);
}

// The merged set is kept between calls: a new load of the tables with the same upgrades
// bought and the same items worn must still read the new rows, and a bad list must fail on
// every call, not only the first.
TEST_F(AttributeTest, TheMergedSetFollowsEachLoadOfTheTables) {
  const auto upgrade = [](const char* effect) {
    return std::string(R"([{"Id":1,"Level":1,"Cost":"1","Effect":")") + effect + R"("}])";
  };
  Start({{"equip", kEquip}, {"upgrade", upgrade("12,0.5")}});
  Wear(1);
  GameData::AddGradeData(1);
  EXPECT_EQ(BigDecimal(GameCommon::GetMergeAttr().GetValue(AT::AllPriceMag, 1, ModelType::None)),
            BigDecimal("0.6"));
  ConfigManager::Init([&] {
    std::map<std::string, std::string> t = simtest::ShippedTables();
    t["equip"] = kEquip;
    t["upgrade"] = upgrade("12,0.25");
    return t;
  }());
  EXPECT_EQ(BigDecimal(GameCommon::GetMergeAttr().GetValue(AT::AllPriceMag, 1, ModelType::None)),
            BigDecimal("0.35"));
  ConfigManager::Init([&] {
    std::map<std::string, std::string> t = simtest::ShippedTables();
    t["upgrade"] = upgrade("24,3&3,2");
    return t;
  }());
  for (int i = 0; i < 2; ++i) EXPECT_THROW(GameCommon::GetMergeAttr(), AttributeError) << i;
}

TEST_F(AttributeTest, MakeTimeDividesByBonusesAndIsZeroWhenInstant) {
  Start({{"equip",
          R"([{"Id":1,"Quality":1,"Type":1,"EquipEffect":"23,2,2|17,4,0.5|18,0.5","EntryEffect":""}])"}});
  Wear(1);
  EXPECT_FLOAT_EQ(GameCommon::GetBuildMakeTime(ModelType::ProductionClerk, 2, 8.0f, false),
                  8.0f / 2.0f / 2.0f);
  EXPECT_FLOAT_EQ(GameCommon::GetBuildMakeTime(ModelType::ProductionClerk, 2, 8.0f, true), 0.0f);
  EXPECT_FLOAT_EQ(GameCommon::GetBuildMakeTime(2, 8.0f), 4.0f);
  EXPECT_FLOAT_EQ(GameCommon::GetBuildMakeTime(1, 8.0f), 8.0f);
}

TEST_F(AttributeTest, EffectListReading) {
  Start();
  // A later whole-game entry replaces an earlier one; "&" lists record each key.
  AttributeData a("12,0.1|12,0.4|24,3&4,2");
  EXPECT_FLOAT_EQ(a.GetValue(AT::AllPriceMag, 0, ModelType::None), 0.4f);
  EXPECT_FLOAT_EQ(a.GetValue(AT::ProPrice, 4, ModelType::None), 2.0f);
  // A product-mode value recorded as 0 reads as 1.
  EXPECT_FLOAT_EQ(AttributeData("2,0").GetValue(AT::AllAdvRevenueMag, 0, ModelType::None), 1.0f);
  // Keys on one side only keep that side's value.
  AttributeData b = AttributeData("24,3,3") + AttributeData("24,5,5");
  EXPECT_FLOAT_EQ(b.GetValue(AT::ProPrice, 3, ModelType::None), 3.0f);
  EXPECT_FLOAT_EQ(b.GetValue(AT::ProPrice, 5, ModelType::None), 5.0f);
  EXPECT_THROW(AttributeData("24,3&3,2"), AttributeError);
  EXPECT_THROW(AttributeData("x,1"), std::exception);
  EXPECT_THROW(AttributeData("24,3"), std::exception);
}

struct BadRowCase {
  const char* effect;
  const char* message;
};

TEST_F(AttributeTest, BadEffectRowsFailWithTheirMessage) {
  const BadRowCase cases[] = {
      {R"([{"Id":12,"Type":4,"Count":1}])", "未处理的效果类型 Id:12 Type:4"},
      {R"([{"Id":12,"Type":1,"Count":3}])", "未处理的效果类型 Id:12 Type:1"},
  };
  for (const BadRowCase& c : cases) {
    Start({{"effect", c.effect}});
    AttributeData m;
    try {
      m.GetValue(AT::AllPriceMag, 0, ModelType::None);
      ADD_FAILURE() << c.effect;
    } catch (const AttributeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A row missing altogether is found on the first read.
    EXPECT_THROW(m.GetValue(AT::ProPrice, 0, ModelType::None), AttributeError);
    GameData::Reset();
  }
}

TEST_F(AttributeTest, CombiningValuesOfDifferentRowsFails) {
  Start();
  AttributeData::EffectValue a{.value = 1.0f, .config = ConfigManager::GetConfig<EffectConfig>(2)};
  AttributeData::EffectValue b{.value = 1.0f, .config = ConfigManager::GetConfig<EffectConfig>(4)};
  try {
    (void)(a + b);
    ADD_FAILURE();
  } catch (const AttributeError& e) {
    EXPECT_STREQ(e.what(), "错误的相加对象");
  }
}

}  // namespace
