#pragma once
// The game as the executable starts it, for benchmarks: the shipped start hook on an App
// of the given backend, stepped frame by frame, and on destruction every process-wide
// static the run left behind forgotten, so the next boot costs what a new process pays.
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

// The shipped start hook itself, so what is measured is what the executable runs.
#include "app/GameStart.cpp"  // NOLINT(bugprone-suspicious-include)
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/framework/AssetManager.h"
#include "game/framework/ObjectPool.h"

namespace benchgame {

class GameBoot {
 public:
  // `wrap` runs inside the start hook, after the game's own hook (to wrap its screens).
  GameBoot(const std::filesystem::path& data, engine::Backend backend, std::function<void()> wrap = {})
      : firstEnd_(engine::FrameLoop::AddEndOfFrame([] {})) {
    engine::Log::SetStderr(false);
    engine::AppOptions o;
    o.backend = backend;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.seed = 7;
    o.dataDir = data.string();
    o.assetsDir = (std::filesystem::path(DINER_SOURCE_DIR) / "assets").string();
    app = std::make_unique<engine::App>(o);
    std::ostringstream out;
    ok_ = app->Init() && RegisterGame(*app, out) < 0;
    if (ok_)
      app->SetStartHook([wrap = std::move(wrap)](engine::App& a) {
        StartGame(a);
        if (wrap) wrap();
      });
  }
  ~GameBoot() {
    UIManager::CloseAllPage();
    UIManager::Reset();
    app.reset();
    GameApp::screens = {};
    GameApp::startError.clear();
    GameData::Reset();
    ConfigManager::Clear();
    GameConst::Reset();
    Ostrel::ObjectPool::Clear();
    Ostrel::AssetManager::UnloadAllAsset(true);
    engine::AssetSystem::Reset();
    engine::SceneLoads::Reset();
    engine::ui::UISystem::Reset();
    engine::Input::Reset();
    engine::Prefs::Unload();
    engine::Paths::Reset();
    // The end-of-frame actions this run added (the save's one write per frame).
    const int lastEnd = engine::FrameLoop::AddEndOfFrame([] {});
    for (int id = firstEnd_; id <= lastEnd; ++id) engine::FrameLoop::RemoveEndOfFrame(id);
  }
  GameBoot(const GameBoot&) = delete;
  GameBoot& operator=(const GameBoot&) = delete;

  bool ok() const { return ok_; }
  static bool Entered() { return GameApp::I() && GameApp::I()->IsEntered(); }
  // Steps until the main screen and the top bar are open; false past half a minute.
  bool StepToPlayable() {
    return ok_ && (Entered() || app->StepUntil([] { return Entered(); }, 60 * 30));
  }

  std::unique_ptr<engine::App> app;

 private:
  int firstEnd_;
  bool ok_ = false;
};

}  // namespace benchgame
