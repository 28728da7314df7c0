// Hostile saves against the shipped tables: whatever numbers the file holds, the record
// that start-up reads is one the game can play, every moved value logged once.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/LevelConfig.h"
#include "game/config/StarConfig.h"
#include "game/data/GameData.h"
#include "game/data/SaveClamps.h"
#include "game/util/TimeTool.h"
#include "save_fixture.h"
#include "support/GameFolder.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Sends each record through the real start-up path: a save file in a temporary folder,
// GameData::Init, then the record the game would use. The limits come from the shipped tables, so
// expectations are mostly looked up there instead of being written as numbers.
class SaveClampsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder comes first because Start writes into it, and Reset comes last so that the static
    // GameData carries nothing over from an earlier test. Standard error is silenced only while
    // the tables load.
    folder_.emplace("diner-clamps", savetest::kNoonSeconds);
    engine::Log::SetStderr(false);
    ConfigManager::Init(testsupport::ShippedTables());
    engine::Log::SetStderr(true);
    GameData::Reset();
  }

  // A played level-1 record: the first station open at level 5, nothing odd yet.
  static PlayerData Played() {
    PlayerData d;
    // One minute before the pinned noon. Start-up takes these 60 seconds off a running boost,
    // which the boost case below counts on.
    d.lastOfflineTime = savetest::kNoonSeconds - 60;
    d._gold = "1000";
    d.level = 1;
    d.IsfirstEnter = false;
    d.buildDatas = {
        {.index = 0, .isUnlock = true, .lv = 5, .curProductionCount = 1, .unlockProductionMonos = {0}}};
    d.RoleDatas = {{.PreID = 1, .index = 0, .isUnlock = true, .modelType = ModelType::Protagonist}};
    d.sevenDayIndex = 2;
    return d;
  }

  // Writes `d` as the save and starts as the game does.
  void Start(const PlayerData& d) {
    // Going through ToJson means the hostile numbers reach the game as file text, just as a real
    // save would. The isNewPlayer check then proves that the file was accepted: a rejected one
    // would start a fresh record, whose defaults could satisfy some checks by accident.
    savetest::WriteFile(folder_->dir / "PlayerData.data", ToJson(d));
    GameData::Init();
    ASSERT_FALSE(GameData::isNewPlayer);
  }

  // Optional so that the folder is made in SetUp, once its arguments are known, and goes away with
  // the fixture.
  std::optional<testsupport::GameFolder> folder_;
};

// The highest slot count a level-1 station can reach: one, and one more per star that adds one.
int32_t LevelOneSlots() {
  int32_t slots = 1;
  // The comparison adds 1 when true and 0 when false. With three stars of which two have
  // NewFacility 1, the result is 1 + 2 = 3.
  for (const StarConfig* s : ConfigManager::TryGetLevelConfig(1)->starConfigs) slots += s->NewFacility == 1;
  return slots;
}

}  // namespace

TEST_F(SaveClampsTest, AGoodRecordIsReadAsItStands) {
  // Capturing starts before the save is loaded, or warnings from Init would be missed.
  LogCapture log;
  PlayerData d = Played();
  d.upGradeDatas = {1, 3};
  d.MaxCustomerNum = 3;
  Start(d);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(GameData::playerData->buildDatas, d.buildDatas);
  EXPECT_EQ(GameData::upGradeDatas(), d.upGradeDatas);
  // ToTables returns how many values it moved, so 0 means that this record already fits the
  // tables.
  EXPECT_EQ(SaveClamps::ToTables(*GameData::playerData), 0);
}

TEST_F(SaveClampsTest, NumbersBeyondTheTablesAreClampedWithALogLine) {
  const LevelConfig* one = ConfigManager::TryGetLevelConfig(1);
  // The pointer is dereferenced by checks further down, and a top level of 1 would leave the level
  // clamp with nothing useful to show.
  ASSERT_TRUE(one && one->MaxCommodityLevel > 1);
  // Each case spoils a good record with hostile, inspects the loaded one with check, and names a
  // piece of the warning in logged. The lambdas capture nothing, which is what lets them convert
  // to plain function pointers.
  struct Case {
    const char* name;
    void (*hostile)(PlayerData&);
    void (*check)(const PlayerData&);
    const char* logged;
  };
  const Case cases[] = {
      {"a station level of 2^31 - 1", [](PlayerData& d) { d.buildDatas[0].lv = kMaxInt; },
       [](const PlayerData& d) {
         EXPECT_EQ(d.buildDatas[0].lv, ConfigManager::TryGetLevelConfig(1)->MaxCommodityLevel);
       },
       "buildDatas[index 0].lv 2147483647"},
      {"slots past the stars and open slots that do not exist",
       [](PlayerData& d) {
         // The count falls to what the stars allow, while the list of open slots is filtered: -4
         // and 999999 go, 0 and 1 stay in order.
         d.buildDatas[0].curProductionCount = 1000000;
         d.buildDatas[0].unlockProductionMonos = {0, 1, -4, 999999};
       },
       [](const PlayerData& d) {
         EXPECT_EQ(d.buildDatas[0].curProductionCount, LevelOneSlots());
         EXPECT_EQ(d.buildDatas[0].unlockProductionMonos, (std::vector<int32_t>{0, 1}));
       },
       "curProductionCount 1000000"},
      {"stations the level does not have, and one written twice",
       [](PlayerData& d) {
         // With the station from Played this makes three entries, as the warning says. Index 400
         // is dropped as unknown and the second index 0 as a repeat; the first one wins, so level
         // 5 remains and level 9 is lost.
         d.buildDatas.push_back(
             {.index = 400, .isUnlock = true, .lv = 3, .curProductionCount = 1, .unlockProductionMonos = {}});
         d.buildDatas.push_back(
             {.index = 0, .isUnlock = true, .lv = 9, .curProductionCount = 1, .unlockProductionMonos = {}});
       },
       [](const PlayerData& d) {
         ASSERT_EQ(d.buildDatas.size(), 1u);
         EXPECT_EQ(d.buildDatas[0].lv, 5);
       },
       "buildDatas with 3 entries"},
      {"negative gold", [](PlayerData& d) { d._gold = "-5000"; },
       [](const PlayerData& d) { EXPECT_EQ(d._gold, "0"); }, "_gold -5000"},
      {"negative diamonds", [](PlayerData& d) { d.diamond = -70; },
       [](const PlayerData& d) { EXPECT_EQ(d.diamond, 0); }, "diamond -70"},
      {"one upgrade bought fifty times",
       [](PlayerData& d) {
         // Appends the pair 1, 3 fifty times to an empty list, giving 100 entries; only the first
         // of each Id may remain.
         for (int i = 0; i < 50; ++i) d.upGradeDatas.insert(d.upGradeDatas.end(), {1, 3});
       },
       [](const PlayerData& d) {
         EXPECT_EQ(d.upGradeDatas, (std::vector<int32_t>{1, 3}));
       },
       "upGradeDatas"},
      {"an upgrade of another restaurant and one of no restaurant",
       [](PlayerData& d) {
         // The middle Id exists in the tables but belongs to restaurant 8, while the record is at
         // level 1. Being a known upgrade is therefore not enough to be kept.
         d.upGradeDatas = {1, ConfigManager::GetUpgradeConfigs(8).front()->Id, 999999};
       },
       [](const PlayerData& d) { EXPECT_EQ(d.upGradeDatas, (std::vector<int32_t>{1})); }, "upGradeDatas"},
      {"a restaurant past the last", [](PlayerData& d) { d.level = kMaxInt; },
       [](const PlayerData& d) { EXPECT_EQ(d.level, ConfigManager::GetLastLevelConfig()->Id); }, "level"},
      {"a restaurant below the first", [](PlayerData& d) { d.level = -3; },
       [](const PlayerData& d) { EXPECT_EQ(d.level, 1); }, "level -3"},
      {"a billion customers", [](PlayerData& d) { d.MaxCustomerNum = 1000000000; },
       [](const PlayerData& d) {
         // Only a range is checked here, since the exact limit follows from the tables: above the
         // starting single customer, but far below the billion in the file.
         EXPECT_GE(d.MaxCustomerNum, 2);
         EXPECT_LT(d.MaxCustomerNum, 100);
       },
       "MaxCustomerNum 1000000000"},
      {"no customers at all", [](PlayerData& d) { d.MaxCustomerNum = -1; },
       [](const PlayerData& d) { EXPECT_EQ(d.MaxCustomerNum, 1); }, "MaxCustomerNum -1"},
      {"five hundred clerks and a second protagonist",
       [](PlayerData& d) {
         // Together with the protagonist from Played this gives 1 + 500 + 2 = 503 entries, the
         // number in the warning. The last one holds 77, a value outside the named model types.
         for (int i = 0; i < 500; ++i)
           d.RoleDatas.push_back(
               {.PreID = 2, .index = i + 1, .isUnlock = false, .modelType = ModelType::AllAroundClerk});
         d.RoleDatas.push_back(
             {.PreID = 1, .index = 501, .isUnlock = true, .modelType = ModelType::Protagonist});
         d.RoleDatas.push_back(
             {.PreID = 1, .index = 502, .isUnlock = false, .modelType = static_cast<ModelType>(77)});
       },
       [](const PlayerData& d) {
         // Checked before the elements are read. The original protagonist must stay first, and
         // every role after it must be a clerk, which rules out both the second protagonist and
         // the unknown type.
         ASSERT_GE(d.RoleDatas.size(), 2u);
         EXPECT_LT(d.RoleDatas.size(), 20u);
         EXPECT_EQ(d.RoleDatas[0].modelType, ModelType::Protagonist);
         for (size_t i = 1; i < d.RoleDatas.size(); ++i)
           EXPECT_EQ(d.RoleDatas[i].modelType, ModelType::AllAroundClerk) << i;
       },
       "RoleDatas with 503 entries"},
      {"a boost of 10^30 seconds", [](PlayerData& d) { d.boostRemainTime = 1e30f; },
       // The cap, less the minute since the last stamp.
       [](const PlayerData& d) { EXPECT_EQ(d.boostRemainTime, float(GameConst::AdDouble_TimeMax() - 60)); },
       "boostRemainTime"},
      {"price factors of zero and below",
       [](PlayerData& d) {
         // Zero and negative factors become 1, which leaves a product unchanged, instead of the
         // smallest positive number.
         d.MagAllPrice = -2.0f;
         d.buildMonoDatas = {{.ID = 1, .MagmakeTime = 0.0f, .MagDefaultSellPrice = -1.0f}};
       },
       [](const PlayerData& d) {
         EXPECT_EQ(d.MagAllPrice, 1.0f);
         EXPECT_EQ(d.buildMonoDatas[0],
                   (BuildMonoData{.ID = 1, .MagmakeTime = 1.0f, .MagDefaultSellPrice = 1.0f}));
       },
       "MagAllPrice -2"},
      {"sign-in days that do not exist and a negative day count",
       [](PlayerData& d) {
         // -1 and 500 are not sign-in days and the second 3 is a repeat, so {0, 3} remains in file
         // order.
         d.sevenDayData = {0, 3, -1, 500, 3};
         d.sevenDayIndex = -9;
       },
       [](const PlayerData& d) {
         EXPECT_EQ(d.sevenDayData, (std::vector<int32_t>{0, 3}));
         EXPECT_EQ(d.sevenDayIndex, 0);
       },
       "sevenDayIndex -9"},
      {"boxes of no kind, none left, and one kind twice",
       [](PlayerData& d) {
         // Repeated boxes are added together, unlike repeated stations: id 1 ends with 2 + 4 = 6.
         // The unknown id 777 and the negative count of id 2 are dropped.
         d.boxDatas = {
             {.id = 1, .count = 2}, {.id = 777, .count = 5}, {.id = 2, .count = -3}, {.id = 1, .count = 4}};
       },
       [](const PlayerData& d) { EXPECT_EQ(d.boxDatas, (std::vector<BoxData>{{.id = 1, .count = 6}})); },
       "boxDatas"},
      {"a treasure past its top level and one of no kind",
       [](PlayerData& d) {
         // A known treasure is kept and lowered to its top level, while an unknown one is removed
         // entirely.
         d.treasureDatas = {{.id = 1, .lv = kMaxInt}, {.id = 4040, .lv = 1}};
       },
       [](const PlayerData& d) {
         ASSERT_EQ(d.treasureDatas.size(), 1u);
         EXPECT_EQ(d.treasureDatas[0].lv, ConfigManager::GetConfig<TreasureConfig>(1)->GetMaxLevel());
       },
       "treasureDatas[id 1].lv"},
      {"an item above level 1 and a negative purchase count",
       [](PlayerData& d) {
         // Both entries survive with a corrected number: the level falls from 90000 to 1 and the
         // count rises from -8 to 0.
         EquipmentData e("0a0b0c0d-0000-4000-8000-000000000001");
         e.ID = 1;
         e.LV = 90000;
         d.ownedEquipment = {e};
         d.goodsDatas = {{.id = 1, .buyCount = -8, .buyTime = savetest::kNoonSeconds}};
       },
       [](const PlayerData& d) {
         EXPECT_EQ(d.ownedEquipment[0].LV, 1);
         EXPECT_EQ(d.goodsDatas[0].buyCount, 0);
       },
       "ownedEquipment[0a0b0c0d-0000-4000-8000-000000000001].LV 90000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GameData is static, so without this the record of the case before would still be in place.
    GameData::Reset();
    PlayerData d = Played();
    c.hostile(d);
    LogCapture log;
    Start(d);
    c.check(*GameData::playerData);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged)) << c.logged;
    // Clamping must settle in one pass: if a corrected value were itself out of bounds, this
    // second call would return more than 0.
    EXPECT_EQ(SaveClamps::ToTables(*GameData::playerData), 0) << "a second pass moves nothing";
  }
}

TEST_F(SaveClampsTest, NegativeGoldReadsAsZeroAndSalesGoOn) {
  PlayerData d = Played();
  d._gold = "-5000";
  Start(d);
  // Had -5000 been kept, the sum would be -4975, an amount setGold refuses with an exception. From
  // zero the sale simply gives 25.
  EXPECT_NO_THROW(GameData::AddGold(BigDecimal(25)));
  EXPECT_EQ(GameData::gold().ToString(), "25");
}

// Moments millions of years away would overflow the date arithmetic (seconds to
// milliseconds): they are held to the years the clock can reckon.
TEST_F(SaveClampsTest, MomentsFarInTheFutureOrThePastAreHeldToTheCalendar) {
  // 9300000000000000 seconds are 9.3e18 milliseconds, just above the 64-bit limit of about
  // 9.22e18. The two extremes of the type follow, so the clamp itself must not overflow either.
  for (int64_t far : {int64_t{9300000000000000}, int64_t{-9300000000000000},
                      std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(far);
    GameData::Reset();
    PlayerData d = Played();
    d.lastOfflineTime = d.levelStartTime = far;
    d.activeSkillData = {.ConfigId = 0, .OpenTime = far, .CdTime = far};
    d.goodsDatas = {{.id = 1, .buyCount = 1, .buyTime = far, .lastRefreshTime = far}};
    LogCapture log;
    Start(d);
    const PlayerData& r = *GameData::playerData;
    // The two directions end differently: a far future moment becomes the latest one allowed, a
    // far past one becomes 0.
    const int64_t held = far > 0 ? SaveClamps::kLatestMoment : 0;
    for (int64_t v : {r.lastOfflineTime, r.levelStartTime, r.activeSkillData.OpenTime,
                      r.activeSkillData.CdTime, r.goodsDatas[0].buyTime, r.goodsDatas[0].lastRefreshTime})
      EXPECT_EQ(v, held);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "lastOfflineTime " + std::to_string(far)));
    // The clock's own reckoning of such a stamp stays in range too.
    EXPECT_FALSE(TimeTool::IsToday(far));
    EXPECT_EQ(GameData::GetOfflineTime(), 0) << "never stamped, or later than now";
  }
}

// Set back three days, the clock makes the time away negative: it must neither lengthen
// the boost nor start a new sign-in day, nor lengthen a shop cooldown.
TEST_F(SaveClampsTest, AClockSetBackThreeDaysChangesNeitherBoostNorSignInDay) {
  PlayerData d = Played();
  d.lastOfflineTime = savetest::kNoonSeconds;
  d.boostRemainTime = 43.7f;
  d.goodsDatas = {{.id = 1, .buyCount = 1, .buyTime = savetest::kNoonSeconds}};
  // The last stamp is noon, so the time away is now -259200 seconds. Subtracting that from the
  // boost would add three days to the 43.7 seconds left.
  engine::WallClock::AdvanceDays(-3);
  Start(d);
  EXPECT_FLOAT_EQ(GameData::BoostRemainTime(), 43.7f);
  EXPECT_FALSE(GameData::IsFirstLogin());
  EXPECT_EQ(GameData::playerData->sevenDayIndex, 2);
  EXPECT_EQ(GameData::GetOfflineTime(), 0);
  GameData::CheckBoostRemainTime();  // as a focus gain does
  EXPECT_FLOAT_EQ(GameData::BoostRemainTime(), 43.7f);
  const StoreConfig* goods = ConfigManager::GetConfig<StoreConfig>(1);
  ASSERT_NE(goods, nullptr);
  // The purchase counts as made now: its cooldown runs from now, and the window that
  // starts tomorrow has it no more.
  EXPECT_EQ(GameData::GetGoodsRemainderCD(*goods, 600), 600) << "the wait is never longer than its length";
  // The same wait is read again 100 seconds later, 600 - 100 = 500, which shows that the cooldown
  // does run down and is not merely capped at its length.
  engine::WallClock::AdvanceSeconds(100);
  EXPECT_EQ(GameData::GetGoodsRemainderCD(*goods, 600), 500);
  const int64_t now = TimeTool::GetLocalTimeStamp();
  // The purchase counts as made at start-up, 100 seconds ago, so a window opened 200 seconds ago
  // contains it.
  EXPECT_EQ(GameData::GetGoodsBuyCount(*goods, now - 200), 1);
  engine::WallClock::AdvanceDays(1);
  // One day later the window opens 10 seconds before the current time, long after the purchase, so
  // the count is 0.
  EXPECT_EQ(GameData::GetGoodsBuyCount(*goods, now + 86400 - 10), 0);

  // Back on the right date, the next day counts once.
  engine::WallClock::AdvanceDays(3);
  // After -3, +1 and +3 days the clock stands one day and 100 seconds past noon. Saving comes
  // before Reset so that the new start reads this session's record, and the day count goes from 2
  // to 3.
  GameData::SaveToDisk();
  GameData::Reset();
  GameData::Init();
  EXPECT_TRUE(GameData::IsFirstLogin());
  EXPECT_EQ(GameData::playerData->sevenDayIndex, 3);
}
