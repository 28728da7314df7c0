#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/BuildManager.h"
#include "game/sim/GameCommon.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

class StationsTest : public simtest::SceneTest {
 protected:
  // Level 1 with its scene and the station registry built from the save.
  BuildManager* StartLevel1() {
    Start();
    std::vector<int32_t> ids;
    for (const CommodityConfig* c : GameCommon::LevelCommodityConfigs(1)) ids.push_back(c->Id);
    GameData::InitLevelPlayerData(ids);
    LoadLevel("Level1");
    return Restart();
  }
  // Where a station's collider shows under a plain orthographic camera above the
  // restaurant, looking down at a slant.
  engine::Vec3 StationOnScreen(BuildMono& b) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->transform().SetPosition({0, 16, 0});
    camGo->transform().SetEulerAngles({55, 180, 0});
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->orthographicSize = 9.0f;
    return cam->WorldToScreenPoint(b.root->GetComponent<engine::BoxCollider>()->bounds().center);
  }
  // The registry made again from the same scene and save, as at the next start.
  BuildManager* Restart() {
    GameObject* root = Root("BuildManager");
    EXPECT_NE(root, nullptr);
    if (!root) return nullptr;
    auto* m = root->GetComponent<BuildManager>();
    if (!m) m = root->AddComponent<BuildManager>();
    m->Init();
    return m;
  }
  // A tap straight down onto a point.
  static engine::Ray Down(engine::Vec3 at) { return {at + engine::Vec3{0, 50, 0}, {0, -1, 0}}; }
  // The card box loaded for a slot, or null.
  static GameObject* CardBoxOf(const ProductionMono& slot) {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("PreOpenObj"))
      if (auto* box = go->GetComponent<PreOpenObjMono>(); box && box->productionMono.Get() == &slot)
        return go;
    return nullptr;
  }
};

TEST_F(StationsTest, FreshLevelUnlockShowsBodyAndCardBoxAndATapOpensTheSlot) {
  BuildManager* m = StartLevel1();
  ASSERT_NE(m, nullptr);
  const auto commodities = GameCommon::LevelCommodityConfigs(1);
  ASSERT_EQ(m->buildMonos.size(), commodities.size());
  for (size_t i = 0; i < m->buildMonos.size(); ++i) {
    BuildMono* b = m->buildMonos[i].Get();
    EXPECT_EQ(b->commodityConfig, commodities[i]);
    EXPECT_EQ(b->lv, 1);
    EXPECT_FALSE(b->IsUnLock());
    EXPECT_FALSE(b->root->activeSelf());
    EXPECT_EQ(b->starCommodityIncome, 1.0f);
    ASSERT_FALSE(b->productionMonos.empty());
    for (const auto& slot : b->productionMonos) EXPECT_FALSE(slot->IsOpen());
    // Colliders are fitted to the tables, so they have a size.
    auto* box = b->root->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->data.size.x, 0.0f);
  }
  EXPECT_FALSE(m->GetBuildMonoUnlockCount());

  BuildMono* first = m->buildMonos[0].Get();
  first->Unlock();
  EXPECT_TRUE(first->root->activeSelf());
  Frames(3);
  ProductionMono* slot0 = first->productionMonos[0].Get();
  GameObject* card = CardBoxOf(*slot0);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(CardBoxOf(*first->productionMonos[1].Get()), nullptr);
  ASSERT_NE(GameData::GetBuildData(0), nullptr);
  EXPECT_TRUE(GameData::GetBuildData(0)->isUnlock);

  // The card box sits on the slot; a tap there goes through the station first.
  m->OnTap(Down(card->transform().position()));
  EXPECT_TRUE(slot0->IsOpen());
  EXPECT_EQ(GameData::GetBuildData(0)->unlockProductionMonos, std::vector<int32_t>{0});
  EXPECT_FALSE(slot0->gameObject().activeSelf());
  Frames(40);  // the slot shows half a second later
  EXPECT_TRUE(slot0->gameObject().activeSelf());
  EXPECT_EQ(m->GetBuildMonoUnlockCount(first->commodityConfig->Id), slot0);

  // Opening it again only logs.
  engine::LogCapture log;
  slot0->Open();
  EXPECT_TRUE(log.Contains("该设备已经开启过了"));
}

TEST_F(StationsTest, StarWithNewFacilityPaysGoldAndDiamondsAtOnceAndShowsTheNextCardBox) {
  BuildManager* m = StartLevel1();
  BuildMono* b = m->buildMonos[0].Get();
  b->Unlock();
  b->TryOpenAllProduction();
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(1);
  const StarConfig* star = level->starConfigs.at(0);
  ASSERT_EQ(star->NewFacility, 1);
  ASSERT_EQ(star->Item, "1,680|2,5");  // the shipped reward this test is about

  GameData::SetCurGold(BigDecimal("100000000"));
  int coinFlies = 0;
  auto remove = Ostrel::EventSystem::RegistEvent(
      Ostrel::GameEventCode::PlayCoinFly, Ostrel::EventHandler<>::Tagged(this, 1, [&] { ++coinFlies; }));
  const StarConfig* reached = nullptr;
  while (b->lv < star->Level - 1) ASSERT_EQ(b->Up(), nullptr);
  EXPECT_EQ(b->curProductionCount, 1);
  const BigDecimal price = b->GetCurUpPrice();
  const BigDecimal goldBefore = GameData::gold();
  const int diamondsBefore = GameData::diamond();
  const BigDecimal shownBefore = b->GetCurGoodsPrice(true, false, ModelType::None);
  reached = b->Up();
  EXPECT_EQ(reached, star);
  EXPECT_EQ(b->lv, star->Level);
  EXPECT_EQ(GameData::gold(), goldBefore - price + BigDecimal(680));
  EXPECT_EQ(coinFlies, 1);
  EXPECT_EQ(GameData::diamond(), diamondsBefore + 5);
  EXPECT_EQ(b->curStar, 1);
  EXPECT_EQ(b->curStarConfig, star);
  EXPECT_EQ(b->nextStarConfig, level->starConfigs.at(1));
  EXPECT_EQ(b->starCommodityIncome, float(star->CommodityIncome));
  // The income factor enters the price: at the new level the base price grows too.
  EXPECT_EQ(b->GetCurGoodsPrice(true, false, ModelType::None),
            b->commodityConfig->GetSellPrice(b->lv) * BigDecimal(float(star->CommodityIncome)));
  EXPECT_GT(b->GetCurGoodsPrice(true, false, ModelType::None), shownBefore);
  EXPECT_EQ(b->curProductionCount, 2);
  Frames(70);
  EXPECT_EQ(GameData::diamond(), diamondsBefore + 5) << "paid once";
  ProductionMono* slot1 = b->productionMonos[1].Get();
  EXPECT_NE(CardBoxOf(*slot1), nullptr);
  EXPECT_FALSE(slot1->IsOpen());

  // A tap anywhere on the station opens it.
  m->OnTap(Down(b->root->GetComponent<engine::BoxCollider>()->bounds().center));
  EXPECT_TRUE(slot1->IsOpen());
  remove();
  Frames(40);  // the opening effect goes back to the pool

  // Everything came from and went to the save: a restart sees the same station.
  GameData::EndOfFrame();
  m = Restart();
  BuildMono* again = m->buildMonos[0].Get();
  EXPECT_EQ(again->lv, star->Level);
  EXPECT_TRUE(again->IsUnLock());
  EXPECT_EQ(again->curProductionCount, 2);
  EXPECT_TRUE(again->productionMonos[0]->IsOpen());
  EXPECT_TRUE(again->productionMonos[1]->IsOpen());
  EXPECT_FALSE(again->productionMonos[2]->IsOpen());
}

TEST_F(StationsTest, TapOnTheBodySelectsTheStation) {
  BuildManager* m = StartLevel1();
  BuildMono* b = m->buildMonos[1].Get();
  b->Unlock();
  b->TryOpenAllProduction();  // nothing left to open, so the tap selects
  engine::Ref<BuildMono> selected;
  auto remove =
      Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnSelectBuildMono,
                                       Ostrel::EventHandler<engine::Ref<BuildMono>>::Tagged(
                                           this, 1, [&](const engine::Ref<BuildMono>& s) { selected = s; }));
  m->OnTap(Down(b->root->GetComponent<engine::BoxCollider>()->bounds().center));
  EXPECT_EQ(selected.Get(), b);
  remove();
}

TEST_F(StationsTest, PressAtAStationsScreenPointSelectsItThroughTheCameraRay) {
  BuildManager* m = StartLevel1();
  BuildMono* b = m->buildMonos[2].Get();
  b->Unlock();
  b->TryOpenAllProduction();
  const engine::Vec3 screen = StationOnScreen(*b);
  ASSERT_GT(screen.z, 0.0f);

  engine::Ref<BuildMono> selected;
  auto remove =
      Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnSelectBuildMono,
                                       Ostrel::EventHandler<engine::Ref<BuildMono>>::Tagged(
                                           this, 2, [&](const engine::Ref<BuildMono>& s) { selected = s; }));
  // The app polls the pointer at the start of each frame; the test does it by hand.
  engine::Input::QueueDown(0, {screen.x, screen.y});
  engine::Input::BeginFrame();
  Frame();
  EXPECT_EQ(selected.Get(), b);
  // A press on empty floor selects nothing.
  selected = {};
  engine::Input::QueueUp(0, {screen.x, screen.y});
  engine::Input::QueueDown(0, {5, 5});
  engine::Input::BeginFrame();
  Frame();
  EXPECT_EQ(selected.Get(), nullptr);
  remove();
  engine::Input::Reset();
}

TEST_F(StationsTest, APressOnTheUserInterfaceNeverReachesTheStationUnderIt) {
  BuildManager* m = StartLevel1();
  BuildMono* b = m->buildMonos[2].Get();
  b->Unlock();
  b->TryOpenAllProduction();
  const engine::Vec3 screen = StationOnScreen(*b);
  engine::Ref<BuildMono> selected;
  auto remove =
      Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnSelectBuildMono,
                                       Ostrel::EventHandler<engine::Ref<BuildMono>>::Tagged(
                                           this, 3, [&](const engine::Ref<BuildMono>& s) { selected = s; }));
  auto press = [&] {
    engine::Input::QueueDown(0, {screen.x, screen.y});
    engine::Input::BeginFrame();
    Frame();
    engine::Input::QueueUp(0, {screen.x, screen.y});
    engine::Input::BeginFrame();
    Frame();
  };
  // An open panel covers the station: the press is the panel's.
  engine::Input::SetUIHitTest([](engine::Vec2) { return true; });
  press();
  EXPECT_EQ(selected.Get(), nullptr);
  // The same press with the panel gone reaches the station.
  engine::Input::SetUIHitTest(nullptr);
  press();
  EXPECT_EQ(selected.Get(), b);
  remove();
  engine::Input::Reset();
}

TEST_F(StationsTest, SavedFactorChangesReachOnlyTheirStations) {
  BuildManager* m = StartLevel1();
  BuildMono* a = m->buildMonos[0].Get();
  BuildMono* b = m->buildMonos[1].Get();
  GameData::SetSinglePrice(a->commodityConfig->Id, 2.0f);
  GameData::SetMakeTime(a->commodityConfig->Id, 0.5f);
  EXPECT_FLOAT_EQ(a->MagDefaultSellPrice, 2.0f);
  EXPECT_FLOAT_EQ(a->MagmakeTime, 0.5f);
  EXPECT_FLOAT_EQ(b->MagDefaultSellPrice, 1.0f);
  EXPECT_FLOAT_EQ(b->MagmakeTime, 1.0f);
}

TEST_F(StationsTest, MoreSceneStationsThanCommoditiesIsReported) {
  BuildManager* m = StartLevel1();
  GameObject::Create("Extra", Root("BuildManager"));
  engine::LogCapture log;
  m = Restart();
  EXPECT_TRUE(log.Contains("关卡1 建筑配置数量和场景建筑数量不一致"));
  EXPECT_EQ(m->buildMonos.size(), GameCommon::LevelCommodityConfigs(1).size());
}

}  // namespace
