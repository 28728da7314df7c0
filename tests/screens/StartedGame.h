#pragma once
// A fixture that runs the real start-up (tables, save record, Level1, loading bar, main
// screen) as one game run on a temporary data folder, headless, and answers what the
// screens tests look at. Its helpers end the calling test when what they look for is not
// there (DINER_REQUIRE).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/app/App.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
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
#include "game/screens/TipManager.h"
#include "game/shell/CameraManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"
#include "game/util/CoordinateTools.h"
#include "game/util/CountDown.h"
#include "support/Require.h"

class StartedGame : public ::testing::Test {
 protected:
  // Runs before the start-up: a test may write a save file into `dir` here, or add to
  // `hooks` (only the main screen opens otherwise).
  virtual void BeforeStart() {}
  // Offscreen draws the world and the screens into a 540 x 960 picture.
  virtual engine::Backend Backend() const { return engine::Backend::Headless; }
  // The assets folder the run reads (a test may give a changed copy).
  virtual std::filesystem::path AssetsDir() const {
    return std::filesystem::path(DINER_SOURCE_DIR) / "assets";
  }
  // Last word on the run's options (a window size, a cut-out).
  virtual void Configure(engine::AppOptions&) const {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("diner-screens-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::WallClock::SetUtcMillis(int64_t{1710504000} * 1000);
    engine::WallClock::SetZoneOffset(0);
    hooks = {};
    hooks.setConstPage = [] { UIManager::SetConstPageAsync<MainPage>(); };
    BeforeStart();
    engine::AppOptions o;
    o.backend = Backend();
    if (o.backend != engine::Backend::Headless) {
      o.windowWidth = 540;
      o.windowHeight = 960;
    }
    o.dataDir = dir.string();
    o.assetsDir = AssetsDir().string();
    Configure(o);
    run = std::make_unique<GameRun>(o, GameOptions{}, report);
    run->hooks = hooks;
    ASSERT_TRUE(run->Init()) << run->error();
    app = &run->app();
    ASSERT_TRUE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30));
    page = UIManager::constPages.empty() ? nullptr : dynamic_cast<MainPage*>(UIManager::constPages[0].Get());
    ASSERT_NE(page, nullptr);
    root = &page->gameObject();
    path = PathOf(*root);
    ASSERT_NE(BuildManager::I(), nullptr);
    stations = BuildManager::I()->buildMonos;
    ASSERT_GE(stations.size(), 2u);
  }
  void TearDown() override {
    run.reset();
    app = nullptr;
    std::filesystem::remove_all(dir);
  }

  static std::string PathOf(const engine::GameObject& go) {
    std::string p = go.name();
    for (engine::Transform* t = go.transform().parent(); t; t = t->parent())
      p = t->gameObject().name() + "/" + p;
    return p;
  }
  // Nodes of the main screen by path.
  engine::GameObject* Node(const std::string& p) const {
    engine::Transform* t = root->transform().Find(p);
    return t ? &t->gameObject() : nullptr;
  }
  // The node's text; ends the test when there is no such node or it has no text.
  std::string Text(const std::string& p) const {
    engine::GameObject* go = Node(p);
    auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    DINER_REQUIRE(t, "no text at " << p);
    return t->text;
  }
  // Whether the node shows; ends the test when there is no such node, so that "not
  // shown" is never a node that is missing.
  bool Shown(const std::string& p) const {
    engine::GameObject* go = Node(p);
    DINER_REQUIRE(go, "no node at " << p);
    return go->activeInHierarchy();
  }
  bool Click(const std::string& p) {
    const bool ok = engine::ui::UISystem::ClickPath(path + "/" + p);
    app->StepFrame();
    return ok;
  }
  // A tap near the top-left corner of the node, clear of the panel over its centre.
  void TapCorner(const std::string& p) {
    engine::GameObject* go = Node(p);
    DINER_REQUIRE(go, "no node at " << p);
    const engine::Rect r = engine::ui::UISystem::ScreenRect(*go);
    const engine::Vec2 at{r.x + 5.0f, r.y + 5.0f};
    engine::ui::UISystem::PointerDown(at);
    engine::ui::UISystem::PointerUp(at);
    app->StepFrame();
  }
  // A finger pressed at `world` (projected through the main camera) and released `move`
  // pixels further: the user interface and the world's input both see it, as in a window.
  void TapWorld(engine::Vec3 world, engine::Vec2 move = {}) {
    DINER_REQUIRE(engine::Camera::main(), "no camera to tap through");
    const engine::Vec2 p = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), world);
    const engine::Vec2 to{p.x + move.x, p.y + move.y};
    const float h = engine::ui::UISystem::ScreenSize().y;
    engine::ui::UISystem::PointerDown({p.x, h - p.y});
    engine::Input::QueueDown(0, p);
    app->StepFrame();
    engine::ui::UISystem::PointerUp({to.x, h - to.y});
    engine::Input::QueueMove(to);
    engine::Input::QueueUp(0, to);
    app->StepFrame();
  }
  // The first station's unlock marker in the world, once the tips are refreshed; ends the
  // test when there is none.
  engine::Vec3 FirstUnlockMarker() {
    Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::RefreshBuildTip);
    app->StepFrame();
    DINER_REQUIRE(TipManager::I(), "no tip manager");
    auto* marks =
        TipManager::I()->unlockList.Get() ? TipManager::I()->unlockList->GetComponent<ItemList>() : nullptr;
    DINER_REQUIRE(marks && !marks->itemList.empty() && marks->itemList[0].Get(), "no unlock marker");
    return marks->itemList[0]->GetComponent<engine::BoxCollider>()->bounds().center;
  }
  // The message box's text, when one shows.
  static std::string Notice() {
    engine::GameObject* box = UIManager::lastCommonTip.Get();
    if (!box || !box->activeInHierarchy()) return "";
    engine::Transform* t = box->transform().Find("txtValue");
    auto* text = t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text : "";
  }

  std::filesystem::path dir;
  GameApp::Hooks hooks;  // given to the run's GameApp
  std::ostringstream report;
  std::unique_ptr<GameRun> run;
  engine::App* app = nullptr;  // the run's, until TearDown
  MainPage* page = nullptr;
  engine::GameObject* root = nullptr;
  std::string path;
  std::vector<engine::Ref<BuildMono>> stations;
};
