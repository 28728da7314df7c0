// What the collection gives the simulation: worn items change a station's price and making
// time and the staff's walking speed at once, and taking them off restores them; a box's
// rolls follow its table's weights.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Random.h"
#include "game/config/BoxConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/NPCManager.h"
#include "game/sim/staff/WaiterMono.h"
#include "sim_fixture.h"

namespace {

class EquipmentEffectTest : public simtest::SceneTest {
 protected:
  // The shipped item whose main effect is `attribute` with `value`, in slot `type`.
  static const EquipmentConfig& Item(AttributeType attribute, float value) {
    for (const auto& row : ConfigManager::allEquipmentConfig()) {
      const auto& effects = row->GetEquipEffectList();
      if (row->EntryEffect.empty() && effects.size() == 1 && effects[0].first == attribute &&
          effects[0].second == value)
        return *row;
    }
    DINER_REQUIRE(false, "no item with only " << int(attribute) << "," << value);
    return *ConfigManager::allEquipmentConfig().front();
  }
  static EquipmentData Wear(const EquipmentConfig& cfg) {
    const EquipmentData item = GameData::AddEquipment(cfg.Id);
    GameData::WearEquipment(cfg.GetEquipType(), item);
    return item;
  }
};

TEST_F(EquipmentEffectTest, WornItemsChangePriceMakingTimeAndStaffSpeedAtOnceAndRemovingRestoresThem) {
  ASSERT_NO_FATAL_FAILURE(StartRestaurant(1));
  Frames(5);
  ASSERT_NE(BuildManager::I(), nullptr);
  ASSERT_NE(NPCManager::I(), nullptr);
  BuildMono* station = BuildManager::I()->buildMonos[0].Get();
  ASSERT_NE(station, nullptr);
  station->Unlock();
  WaiterMono* lead = NPCManager::I()->receptionMonos[0].Get();
  ASSERT_NE(lead, nullptr);

  const BigDecimal price = station->GetCurGoodsPrice(false, false, ModelType::None);
  const float makeTime = station->GetMakeTime(false, ModelType::Protagonist, false);
  const float speed = lead->movespeed;
  ASSERT_GT(makeTime, 0.0f);
  ASSERT_GT(speed, 0.0f);

  // All prices +5% (the price bonus is read as 1 + value).
  const EquipmentConfig& pricey = Item(AttributeType::AllPriceMag, 0.05f);
  Wear(pricey);
  EXPECT_EQ(station->GetCurGoodsPrice(false, false, ModelType::None), price * BigDecimal(0.05f + 1.0f));
  EXPECT_FLOAT_EQ(lead->movespeed, speed);

  // A second head item replaces the first: its price bonus goes, its speed bonus comes.
  const EquipmentConfig& quick = Item(AttributeType::AllMoveSpeedMag, 0.05f);
  ASSERT_EQ(quick.GetEquipType(), pricey.GetEquipType());
  Wear(quick);
  EXPECT_EQ(station->GetCurGoodsPrice(false, false, ModelType::None), price);
  EXPECT_FLOAT_EQ(lead->movespeed, speed * (1.0f + 0.05f));

  // A body item that shortens the making.
  const EquipmentConfig& handy = Item(AttributeType::AllStaffTimeMag, 0.08f);
  Wear(handy);
  EXPECT_FLOAT_EQ(station->GetMakeTime(false, ModelType::Protagonist, false), makeTime / (1.0f + 0.08f));

  GameData::RemoveEquipment(quick.GetEquipType());
  GameData::RemoveEquipment(handy.GetEquipType());
  EXPECT_FLOAT_EQ(lead->movespeed, speed);
  EXPECT_FLOAT_EQ(station->GetMakeTime(false, ModelType::Protagonist, false), makeTime);
  EXPECT_EQ(station->GetCurGoodsPrice(false, false, ModelType::None), price);
}

class BoxRollTest : public simtest::SimTest {};

TEST_F(BoxRollTest, RollsFollowTheTablesWeightsAndEveryRolledItemIsTheNewOwners) {
  Start();
  engine::Random::InitState(11);
  for (const auto& box : ConfigManager::boxConfigs) {
    SCOPED_TRACE(box->Name);
    std::map<int, int> weight;
    int total = 0;
    for (auto [id, w] : box->_ElementsList) {
      weight[id] += w;
      total += w;
    }
    ASSERT_GT(total, 0);
    constexpr int kRolls = 6000;
    std::map<int, int> seen;
    int draws = 0;
    for (int i = 0; i < kRolls; ++i)
      for (int id : box->GetRandomResult()) {
        ++seen[id];
        ++draws;
      }
    EXPECT_EQ(draws, kRolls * box->Quantity);
    for (const auto& [id, n] : seen) EXPECT_TRUE(weight.count(id)) << "rolled " << id << ", not in the box";
    for (const auto& [id, w] : weight) {
      const double expected = double(draws) * w / total;
      // Within four standard deviations of a binomial count.
      const double sigma = std::sqrt(expected * (1.0 - double(w) / total));
      EXPECT_NEAR(seen[id], expected, 4.0 * sigma + 1.0) << "item " << id << " weight " << w << "/" << total;
    }
  }

  // Opening gives exactly the rolled items, new and unseen, in roll order.
  const BoxConfig* silver = ConfigManager::GetConfig<BoxConfig>(2);
  ASSERT_NE(silver, nullptr);
  const size_t before = GameData::ownedEquipment().size();
  const std::vector<int> ids = GameCommon::OpenBox(*silver);
  ASSERT_EQ(int(ids.size()), silver->Quantity);
  ASSERT_EQ(GameData::ownedEquipment().size(), before + ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const EquipmentData& item = GameData::ownedEquipment()[before + i];
    EXPECT_EQ(item.ID, ids[i]);
    EXPECT_EQ(item.LV, 1);
    EXPECT_FALSE(item.Previewed);
  }
}

}  // namespace
