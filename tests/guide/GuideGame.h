#pragma once
// The real game as it ships (the tutorial installed, the main screen and the top bar, the
// investor and skill pages) started on a temporary data folder under a pinned wall clock,
// headless unless a test asks for the offscreen picture, and what the tutorial tests use:
// taps at window points through the same path as a finger, the hint showing, restarts on
// the same save. Helpers end the calling test when what they need is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/GameRun.h"
#include "app/GameStart.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameData.h"
#include "game/guide/BaseGuide.h"
#include "game/guide/GuideManagerMono.h"
#include "game/guide/HoleMask.h"
#include "game/guide/MyGuideMask.h"
#include "game/screens/GameApp.h"
#include "game/screens/MainPage.h"
#include "game/services/GuideManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/ui/UIManager.h"
#include "game/util/CoordinateTools.h"
#include "support/Require.h"

class GuideGame : public ::testing::Test {
 protected:
  static constexpr int64_t kStartUtc = 1710504000;  // 2024-03-15 12:00 UTC

  // Before each start: a test may change `options`, `game` or `hooks` here.
  virtual void Configure() {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("diner-guide-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    utc = kStartUtc;
    Start();
  }
  void TearDown() override {
    run.reset();
    app = nullptr;
    std::filesystem::remove_all(dir);
  }

  // A game run on `dir`, stepped until its start-up has finished.
  void Start() {
    engine::WallClock::SetUtcMillis(utc * 1000);
    engine::WallClock::SetZoneOffset(0);
    options = {};
    options.backend = engine::Backend::Headless;
    options.dataDir = dir.string();
    options.assetsDir = (std::filesystem::path(DINER_SOURCE_DIR) / "assets").string();
    game = {};
    hooks = {};
    Configure();
    if (options.backend != engine::Backend::Headless) options.windowWidth = 540, options.windowHeight = 960;
    GameApp::Hooks shipped = ShippedHooks(game);
    if (!hooks.setConstPage) hooks.setConstPage = shipped.setConstPage;
    if (!hooks.setTopPage) hooks.setTopPage = shipped.setTopPage;
    if (!hooks.startGuide) hooks.startGuide = shipped.startGuide;
    if (!hooks.onSaveLoaded) hooks.onSaveLoaded = shipped.onSaveLoaded;
    run = std::make_unique<GameRun>(options, game, report);
    run->hooks = hooks;
    DINER_REQUIRE(run->Init(), run->error());
    app = &run->app();
    DINER_REQUIRE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 60),
                  "the start-up did not finish");
    DINER_REQUIRE(BuildManager::I(), "no stations");
  }
  // The game closed and started again on the same save, the wall clock where it was.
  void Restart() {
    utc = engine::WallClock::UtcMillis() / 1000;
    run.reset();
    app = nullptr;
    Start();
  }
  // Moves the wall clock (what the skill's times and the offline time read).
  void AdvanceClock(double seconds) { engine::WallClock::AdvanceSeconds(seconds); }

  static GuideManagerMono* Guides() { return GuideManagerMono::I(); }
  static std::string Showing() { return std::string(GuideManager::CurGuideName()); }
  static MainPage* Main() {
    for (const auto& p : UIManager::constPages)
      if (auto* m = dynamic_cast<MainPage*>(p.Get())) return m;
    return nullptr;
  }
  static engine::GameObject* MainNode(const std::string& path) {
    MainPage* m = Main();
    engine::Transform* t = m ? m->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
  static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
  // The rectangle of a node in window pixels (y down), laid out now.
  static engine::Rect RectOf(const engine::GameObject& go) {
    engine::ui::UISystem::Layout();
    return engine::ui::UISystem::ScreenRect(go);
  }

  // A finger down and up at a window point (pixels, y down), seen by the screens and by the
  // restaurant's input alike, over two frames as a real tap is.
  void TapAt(engine::Vec2 p) {
    const float h = engine::ui::UISystem::ScreenSize().y;
    const engine::Vec2 world{p.x, h - p.y};
    engine::ui::UISystem::PointerDown(p);
    engine::Input::QueueMove(world);
    engine::Input::QueueDown(0, world);
    app->StepFrame();
    engine::ui::UISystem::PointerUp(p);
    engine::Input::QueueUp(0, world);
    app->StepFrame();
  }
  void TapNode(const engine::GameObject* go) {
    DINER_REQUIRE(Shown(go), "no shown node to tap");
    TapAt(RectOf(*go).center());
  }
  // A tap on a point of the restaurant.
  void TapWorld(engine::Vec3 at) {
    DINER_REQUIRE(engine::Camera::main(), "no camera to tap through");
    const engine::Vec2 s = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), at);
    TapAt({s.x, engine::ui::UISystem::ScreenSize().y - s.y});
  }

  // The shown mask of the tutorial (upMask, equip_mask or the spotlight's) and its one
  // button; none while no mask shows.
  struct ShownMask {
    HoleMask* mask = nullptr;
    engine::GameObject* button = nullptr;
  };
  static ShownMask MaskShowing() {
    GuideManagerMono* g = Guides();
    if (!g) return {};
    for (engine::GameObject* m : {g->upMask.Get(), g->equip_mask.Get()})
      if (Shown(m)) {
        engine::Transform* b = m->transform().Find("btn");
        return {m->GetComponent<HoleMask>(), b ? &b->gameObject() : nullptr};
      }
    if (MyGuideMask* s = g->Spotlight(); s && s->IsShown()) return {s->_Mask.Get(), s->ClickBtn.Get()};
    return {};
  }
  // The hole of a mask in window pixels (y down).
  static engine::Rect HoleOnScreen(const HoleMask& mask) {
    const engine::Rect r = mask.HoleRect();
    const float k = engine::ui::UISystem::ScaleOf(mask.gameObject());
    const float h = engine::ui::UISystem::ScreenSize().y;
    return {r.x * k, h - (r.y + r.height) * k, r.width * k, r.height * k};
  }

  std::filesystem::path dir;
  int64_t utc = kStartUtc;
  engine::AppOptions options;
  GameOptions game;
  GameApp::Hooks hooks;
  std::ostringstream report;
  std::unique_ptr<GameRun> run;
  engine::App* app = nullptr;
};
