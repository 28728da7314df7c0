// Loading the twelve tables and the lookups over them, on the fixture tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "game/config/ConfigManager.h"
#include "game/config/ConfigSource.h"
#include "game/config/GameConst.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

const std::filesystem::path kGood = std::filesystem::path(DINER_SOURCE_DIR) / "tests/config/fixtures/good";

// Maps each table name to its JSON text, so a test can drop or replace one table in memory and
// pass the map to Init without touching the fixture files.
std::map<std::string, std::string> GoodTexts() {
  std::map<std::string, std::string> texts;
  for (const std::string& name : ConfigManager::TableNames())
    texts[name] = *ConfigSource::ReadTableText(kGood, name);
  return texts;
}

// ConfigManager keeps its tables in static state, so each test here loads the good fixture first
// and clears it afterwards. Tests written with plain TEST have no such teardown and must call
// Clear themselves.
class ConfigManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The capture lives only as long as SetUp, so load messages stay apart from those a test body
    // captures later.
    LogCapture log;
    ConfigManager::Init(kGood);
    // Copied into the fixture because the capture is gone when SetUp returns.
    loadLog = log.Entries();
  }
  void TearDown() override { ConfigManager::Clear(); }
  std::vector<engine::LogEntry> loadLog;
};

}  // namespace

TEST_F(ConfigManagerTest, FixtureLoadsWithoutReports) {
  // Any entry fails the test, whatever its level, so even an informational line about a missing
  // column counts. Each one is shown with its text.
  for (const auto& e : loadLog) ADD_FAILURE() << e.text;
  EXPECT_TRUE(ConfigManager::IsLoaded());
  EXPECT_TRUE(ConfigManager::UnreadableTables().empty());
  EXPECT_EQ(ConfigManager::constConfigs.size(), 23u);
  EXPECT_EQ(ConfigManager::effectConfigs.size(), 30u);
  // The fixture has no language rows, and that alone causes no report, since the load log was
  // empty.
  EXPECT_TRUE(ConfigManager::languageConfigs.empty());
  // Cells reach the rows with their types.
  const LevelConfig* level2 = ConfigManager::GetConfig<LevelConfig>(2);
  ASSERT_NE(level2, nullptr);
  EXPECT_EQ(level2->CustomerType, CustomerType::Car);
  EXPECT_EQ(level2->SpecialType, SpecialType::Multiple);
  EXPECT_EQ(level2->Cost, BigDecimal("250000000"));
  EXPECT_FLOAT_EQ(level2->DefaultCustomerSpeed, 2.5f);
  EXPECT_EQ(ConfigManager::GetConfig<UpgradeConfig>(2)->Cost.ToString(), "1500.5");
  EXPECT_EQ(ConfigManager::GetConfig<StoreConfig>(2)->layout, GoodsLayoutType::Layout_1X3);
}

// Rows refer to each other by pointer once loading is done. The level's second star is the same
// object the id lookup returns, so the comparison is by address and not by content.
TEST_F(ConfigManagerTest, OnLoadCompletesRowsAcrossTables) {
  const LevelConfig* level1 = ConfigManager::GetConfig<LevelConfig>(1);
  ASSERT_EQ(level1->starConfigs.size(), 3u);
  EXPECT_EQ(level1->starConfigs[1], ConfigManager::GetConfig<StarConfig>(2));
  // Positions count from zero, so the third star gives 2. A null row gives -1 and not a crash.
  EXPECT_EQ(ConfigManager::IndexOf(level1->starConfigs[2]), 2);
  EXPECT_EQ(ConfigManager::IndexOf(nullptr), -1);

  EXPECT_EQ(ConfigManager::GetConfig<CommodityConfig>(1)->GetSellPrice(6).ToString(), "175");

  // Entry values come from the second part for whole-game kinds, the third for per-station ones.
  const EquipmentConfig* cap = ConfigManager::GetEquipmentConfig(101);
  ASSERT_NE(cap, nullptr);
  using Effects = std::vector<std::pair<AttributeType, float>>;
  // Effects are pairs of kind and value, compared in order. ProPrice is the kind that effect row
  // 24 stands for, as the last check of this test shows.
  EXPECT_EQ(cap->GetEquipEffectList(), (Effects{{AttributeType::ProPrice, 1.1f}}));
  EXPECT_EQ(cap->GetEntryEffectList(),
            (Effects{{AttributeType::CustomerMoveSppedMag, 1.05f}, {AttributeType::ProPrice, 1.2f}}));
  EXPECT_TRUE(ConfigManager::GetEquipmentConfig(201)->GetEntryEffectList().empty());
  EXPECT_EQ(ConfigManager::GetEquipmentConfig(999), nullptr);
  // Compares addresses: the accessor must hand out the table itself and not a copy.
  EXPECT_EQ(&ConfigManager::allEquipmentConfig(), &ConfigManager::equipmentConfigs);
  EXPECT_EQ(ConfigManager::GetConfig<EffectConfig>(24)->GetAttributeType(), AttributeType::ProPrice);
}

// Level lookup clamps to the rows there are. The fixture has levels 1 and 2, so -3 and 0 give
// level 1 and 40 gives level 2. Upgrade lookup does not clamp: an unknown id gives null and an
// unknown level an empty list.
TEST_F(ConfigManagerTest, LevelAndUpgradeLookups) {
  EXPECT_EQ(ConfigManager::TryGetLevelConfig(-3)->Id, 1);
  EXPECT_EQ(ConfigManager::TryGetLevelConfig(0)->Id, 1);
  EXPECT_EQ(ConfigManager::TryGetLevelConfig(1)->Id, 1);
  EXPECT_EQ(ConfigManager::TryGetLevelConfig(2)->Id, 2);
  EXPECT_EQ(ConfigManager::TryGetLevelConfig(40)->Id, 2);
  EXPECT_EQ(ConfigManager::GetLastLevelConfig()->Id, 2);

  std::vector<const UpgradeConfig*> level1 = ConfigManager::GetUpgradeConfigs(1);
  ASSERT_EQ(level1.size(), 2u);
  EXPECT_EQ(level1[0]->Id, 1);
  EXPECT_EQ(level1[1]->Id, 2);
  EXPECT_TRUE(ConfigManager::GetUpgradeConfigs(9).empty());
  // This one looks up by upgrade id, where GetUpgradeConfigs above selects by level: upgrade 3
  // belongs to level 2.
  EXPECT_EQ(ConfigManager::GetUpgradeConfig(3)->Level, 2);
  EXPECT_EQ(ConfigManager::GetUpgradeConfig(4), nullptr);

  EXPECT_EQ(ConfigManager::GetGameConstConfig("Offline_Limit")->value, "28800");
  // Keys are matched with their case, so the lower-case spelling finds nothing.
  EXPECT_EQ(ConfigManager::GetGameConstConfig("offline_limit"), nullptr);
  // Two rows with one key: the first in file order.
  EXPECT_EQ(ConfigManager::GetGameConstConfig("OrderTime")->value, "1.5");
}

TEST_F(ConfigManagerTest, ModelNumbersForCustomers) {
  // The model is drawn at random, and a fixed seed makes the draws the same in every run.
  engine::Random::InitState(5);
  // Level 1 has a single candidate, so repeated draws must all give model 3.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ConfigManager::GetModelPregab(1), 3);
  std::set<int> seen;
  // Collecting 300 draws in a set shows both that each of the three candidates turns up and that
  // no other number does.
  for (int i = 0; i < 300; ++i) seen.insert(ConfigManager::GetModelPregab(2));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 5}));
  LogCapture log;
  // Level 3 has no model row: the call reports an error and falls back to model 1.
  EXPECT_EQ(ConfigManager::GetModelPregab(3), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "未找到关卡3对应的模型配置数据"));
}

TEST_F(ConfigManagerTest, QualityFramesNamesAndMoneyIcons) {
  // Every quality the tables use has its own frame and name, the fifth included.
  const std::string frames[] = {"frame_w", "frame_g", "frame_p", "frame_o", "frame_r"};
  const std::string unknown[] = {"frame_w_u", "frame_g_u", "frame_p_u", "frame_o_u", "frame_r_u"};
  const std::string names[] = {"Common", "Rare", "Eqic", "Legendary", "Ultimate"};
  LogCapture log;
  // Qualities start at 1 and the arrays at 0, hence q - 1.
  for (int q = 1; q <= 5; ++q) {
    EXPECT_EQ(ConfigManager::GetEquipFrameByQuality(q), frames[q - 1]);
    EXPECT_EQ(ConfigManager::GetUnknownEquipFrameByQuality(q), unknown[q - 1]);
    EXPECT_EQ(ConfigManager::GetEquipQualityName(q), names[q - 1]);
  }
  // Needed because "frame_w" and "Common" are also the fallbacks: by its results alone, quality 1
  // could not be told from an unknown quality. No error means no fallback was taken.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Qualities just outside the range, 0 and 6, take the fallback. Three such calls make the three
  // errors counted below, one naming 0 and two naming 6.
  EXPECT_EQ(ConfigManager::GetEquipFrameByQuality(0), "frame_w");
  EXPECT_EQ(ConfigManager::GetUnknownEquipFrameByQuality(6), "frame_w");
  EXPECT_EQ(ConfigManager::GetEquipQualityName(6), "Common");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "错误的品质:0"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "错误的品质:6"));
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);

  EXPECT_EQ(ConfigManager::GetMoneyIconString(MoneyType::Gold), "gold_1");
  EXPECT_EQ(ConfigManager::GetMoneyIconString(MoneyType::Diamond), "gold_2");
  // A value cast from 7 reaches the unhandled case, which gives the gold icon and an error.
  EXPECT_EQ(ConfigManager::GetMoneyIconString(static_cast<MoneyType>(7)), "gold_1");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "未处理的货币"));
}

// Loading the tables also fills GameConst: nothing here calls GameConst::Init, yet the values are
// those of the const table. Each getter returns its row's text converted to its own type.
TEST_F(ConfigManagerTest, ConstantsFromTheConstTable) {
  EXPECT_EQ(GameConst::UpgradesMax(), "All bought");
  EXPECT_FLOAT_EQ(GameConst::OrderTime(), 1.5f);  // the first of two OrderTime rows
  EXPECT_EQ(GameConst::LeaderModel(), 7);
  EXPECT_FLOAT_EQ(GameConst::LevelLoadTime(), 2.5f);
  EXPECT_FLOAT_EQ(GameConst::Offline_RewardRatio(), 0.5f);
  EXPECT_FLOAT_EQ(GameConst::Offline_RewardDouble(), 3.0f);
  EXPECT_FLOAT_EQ(GameConst::AdDouble(), 2.0f);
  EXPECT_EQ(GameConst::AdDouble_duration(), 300);
  EXPECT_EQ(GameConst::AdDouble_TimeMax(), 7200);
  EXPECT_EQ(GameConst::EquipFrame_OrangeUnknown(), "frame_o_u");
  EXPECT_EQ(GameConst::EquipFrame_Purple(), "frame_p");
  EXPECT_FLOAT_EQ(GameConst::Perfect(), 1.5f);
}

TEST(GameConstInit, MissingAndBadRowsKeepDefaults) {
  // The constants are static, so values from an earlier load could otherwise pass for defaults.
  GameConst::Reset();
  std::vector<std::shared_ptr<GameConstConfig>> rows;
  auto add = [&](int id, const char* key, const char* value) {
    auto row = std::make_shared<GameConstConfig>();
    row->Id = id;
    row->Key = key;
    row->value = value;
    rows.push_back(row);
  };
  add(4, "OrderTime", "quick");
  // A number, but not a whole one: LeaderModel is an int, so the row is refused and the default 0
  // stays.
  add(5, "LeaderModel", "2.5");
  add(6, "AdDouble", "1.75");
  LogCapture log;
  GameConst::Init(rows);
  // No row was given for this one, so its default of 1 shows.
  EXPECT_FLOAT_EQ(GameConst::LevelLoadTime(), 1.0f);
  EXPECT_FLOAT_EQ(GameConst::OrderTime(), 0.0f);
  EXPECT_EQ(GameConst::LeaderModel(), 0);
  EXPECT_FLOAT_EQ(GameConst::AdDouble(), 1.75f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "解析Const时出错:4 OrderTime quick\n"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "解析Const时出错:5 LeaderModel 2.5\n"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "没有找到该配置:LevelLoadTime"));
  // The newline closes the key. Without it, the reports for the missing AdDouble_duration and
  // AdDouble_TimeMax would match too.
  EXPECT_FALSE(log.Contains("没有找到该配置:AdDouble\n"));
  // 20 constants: 3 rows given, 17 missing, 2 bad.
  EXPECT_EQ(log.Count(LogLevel::Error), 19u);
  GameConst::Reset();
}

TEST(ConfigLoading, MissingTableIsFatalAndNamesTheFile) {
  std::map<std::string, std::string> texts = GoodTexts();
  texts.erase("box");
  try {
    ConfigManager::Init(texts);
    // Reached only if Init returns, which would mean the missing table went unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const ConfigLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Assets/GameAssets/Config/box"), std::string::npos) << e.what();
  }
  // A load that threw must not count as loaded, or lookups would work on a partial set of tables.
  EXPECT_FALSE(ConfigManager::IsLoaded());

  // This test does not create the folder, so no table is found there. The message then gives the
  // full file path, where the load from texts above gave an asset path.
  std::filesystem::path dir = std::filesystem::path(DINER_BINARY_DIR) / "config_test_no_tables";
  try {
    ConfigManager::Init(dir);
    ADD_FAILURE() << "no error";
  } catch (const ConfigLoadError& e) {
    EXPECT_NE(std::string(e.what()).find((dir / "GameAssets/Config/config.json").string()), std::string::npos)
        << e.what();
  }
}

TEST(ConfigLoading, BadRowsAreReportedAndLoadingGoesOn) {
  std::map<std::string, std::string> texts = GoodTexts();
  // A commodity without "|" in its bands fails its OnLoad; a level names a star that
  // does not exist; a duplicate equipment id shadows the first row in the map only.
  texts["commodity"] =
      R"([{"Id":5,"Level":1,"Facility_Num":1,"Commodity_Name":"","Commodity_Icon":"","Commodity_Prefab":"",)"
      R"("Prefect_Prefab":"","CommodityNeeds_Num":"1|1","Facility_Prefab":"","MakeTime":1,"UnlockPrice":0,)"
      R"("DefaultUpgradePrice":1,"UpgradePrice":"2","DefaultSellPrice":1,"SellPrice":"2|1.5"}])";
  // Star 1 exists in the fixture and star 8 does not, so the level ends up with one star and one
  // error.
  texts["level"] = R"([{"Id":1,"StarReward":"1,8"}])";
  // Both rows have id 7. The first has a valid effect, the second a value that is no number and an
  // entry effect without a row, so the size of the effect list tells which row a lookup returned.
  texts["equip"] = R"([{"Id":7,"EquipEffect":"24,1.5","EntryEffect":""},)"
                   R"({"Id":7,"EquipEffect":"24,oops","EntryEffect":"77,1"}])";
  // An object where an array belongs makes the table unreadable. It is recorded by name and
  // loading goes on, whereas an absent table throws.
  texts["signin"] = "{}";
  LogCapture log;
  ConfigManager::Init(texts);
  EXPECT_TRUE(ConfigManager::IsLoaded());
  EXPECT_EQ(ConfigManager::UnreadableTables(), (std::vector<std::string>{"signin"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CommodityConfig 5 配置错误\n"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "StarConfig中不存在Id为8的数据"));
  EXPECT_EQ(ConfigManager::GetConfig<LevelConfig>(1)->starConfigs.size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "EquipmentConfig中存在相同id的数据:7"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "24,oops\n"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "EquipmentConfig 7 配置错误\n"));  // effect 77 has no row
  // The list lookup gives the first row, the id map the last; both are completed.
  EXPECT_EQ(ConfigManager::GetEquipmentConfig(7)->GetEquipEffectList().size(), 1u);
  EXPECT_TRUE(ConfigManager::GetConfig<EquipmentConfig>(7)->GetEquipEffectList().empty());
  // Later tables were still read.
  EXPECT_EQ(ConfigManager::effectConfigs.size(), 30u);
  ConfigManager::Clear();
}

TEST(ConfigLoading, DefaultFolderIsTheRunsAssetsFolder) {
  engine::Paths::SetAssetsDir(kGood);
  ConfigManager::Init();
  // Put back at once so that later tests do not inherit the folder. The rows are already in memory
  // and no longer need it.
  engine::Paths::Reset();
  EXPECT_EQ(ConfigManager::GetConfig<LevelConfig>(2)->LevelMap, "Level_2");
  ConfigManager::Clear();
}

TEST(ConfigLoading, LookupsBeforeLoadingFindNothing) {
  ConfigManager::Clear();
  LogCapture log;
  EXPECT_EQ(ConfigManager::GetConfig<LevelConfig>(1), nullptr);
  EXPECT_TRUE(ConfigManager::GetConfigs<LevelConfig>().empty());
  // Clamping needs at least one row to clamp to, so with no levels loaded the result is null.
  EXPECT_EQ(ConfigManager::TryGetLevelConfig(1), nullptr);
  EXPECT_EQ(ConfigManager::GetConfig<LanguageConfig>(1), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LanguageConfig中不存在Id为1的数据"));
}
