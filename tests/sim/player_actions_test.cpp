// The shared player operations on a running restaurant: unlock, level-up, card boxes, the
// upgrade purchase with its immediate effect, and moving the save to another restaurant.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/StarConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/SimCounters.h"
#include "game/sim/staff/WaiterMono.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

// Drives PlayerActions against a running restaurant, then compares the live objects and the save
// record with what each operation promises. Most tests start a restaurant through StartLevel, set
// the gold to an exact amount around a price, call one operation and check gold, station, staff
// and save together. The helpers below read the managers' singletons, so they mean something only
// after StartLevel has returned. The move test needs only a save, and the list tests at the end
// run without a world at all.
class PlayerActionsBase : public simtest::SceneTest {
 protected:
  void StartLevel(int level) {
    // A fatal assertion leaves only the function it is in, so this stops the frames below from
    // running after a failed start, and each test wraps StartLevel in the same macro to stop
    // itself as well.
    ASSERT_NO_FATAL_FAILURE(StartRestaurant(level));
    // The customer ramp and the staff models settle.
    Frames(90);
  }
  // The index also serves as the key of the saved record: the tests pair Station(0) with
  // GetBuildData(0) and Station(1) with GetBuildData(1).
  BuildMono& Station(size_t i) { return *BuildManager::I()->buildMonos.at(i).Get(); }
  // Counts saved roles of one kind whose card box is still closed. A fresh hire raises the number
  // by one, and opening its box lowers it again because that sets isUnlock.
  static int Roles(ModelType kind) {
    const auto& roles = GameData::roleDatas();
    return static_cast<int>(std::count_if(
        roles.begin(), roles.end(), [&](const RoleData& r) { return r.modelType == kind && !r.isUnlock; }));
  }
  // Counts staff present in the scene, while Roles counts saved entries; a hire has to show up in
  // both.
  static size_t Staff() { return NPCManager::I()->receptionMonos.size(); }
  static size_t Customers() { return CustomerManager::I()->customerMonos.size(); }
  static int Counters() { return CustomerPointManager::I()->GetcustomerPointMonoNum(); }
};

class PlayerActionsTest : public PlayerActionsBase {};

TEST_F(PlayerActionsTest, UnlockTakesThePriceOnlyWhenAffordable) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(1));
  // Counts the refresh events, to show that a refused unlock sends none and a successful one sends
  // exactly one.
  int tips = 0;
  auto remove = Ostrel::EventSystem::RegistEvent(
      Ostrel::GameEventCode::RefreshBuildTip, Ostrel::EventHandler<>::Tagged(this, 0, [&tips] { ++tips; }));
  BuildMono& b = Station(1);
  const BigDecimal price(b.commodityConfig->UnlockPrice);
  // One below the price is the largest whole amount that must still be refused.
  GameData::SetCurGold(price - BigDecimal(1));
  EXPECT_FALSE(PlayerActions::UnlockStation(b));
  EXPECT_FALSE(b.IsUnLock());
  EXPECT_EQ(tips, 0);

  // The 5 on top must be left over, which proves that exactly the price was taken.
  GameData::SetCurGold(price + BigDecimal(5));
  EXPECT_TRUE(PlayerActions::UnlockStation(b));
  EXPECT_TRUE(b.IsUnLock());
  EXPECT_EQ(GameData::gold(), BigDecimal(5));
  EXPECT_EQ(tips, 1);
  EXPECT_TRUE(GameData::IsCompleteGuide(1));
  ASSERT_NE(GameData::GetBuildData(1), nullptr);
  EXPECT_TRUE(GameData::GetBuildData(1)->isUnlock);
  // Unlocked already: nothing more is taken.
  EXPECT_FALSE(PlayerActions::UnlockStation(b));
  EXPECT_EQ(GameData::gold(), BigDecimal(5));
  remove();
}

TEST_F(PlayerActionsTest, LevelUpWantsAnUnlockedAffordableStationAndReportsTheStarReached) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(1));
  BuildMono& b = Station(0);
  // Ample gold, so the refusal that follows can only come from the lock.
  GameData::SetCurGold(BigDecimal(1000000000));
  EXPECT_FALSE(PlayerActions::LevelUpStation(b).done);  // locked
  ASSERT_TRUE(PlayerActions::UnlockStation(b));
  ASSERT_NE(b.nextStarConfig, nullptr);
  // Level and row are both kept before levelling, so the later checks do not depend on what
  // nextStarConfig points to once the star is reached.
  const int starLevel = b.nextStarConfig->Level;
  const StarConfig* expected = b.nextStarConfig;
  // Stops one level short of the star. With a star at level 10, the loop ends at lv 9 and the call
  // after it makes the step to 10. Every step inside the loop must report no star.
  while (b.lv + 1 < starLevel) {
    // The price is read before the call, since afterwards the station would quote the price from
    // its new level.
    const BigDecimal before = GameData::gold(), price = b.GetCurUpPrice();
    const auto r = PlayerActions::LevelUpStation(b);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.star, nullptr);
    EXPECT_EQ(GameData::gold(), before - price);
  }
  const auto reached = PlayerActions::LevelUpStation(b);
  EXPECT_TRUE(reached.done);
  EXPECT_EQ(reached.star, expected);
  EXPECT_EQ(b.lv, starLevel);
  EXPECT_EQ(GameData::GetBuildData(0)->lv, starLevel);

  // One gold short at the new level: the level must stay where it is.
  GameData::SetCurGold(b.GetCurUpPrice() - BigDecimal(1));
  EXPECT_FALSE(PlayerActions::LevelUpStation(b).done);
  EXPECT_EQ(b.lv, starLevel);
}

TEST_F(PlayerActionsTest, CardBoxesOpenOnceAndOnlyWhereOneIsShown) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(1));
  BuildMono& b = Station(0);
  ProductionMono& slot = *b.productionMonos.at(0).Get();
  EXPECT_FALSE(PlayerActions::OpenSlotCardBox(slot));  // locked station: no box yet
  GameData::SetCurGold(BigDecimal(b.commodityConfig->UnlockPrice));
  ASSERT_TRUE(PlayerActions::UnlockStation(b));
  ASSERT_GE(b.productionMonos.size(), 2u);
  EXPECT_FALSE(PlayerActions::OpenSlotCardBox(*b.productionMonos[1].Get()));  // no star for it
  EXPECT_TRUE(PlayerActions::OpenSlotCardBox(slot));
  EXPECT_TRUE(slot.IsOpen());
  // The save lists opened slots by index, so opening slot 0 leaves exactly one entry, 0.
  EXPECT_EQ(GameData::GetBuildData(0)->unlockProductionMonos, std::vector<int32_t>{0});
  EXPECT_FALSE(PlayerActions::OpenSlotCardBox(slot));

  // Adds a clerk whose box is still closed. The newest member is last both in receptionMonos and
  // in the saved roles, which is why back() is used on each.
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  Frames(3);
  WaiterMono& clerk = *NPCManager::I()->receptionMonos.back().Get();
  ASSERT_FALSE(clerk.isOpen);
  EXPECT_TRUE(PlayerActions::OpenStaffCardBox(clerk));
  EXPECT_TRUE(clerk.isOpen);
  EXPECT_TRUE(GameData::roleDatas().back().isUnlock);
  EXPECT_FALSE(PlayerActions::OpenStaffCardBox(clerk));
}

TEST_F(PlayerActionsTest, TheRunCountersFollowWhatTheRestaurantDid) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(1));
  // The counters are static and the start has already run frames, so they are cleared here to
  // cover only what follows.
  SimCounters::Reset();
  BuildMono& b = Station(0);
  // Exactly the unlock price, so the unlock leaves no gold and the final comparison with
  // goldCredited holds.
  GameData::SetCurGold(BigDecimal(b.commodityConfig->UnlockPrice));
  ASSERT_TRUE(PlayerActions::UnlockStation(b));
  Frames(2);
  ASSERT_TRUE(PlayerActions::OpenSlotCardBox(*b.productionMonos.at(0).Get()));
  EXPECT_EQ(SimCounters::unitsDelivered, 0);
  // 3600 frames of 1/60 s make one simulated minute.
  Frames(60 * 60);
  EXPECT_GT(SimCounters::customersServed, 0);
  // Each served customer completes one order, and an order takes at least one unit, so units may
  // exceed orders but not fall below them.
  EXPECT_EQ(SimCounters::ordersCompleted, SimCounters::customersServed);
  EXPECT_GE(SimCounters::unitsDelivered, SimCounters::ordersCompleted);
  // Sales were the only gold: what was credited is what the player has.
  EXPECT_EQ(SimCounters::goldCredited, GameData::gold());
}

// One upgrade row and what buying it must change at once.
struct PurchaseCase {
  const char* name;
  int level;
  int upgradeId;
  int customersAdded;   // saved capacity and customers walking in
  bool addsCounters;    // its furniture brings counters
  ModelType hiredKind;  // None: nobody hired
  int hired;
  bool clerkFaster;  // an all-around clerk walks faster at once
  // Lets the test framework print the case's name in failure messages instead of its raw bytes.
  friend void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in ::testing::Test a
// second time, next to the one from the base.
class UpgradePurchaseTest : public PlayerActionsBase, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(UpgradePurchaseTest, TakesTheCostRecordsItAndMakesTheImmediateEffect) {
  const PurchaseCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartLevel(c.level));
  // The speed case needs an all-around clerk to measure. It is added before the snapshots below,
  // so it does not count as a hire made by the purchase.
  if (c.clerkFaster) {
    NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
    Frames(3);
  }
  const UpgradeConfig* row = ConfigManager::GetUpgradeConfig(c.upgradeId);
  ASSERT_NE(row, nullptr);
  // A row of another restaurant would be refused, so a case with the wrong level stops here with a
  // clear cause.
  ASSERT_EQ(row->Level, c.level);
  const float speedBefore = NPCManager::I()->receptionMonos.back()->movespeed;
  const int capacity = GameData::MaxCustonmerNum();
  const size_t customers = Customers(), staff = Staff();
  const int counters = Counters();
  const int roles = c.hiredKind == ModelType::None ? 0 : Roles(c.hiredKind);
  GameData::SetCurGold(row->Cost + BigDecimal(7));

  ASSERT_TRUE(PlayerActions::BuyUpgrade(*row));
  EXPECT_EQ(GameData::gold(), BigDecimal(7));
  // A new save has bought nothing, so the list must hold this one id, once.
  EXPECT_EQ(GameData::upGradeDatas(), std::vector<int32_t>{c.upgradeId});
  EXPECT_TRUE(GameData::IsCompleteGuide(2));
  Frames(5);  // new models load
  EXPECT_EQ(GameData::MaxCustonmerNum(), capacity + c.customersAdded);
  EXPECT_EQ(Customers(), customers + c.customersAdded);
  if (c.addsCounters) {
    EXPECT_GT(Counters(), counters);
  } else {
    EXPECT_EQ(Counters(), counters);
  }
  EXPECT_EQ(Staff(), staff + c.hired);
  if (c.hiredKind != ModelType::None) {
    EXPECT_EQ(Roles(c.hiredKind), roles + c.hired);
  }
  const float speedAfter = NPCManager::I()->receptionMonos.back()->movespeed;
  if (c.clerkFaster) {
    EXPECT_GT(speedAfter, speedBefore);
  } else if (c.hired == 0) {
    EXPECT_FLOAT_EQ(speedAfter, speedBefore);
  }
  // Bought once only.
  GameData::SetCurGold(row->Cost);
  // The gold covers the cost again, so only the earlier purchase can cause this refusal.
  EXPECT_FALSE(PlayerActions::BuyUpgrade(*row));
  EXPECT_EQ(GameData::gold(), row->Cost);
  const std::vector<const UpgradeConfig*> left = PlayerActions::UnboughtUpgrades();
  EXPECT_TRUE(
      std::none_of(left.begin(), left.end(), [&](const UpgradeConfig* r) { return r->Id == c.upgradeId; }));
}

// The values follow the field order of PurchaseCase. Row 4, for example, expects two more
// customers and more counters but no hire. AttributeOnly expects none of these changes. The names
// become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Effects, UpgradePurchaseTest,
    ::testing::Values(PurchaseCase{"AddCustomer", 1, 1, 1, false, ModelType::None, 0, false},
                      PurchaseCase{"AddfurnitureTwo", 1, 4, 2, true, ModelType::None, 0, false},
                      PurchaseCase{"AddAlmighty", 1, 2, 0, false, ModelType::AllAroundClerk, 1, false},
                      PurchaseCase{"AlmighMove", 1, 8, 0, false, ModelType::None, 0, true},
                      PurchaseCase{"AttributeOnly", 1, 5, 0, false, ModelType::None, 0, false},
                      PurchaseCase{"AddReceNum", 3, 29, 0, false, ModelType::ReceptionClerk, 1, false},
                      PurchaseCase{"AddProducerNum", 3, 28, 0, false, ModelType::ProductionClerk, 1, false}),
    [](const ::testing::TestParamInfo<PurchaseCase>& i) { return std::string(i.param.name); });

TEST_F(PlayerActionsTest, PurchasesRefusedLeaveGoldAndRecordAlone) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(1));
  const UpgradeConfig* own = ConfigManager::GetUpgradeConfig(1);
  const UpgradeConfig* other = ConfigManager::GetUpgradeConfig(27);  // restaurant 3's
  ASSERT_TRUE(own && other);
  // Copies a valid row and keeps its level and cost, so the effect text is the only ground for
  // refusal.
  UpgradeConfig noAmount = *own;
  noAmount.Id = 9001;
  noAmount.Effect = "21";  // a count effect without its count
  struct Refusal {
    const char* why;
    const UpgradeConfig* row;
    BigDecimal gold;
  };
  // Each entry breaks one condition only; the last two bring the full cost.
  const Refusal refusals[] = {
      {"too little gold", own, own->Cost - BigDecimal(1)},
      {"another restaurant's", other, other->Cost},
      {"an effect that cannot be read", &noAmount, noAmount.Cost},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    GameData::SetCurGold(r.gold);
    // A new capture for each case, so a message from one cannot satisfy the check of another.
    engine::LogCapture log;
    EXPECT_FALSE(PlayerActions::BuyUpgrade(*r.row));
    EXPECT_EQ(GameData::gold(), r.gold);
    EXPECT_TRUE(GameData::upGradeDatas().empty());
    EXPECT_EQ(GameData::MaxCustonmerNum(), 1);
    // Only the unreadable effect is logged; the other two refusals must not produce that message.
    EXPECT_EQ(log.Contains("has no value"), r.row == &noAmount);
  }
}

TEST_F(PlayerActionsTest, MovingTheSaveGoesThroughTheLevelCalls) {
  Start();
  PlayerActions::MoveToLevel(3);
  EXPECT_EQ(GameData::level(), 3);
  EXPECT_TRUE(GameData::IsfirstEnter());
  EXPECT_EQ(GameData::gold(), BigDecimal(ConfigManager::TryGetLevelConfig(3)->DefaultCash));
  // Restaurants 1 and 2 each gave their box on the way.
  ASSERT_EQ(GameData::GetBoxDatas().size(), 1u);
  // The moves from 1 to 2 and from 2 to 3 each add one box, and both are stacked in a single
  // record with count 2.
  EXPECT_EQ(GameData::GetBoxDatas()[0].count, 2);
  PlayerActions::MoveToLevel(2);
  EXPECT_EQ(GameData::level(), 2);
  EXPECT_EQ(GameData::gold(), BigDecimal(ConfigManager::TryGetLevelConfig(2)->DefaultCash));

  engine::LogCapture log;
  // One past the last configured restaurant: the move must be refused with a log entry, and the
  // save stays in restaurant 2.
  PlayerActions::MoveToLevel(static_cast<int32_t>(ConfigManager::levelConfigs.size()) + 1);
  EXPECT_EQ(GameData::level(), 2);
  EXPECT_TRUE(log.Contains("没有配置"));
}

// The list of a restaurant's rows is kept between calls: it follows the bought list, a move
// to another restaurant and every new load of the tables.
class UnboughtUpgradesTest : public simtest::SimTest {
 protected:
  // Returns ids in list order rather than row pointers, so results can be compared across a reload
  // of the tables.
  static std::vector<int> Ids() {
    std::vector<int> ids;
    for (const UpgradeConfig* r : PlayerActions::UnboughtUpgrades()) ids.push_back(r->Id);
    return ids;
  }
};

TEST_F(UnboughtUpgradesTest, FollowsPurchasesLevelsAndEachLoadOfTheTables) {
  // Replaces the upgrade table alone; Start fills in the shipped ones for the rest.
  const auto table = [](const char* rows) { return std::map<std::string, std::string>{{"upgrade", rows}}; };
  Start(
      table(R"([{"Id":1,"Level":1,"Cost":"1","Effect":"2,1.3"},{"Id":2,"Level":2,"Cost":"1","Effect":"2,1.3"},
                  {"Id":3,"Level":1,"Cost":"1","Effect":"2,1.3"}])"));
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3}));
  GameData::AddGradeData(3);
  EXPECT_EQ(Ids(), (std::vector<int>{1}));
  PlayerActions::MoveToLevel(2);
  ASSERT_EQ(GameData::level(), 2);
  EXPECT_EQ(Ids(), (std::vector<int>{2}));
  PlayerActions::MoveToLevel(1);  // a move starts the restaurant's purchases anew
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3}));
  // Bought again so that the reload below has a purchase to respect.
  GameData::AddGradeData(3);
  EXPECT_EQ(Ids(), (std::vector<int>{1}));
  // A new load with other rows, the save and its restaurant kept.
  std::map<std::string, std::string> tables = simtest::ShippedTables();
  tables["upgrade"] =
      R"([{"Id":3,"Level":1,"Cost":"1","Effect":"2,1.3"},{"Id":5,"Level":1,"Cost":"1","Effect":"2,1.3"}])";
  // Calls Init directly because Start would also reset the save. Row 3 is still bought, so of the
  // new rows 3 and 5 only 5 is left; a list kept from the old tables would still give 1.
  ConfigManager::Init(tables);
  ASSERT_EQ(GameData::level(), 1);
  EXPECT_EQ(Ids(), (std::vector<int>{5}));
}

}  // namespace
