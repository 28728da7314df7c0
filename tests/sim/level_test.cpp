#include <gtest/gtest.h>

#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/ObjectPool.h"
#include "game/shell/CameraManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/GameCommon.h"
#include "game/sim/LevelManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/TakeOrderPointManager.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

class LevelTest : public simtest::SceneTest {
 protected:
  LevelManager* MakeController() {
    GameObject* go = GameObject::Create("LevelManager");
    GameObject::DontDestroyOnLoad(go);
    return go->AddComponent<LevelManager>();
  }
  void RunToEnd(engine::SequenceHandle h) {
    for (int i = 0; i < 60 && !h.IsDone(); ++i) Frame();
    ASSERT_TRUE(h.IsDone());
  }
};

TEST_F(LevelTest, FirstStartLoadsTheSceneWarmsThePoolAndStartsTheManagers) {
  Start();
  ASSERT_TRUE(GameData::IsfirstEnter());
  CameraManager* cam = CameraManager::CreateRig();
  ASSERT_NE(cam, nullptr);
  LevelManager* level = MakeController();
  RunToEnd(level->Init());
  // The camera follows this level and takes its size.
  EXPECT_EQ(CameraManager::CurrentLevel(), level->levelConfig);
  EXPECT_FLOAT_EQ(cam->cam->orthographicSize, level->levelConfig->CameraSize);

  ASSERT_NE(level->levelConfig, nullptr);
  EXPECT_EQ(level->levelConfig->Id, 1);
  EXPECT_EQ(level->commodityConfigs, GameCommon::LevelCommodityConfigs(1));
  // The level's part of the save was made on the first entry (per-commodity factors).
  EXPECT_FALSE(GameData::IsfirstEnter());
  EXPECT_FLOAT_EQ(GameData::GetMakeTime(level->commodityConfigs[0]->Id), 1.0f);

  ASSERT_NE(BuildManager::I(), nullptr);
  EXPECT_EQ(BuildManager::I()->buildMonos.size(), level->commodityConfigs.size());
  ASSERT_NE(OrderManager::I(), nullptr);
  ASSERT_NE(CustomerPointManager::I(), nullptr);
  EXPECT_GE(CustomerPointManager::I()->GetcustomerPointMonoNum(), 1);
  EXPECT_EQ(TakeOrderPointManager::I(), nullptr);  // staff type 1 has no order points
  Frames(3);
  ASSERT_NE(DynCanvas::I(), nullptr);
  EXPECT_NE(DynCanvas::I()->Overlay(), nullptr);

  // Every product model of the menu and both price tags have a parked instance.
  for (const CommodityConfig* c : level->commodityConfigs) {
    EXPECT_GE(Ostrel::ObjectPool::ParkedCount("Assets/GameAssets/Prefab/product/" + c->Commodity_Prefab +
                                              ".prefab"),
              1)
        << c->Commodity_Prefab;
    EXPECT_GE(
        Ostrel::ObjectPool::ParkedCount("Assets/GameAssets/Prefab/product/" + c->Prefect_Prefab + ".prefab"),
        1)
        << c->Prefect_Prefab;
  }
  EXPECT_GE(Ostrel::ObjectPool::ParkedCount("Assets/GameAssets/Prefab/product/pricetagAni.prefab"), 1);

  // Orderable commodities: none until a station is unlocked; one list object reused.
  EXPECT_EQ(level->RandomCommodityConfig(), nullptr);
  BuildManager::I()->buildMonos[1]->Unlock();
  const auto* first = level->RandomCommodityConfig();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, std::vector<const CommodityConfig*>{level->commodityConfigs[1]});
  BuildManager::I()->buildMonos[0]->Unlock();
  const auto* second = level->RandomCommodityConfig();
  EXPECT_EQ(second, first);
  EXPECT_EQ(*second,
            (std::vector<const CommodityConfig*>{level->commodityConfigs[0], level->commodityConfigs[1]}));

  // A change of level drops the overlay, so the next start makes a fresh one.
  Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::OnChangeLevel);
  Frame();
  EXPECT_EQ(DynCanvas::I()->Overlay(), nullptr);
}

TEST_F(LevelTest, LaterEntriesKeepTheLevelsSaveAndOrderPointLevelsStartThem) {
  Start();
  GameData::playerData->level = 3;
  GameData::OpenFirstEnter();  // entered before
  const BigDecimal gold("12345");
  GameData::SetCurGold(gold);
  LevelManager* level = MakeController();
  RunToEnd(level->Load());
  EXPECT_EQ(level->levelConfig->Id, 3);
  // Not made afresh: no per-commodity records exist.
  EXPECT_TRUE(GameData::playerData->buildMonoDatas.empty());
  ASSERT_NE(BuildManager::I(), nullptr);
  EXPECT_EQ(OrderManager::I(), nullptr);  // the second half waits for the new-level screen
  level->Init2();
  ASSERT_NE(TakeOrderPointManager::I(), nullptr);
  EXPECT_GE(TakeOrderPointManager::I()->takeOrderPointMonos.size(), 1u);
  ASSERT_NE(OrderManager::I(), nullptr);
  EXPECT_EQ(GameData::gold(), gold);
}

TEST_F(LevelTest, OpeningGoldIncludesTheStartingBonus) {
  Start({{"equip", R"([{"Id":1,"Quality":1,"Type":1,"EquipEffect":"11,25","EntryEffect":""}])"}});
  MakeController();
  ASSERT_TRUE(GameData::openingCoin);
  EXPECT_EQ(GameData::openingCoin(100), BigDecimal(100));
  EquipmentData item = GameData::AddEquipment(1);
  GameData::WearEquipment(EquipmentType::HEAD, item);
  EXPECT_EQ(GameData::openingCoin(100), BigDecimal(125));
}

}  // namespace
