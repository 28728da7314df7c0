// The main screen's station panels on Level1, brought up by the real start-up: the
// information panel with its level-up button and the unlock panel, clicked by path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"
#include "engine/assets/AssetSystem.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/ObjectPool.h"
#include "game/screens/GameApp.h"
#include "game/screens/Loading.h"
#include "game/screens/MainPage.h"
#include "game/shell/CameraManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/util/CoordinateTools.h"
#include "game/util/CountDown.h"
#include "game/util/TimeTool.h"
#include <fmt/format.h>
#include "engine/render/Camera.h"

namespace fs = std::filesystem;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

class MainPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("diner-mainpage-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::WallClock::SetUtcMillis(int64_t{1710504000} * 1000);
    engine::WallClock::SetZoneOffset(0);
    UIManager::Reset();
    Ostrel::ObjectPool::Clear();
    Ostrel::AssetManager::UnloadAllAsset(true);
    GameApp::screens = {};
    GameApp::screens.setConstPage = [] {
      MainPage::Register();
      UIManager::SetConstPageAsync<MainPage>();
    };
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.dataDir = dir.string();
    o.assetsDir = (fs::path(DINER_SOURCE_DIR) / "assets").string();
    app = std::make_unique<engine::App>(o);
    ASSERT_TRUE(app->Init());
    app->SetStartHook([](engine::App& a) {
      engine::FrameLoop::AddEndOfFrame(&GameData::EndOfFrame);
      engine::RegisterSceneFileComponents();
      CountDown::Register();
      engine::ui::UISystem::Install(a);
      CameraManager::CreateRig();
      Loading::Create();
      engine::GameObject* level = engine::GameObject::Create("LevelManager");
      engine::GameObject::DontDestroyOnLoad(level);
      level->AddComponent<LevelManager>();
      GameApp::Create();
    });
    ASSERT_TRUE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30));
    page = UIManager::constPages.empty() ? nullptr : dynamic_cast<MainPage*>(UIManager::constPages[0].Get());
    ASSERT_NE(page, nullptr);
    root = &page->gameObject();
    for (engine::Transform* t = root->transform().parent(); t; t = t->parent())
      path = t->gameObject().name() + "/" + path;
    path += root->name();
    ASSERT_NE(BuildManager::I(), nullptr);
    stations = BuildManager::I()->buildMonos;
    ASSERT_GE(stations.size(), 2u);
  }
  void TearDown() override {
    UIManager::CloseAllPage();
    UIManager::Reset();
    app.reset();
    GameApp::screens = {};
    GameData::Reset();
    ConfigManager::Clear();
    GameConst::Reset();
    Ostrel::ObjectPool::Clear();
    engine::AssetSystem::Reset();
    engine::WallClock::Reset();
    engine::Paths::Reset();
    fs::remove_all(dir);
  }
  engine::GameObject* Node(const std::string& p) const {
    engine::Transform* t = root->transform().Find(p);
    return t ? &t->gameObject() : nullptr;
  }
  std::string Text(const std::string& p) const {
    engine::GameObject* go = Node(p);
    auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool Shown(const std::string& p) const {
    engine::GameObject* go = Node(p);
    return go && go->activeInHierarchy();
  }
  // A tap near the top-left corner of the node, clear of the panel over its centre.
  void TapCorner(const std::string& p) {
    const engine::Rect r = engine::ui::UISystem::ScreenRect(*Node(p));
    const engine::Vec2 at{r.x + 5.0f, r.y + 5.0f};
    engine::ui::UISystem::PointerDown(at);
    engine::ui::UISystem::PointerUp(at);
    app->StepFrame();
  }
  bool Click(const std::string& p) {
    const bool ok = engine::ui::UISystem::ClickPath(path + "/" + p);
    app->StepFrame();
    return ok;
  }

  fs::path dir;
  std::unique_ptr<engine::App> app;
  MainPage* page = nullptr;
  engine::GameObject* root = nullptr;
  std::string path;
  std::vector<engine::Ref<BuildMono>> stations;
};

TEST_F(MainPageTest, TheInformationPanelShowsTheStationAndItsLevelUpButtonSpendsTheGold) {
  EXPECT_FALSE(Shown("buildInfo"));
  EXPECT_FALSE(Shown("unlockInfo"));
  BuildMono* first = stations[0].Get();
  ASSERT_NE(first, nullptr);
  if (!first->IsUnLock()) first->Unlock();
  const BigDecimal price = first->GetCurUpPrice();
  GameData::SetCurGold(price);
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[0]);
  ASSERT_TRUE(Shown("buildInfo"));
  {
    // Over the station, 40 units up, unless that would leave the screen.
    engine::GameObject* at = first->root.Get() ? first->root.Get() : &first->gameObject();
    const engine::Vec2 p = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), at->transform());
    const float k = engine::ui::UISystem::ScaleOf(*root);
    engine::ui::UISystem::Layout();
    const engine::Rect r = engine::ui::UISystem::ScreenRect(*Node("buildInfo/content"));
    const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
    EXPECT_GE(r.xMin(), -0.5f);
    EXPECT_LE(r.xMax(), screen.x + 0.5f);
    EXPECT_GE(r.yMin(), -0.5f);
    EXPECT_LE(r.yMax(), screen.y + 0.5f);
    const bool inside = r.width < screen.x && p.x - r.width / 2 >= 0 && p.x + r.width / 2 <= screen.x;
    if (inside) {
      EXPECT_NEAR(r.center().x, p.x, 1.0f);
    }
    const float wantY = screen.y - (p.y + 40.0f * k);  // top-left pixels
    const bool insideY = wantY - r.height / 2 >= 0 && wantY + r.height / 2 <= screen.y;
    if (insideY) {
      EXPECT_NEAR(r.center().y, wantY, 1.0f);
    }
    EXPECT_TRUE(inside || insideY) << "one axis at least is not clamped: " << p.x << "," << p.y;
  }
  EXPECT_EQ(Text("buildInfo/content/txtLv"), "Level 1");
  EXPECT_EQ(Text("buildInfo/content/txtName"), first->commodityConfig->Commodity_Name);
  EXPECT_EQ(Text("buildInfo/content/price/txtValue"),
            BasePage::GetGameGoldText(first->GetCurGoodsPrice(true, false, ModelType::None)));
  EXPECT_EQ(Text("buildInfo/content/btnUp/Emptyvector/txtGold"), BasePage::GetGameGoldText(price));
  EXPECT_TRUE(Shown("buildInfo/content/btnUp/bg1"));
  EXPECT_FALSE(Shown("buildInfo/content/btnUp/bg2"));
  EXPECT_FALSE(Shown("buildInfo/content/maxLevel"));
  EXPECT_EQ(Text("buildInfo/content/time/txtValue").back(), 's');

  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  EXPECT_EQ(first->lv, 2);
  EXPECT_EQ(GameData::gold(), BigDecimal(0));
  EXPECT_EQ(Text("buildInfo/content/txtLv"), "Level 2") << "the panel refills after the level-up";
  // Now too poor: the look turns grey with a red price and a click does nothing.
  EXPECT_FALSE(Shown("buildInfo/content/btnUp/bg1"));
  EXPECT_TRUE(Shown("buildInfo/content/btnUp/bg2"));
  auto* gold = Node("buildInfo/content/btnUp/Emptyvector/txtGold")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(gold->color, engine::Color(1, 0, 0, 1));
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  EXPECT_EQ(first->lv, 2);
  // Gold arriving while the panel is up redraws it.
  GameData::AddGold(first->GetCurUpPrice());
  EXPECT_TRUE(Shown("buildInfo/content/btnUp/bg1"));

  int tips = 0;
  auto remove = EventSystem::RegistEvent(GameEventCode::RefreshBuildTip,
                                         Ostrel::EventHandler<>::Tagged(&tips, 1, [&tips] { ++tips; }));
  TapCorner("buildInfo/mask");
  remove();
  EXPECT_FALSE(Shown("buildInfo"));
  EXPECT_EQ(tips, 1);
}

TEST_F(MainPageTest, TheUnlockPanelUnlocksOnlyWithEnoughGoldAndTakesThePrice) {
  BuildMono* locked = nullptr;
  engine::Ref<BuildMono> ref;
  for (const auto& s : stations)
    if (s && !s->IsUnLock() && s->commodityConfig->UnlockPrice > 0) {
      locked = s.Get();
      ref = s;
      break;
    }
  ASSERT_NE(locked, nullptr);
  const BigDecimal price(locked->commodityConfig->UnlockPrice);
  GameData::SetCurGold(BigDecimal(0));
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip, ref);
  ASSERT_TRUE(Shown("unlockInfo"));
  EXPECT_FALSE(Shown("unlockInfo/content/btnUnlock/bg1"));
  EXPECT_TRUE(Shown("unlockInfo/content/btnUnlock/bg2"));
  EXPECT_EQ(Text("unlockInfo/content/btnUnlock/obj/txtGold"), BasePage::GetGameGoldText(price));
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  EXPECT_FALSE(locked->IsUnLock());
  EXPECT_TRUE(Shown("unlockInfo"));

  GameData::SetCurGold(price + BigDecimal(7));
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  EXPECT_TRUE(locked->IsUnLock());
  EXPECT_FALSE(Shown("unlockInfo"));
  EXPECT_EQ(GameData::gold(), BigDecimal(7));
  EXPECT_TRUE(GameData::IsCompleteGuide(1));

  // Tapping beside the panel closes it without unlocking.
  BuildMono* other = nullptr;
  for (const auto& s : stations)
    if (s && !s->IsUnLock()) other = s.Get();
  if (!other) return;
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip, engine::Ref<BuildMono>(other));
  ASSERT_TRUE(Shown("unlockInfo"));
  GameData::SetCurGold(BigDecimal(other->commodityConfig->UnlockPrice));
  TapCorner("unlockInfo/mask");
  EXPECT_FALSE(Shown("unlockInfo"));
  EXPECT_FALSE(other->IsUnLock());
}

}  // namespace

namespace {

TEST_F(MainPageTest, TheBottomBarFollowsTheGuidesAndTheBoostCountsDown) {
  // A new player on level 1: the guides have not opened any of the bottom buttons yet.
  for (const char* b : {"down/btnLevelUp", "down/btnBuild", "down/btnTreasure", "down/btnEquip"})
    EXPECT_FALSE(Shown(b)) << b;
  EXPECT_EQ(Shown("down/btnBoost"), !GameData::LockBoost());
  EXPECT_EQ(Text("down/btnBoost/Layout/lblReward"), fmt::format("Boost x{}", GameConst::AdDouble()));
  EXPECT_EQ(Text("down/btnBoost/txtTime"), fmt::format("+{} min", GameConst::AdDouble_duration() / 60));
  for (int code : {2, 4, 7}) GameData::CompleteGuide(code);
  page->OnFocus();
  EXPECT_TRUE(Shown("down/btnLevelUp"));
  EXPECT_TRUE(Shown("down/btnBuild"));
  EXPECT_TRUE(Shown("down/btnEquip"));
  EXPECT_FALSE(Shown("down/btnTreasure")) << "no treasures on level 1";

  GameData::SetBoostRemainTime(3.0f);
  EventSystem::CallEvent(GameEventCode::OnMainPageAdDoubleReward);
  EXPECT_TRUE(Shown("down/remainTime"));
  app->StepSeconds(1.05);
  EXPECT_NEAR(GameData::BoostRemainTime(), 1.95f, 0.05f);
  EXPECT_EQ(Text("down/remainTime"), TimeTool::SecondsFormat(1));
  auto* fill = Node("down/btnBoost/Progress")->GetComponent<engine::ui::Image>();
  EXPECT_NEAR(fill->fillAmount, GameData::BoostRemainTime() / float(GameConst::AdDouble_TimeMax()), 1e-3);
  app->StepSeconds(2.5);
  EXPECT_EQ(GameData::BoostRemainTime(), 0.0f);
  EXPECT_FALSE(Shown("down/remainTime"));
}

}  // namespace
