#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderer.h"
#include "game/config/CommodityConfig.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/OrderData.h"
#include "game/sim/OrderManager.h"
#include "game/sim/ProDuctItem.h"
#include "game/sim/staff/WaiterActions.h"
#include "game/sim/staff/WaiterMono.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

// A staff member whose every walk goes to `target` and whose making is counted.
class Probe : public WaiterMono {
 public:
  void RegisterAIFSMState() override { making = std::make_unique<WaiterMakingMaterials>(this); }
  void AllAroundClerk_RegisterAIFSMState() override {
    stateMachine->AddAutoTransition(making.get(), making.get());
    stateMachine->SetCurState(making.get());
  }
  engine::Vec3 GetTargetPosition(MoveType) override { return target; }
  void StartMake() override { ++starts; }
  void EndMake() override { ++ends; }
  void MakeOverOne() override { ++handovers; }

  engine::Vec3 target{};
  int starts = 0, ends = 0, handovers = 0;
};

class StaffAgentTest : public simtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartRestaurant(1));
    Frames(3);
    ASSERT_EQ(NPCManager::I()->receptionMonos.size(), 1u);
  }
  // A probe standing where the protagonist stands, on the walkable floor.
  Probe* MakeProbe(engine::Vec3 target) {
    Probe* p = GameObject::Create("Probe")->AddComponent<Probe>();
    p->transform().SetPosition(NPCManager::I()->receptionMonos[0]->transform().position());
    p->target = target;
    p->Init(RoleData{.PreID = 1, .index = 9, .isUnlock = true, .modelType = ModelType::AllAroundClerk});
    return p;
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f)); }
};

TEST_F(StaffAgentTest, AnUnreachableWalkNeverEndsAndTheOthersKeepWorking) {
  Probe* stuck = MakeProbe({500, 0, 500});
  // First in the roster, so it is stepped before the protagonist every frame.
  auto& staff = NPCManager::I()->receptionMonos;
  staff.insert(staff.begin(), engine::Ref<WaiterMono>(stuck));
  const engine::Vec3 at = stuck->transform().position();

  BuildMono* station = BuildManager::I()->GetBuildMonos().at(0).Get();
  station->Unlock();
  station->productionMonos.at(0)->Open();
  const BigDecimal before = GameData::gold();
  Seconds(40.0f);
  EXPECT_EQ(stuck->stateMachine->GetcurrentState(), stuck->making.get());
  EXPECT_EQ(stuck->starts, 0);
  EXPECT_EQ(engine::Vec3::Distance(stuck->transform().position(), at), 0.0f);
  EXPECT_GT(GameData::gold(), before);
}

TEST_F(StaffAgentTest, ZeroMakingTimeEndsThePauseInTheTickItStarts) {
  // Already standing on the target: both walks end on their first update.
  Probe* p = MakeProbe({});
  p->target = p->transform().position();
  p->maketime = 0.0f;
  p->stateMachine->SetCurState(nullptr);
  p->stateMachine->SetCurState(p->making.get());

  WaiterMakingMaterialAction pause(p);
  pause.OnEnter();
  EXPECT_TRUE(pause.OnUpdate());
  pause.OnExit();
  EXPECT_EQ(p->starts, 1);
  EXPECT_EQ(p->ends, 1);

  // The whole making state: the walk to the slot, the pause, the walk back and the
  // hand-over all within one machine step.
  p->starts = p->ends = p->handovers = 0;
  p->OnLateUpdate();
  EXPECT_EQ(p->starts, 1);
  EXPECT_EQ(p->ends, 1);
  EXPECT_EQ(p->handovers, 1);
}

TEST_F(StaffAgentTest, TheIdleIndicatorShowsAfterOneSecondWithoutWorkAndWorkHidesIt) {
  WaiterMono* w = NPCManager::I()->receptionMonos[0].Get();
  // The roster would otherwise drive it; the test reports the searches itself.
  NPCManager::I()->receptionMonos.clear();
  w->CloseWaitPre();
  auto idle = [&](float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f); ++i) {
      w->SetWaitTime(false);
      Frame();
    }
  };
  auto shown = [&] { return w->WaitPre && w->WaitPre->activeSelf(); };
  idle(0.9f);
  EXPECT_FALSE(w->IsplayIng);
  EXPECT_FALSE(shown());
  idle(0.2f);
  Frames(3);  // the effect arrives
  EXPECT_TRUE(w->IsplayIng);
  EXPECT_TRUE(shown());

  w->SetWaitTime(true);
  EXPECT_FALSE(shown());
  EXPECT_EQ(w->WaitTime, 0.0f);
  idle(0.9f);
  EXPECT_FALSE(shown());
  idle(0.2f);
  EXPECT_TRUE(shown());
}

}  // namespace

namespace {

class ProductDisplayTest : public StaffAgentTest {};

TEST_F(ProductDisplayTest, APerfectUnitShowsThePerfectModelAndAYellowTagANormalOneAWhiteTag) {
  GameObject* display = GameObject::Create("Display");
  GameObject* product = GameObject::Create("productPOS");
  GameObject* price = GameObject::Create("pricePOS");
  product->transform().SetParent(&display->transform(), false);
  price->transform().SetParent(&display->transform(), false);
  auto* item = display->AddComponent<ProDuctItem>();
  const CommodityConfig* row = LevelManager::I()->commodityConfigs.front();
  auto line = std::make_shared<OrderData>();
  line->OrderID = row->Id;

  struct Case {
    bool perfect;
    const std::string* model;
    engine::Rgba text;
  };
  const Case cases[] = {
      {true, &row->Prefect_Prefab, {236, 238, 111, 255}},
      {false, &row->Commodity_Prefab, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    item->Init(line, c.perfect, BigDecimal(1234));
    Frames(3);
    EXPECT_EQ(item->config, row);
    // The previous unit's models went back to the pool: one of each now.
    ASSERT_EQ(product->transform().childCount(), 1) << c.perfect;
    EXPECT_EQ(product->transform().GetChild(0)->gameObject().name().rfind(*c.model, 0), 0u)
        << product->transform().GetChild(0)->gameObject().name();
    ASSERT_EQ(price->transform().childCount(), 1);
    bool sawText = false;
    for (engine::Renderer* r : price->GetComponentsInChildren<engine::Renderer>(true)) {
      if (r->data.kind != engine::RendererKind::Text) continue;
      sawText = true;
      EXPECT_EQ(r->data.color, c.text) << c.perfect;
      EXPECT_EQ(r->data.text, "1.23K");
    }
    EXPECT_TRUE(sawText);
  }
}

}  // namespace

namespace {

class ProductTagFacingTest : public StaffAgentTest {};

// The holder is left alone while it holds nothing; a tag must still face the camera however
// the carrier turned meanwhile, and keep facing it while the carrier turns.
TEST_F(ProductTagFacingTest, ATagFacesTheCameraWhileHeldAndAfterTheCarrierTurnedEmptyHanded) {
  GameObject* display = GameObject::Create("Display");
  GameObject* price = GameObject::Create("pricePOS");
  price->transform().SetParent(&display->transform(), false);
  auto* item = display->AddComponent<ProDuctItem>();
  auto line = std::make_shared<OrderData>();
  line->OrderID = LevelManager::I()->commodityConfigs.front()->Id;
  const engine::Quat facing = OrderManager::I()->CamFordRotation();
  auto expectFacing = [&](const char* when) {
    const engine::Quat q = price->transform().rotation();
    // q and -q are the same turn.
    const float dot = q.x * facing.x + q.y * facing.y + q.z * facing.z + q.w * facing.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << when;
  };
  auto turn = [&](float degrees) {
    display->transform().SetRotation(engine::Quat::AngleAxis(degrees, engine::Vec3::Up()));
  };

  item->Init(line, false, BigDecimal(5));
  Frames(3);
  ASSERT_EQ(price->transform().childCount(), 1);
  turn(90.0f);
  Frames(1);
  expectFacing("held, after a turn");

  item->ReleaseObj();
  Frames(3);
  ASSERT_EQ(price->transform().childCount(), 0);
  turn(200.0f);
  Frames(2);
  item->Init(line, true, BigDecimal(5));
  expectFacing("at the next unit");
  Frames(3);
  turn(-45.0f);
  Frames(1);
  expectFacing("held again, after a turn");
}

}  // namespace
