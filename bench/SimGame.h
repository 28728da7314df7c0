#pragma once
// The game as `diner --headless` runs it, in-process, for the simulation benchmarks: one
// game run with the shipped start-up on a headless App with a chosen clock step, stepped
// frame by frame. On destruction the run ends and forgets every process-wide state it
// left, so the next run in the same process (a benchmark repetition) starts as a new
// process would.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameRun.h"
#include "engine/core/Log.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/screens/GameApp.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/NPCManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/SimCounters.h"
#include "game/sim/staff/WaiterMono.h"

namespace benchsim {

// Everything bought: every station unlocked at its top level with every slot open, every
// upgrade of the restaurant (so the most customers and staff) and every staff member
// opened, through the player's own operations. Steps a few frames for the hires to load.
inline void MaxOutRestaurant(engine::App& app) {
  GameData::SetCurGold(BigDecimal("1" + std::string(60, '0')));
  for (const UpgradeConfig* row : PlayerActions::UnboughtUpgrades()) PlayerActions::BuyUpgrade(*row);
  for (const engine::Ref<BuildMono>& ref : BuildManager::I()->GetBuildMonos()) {
    BuildMono* b = ref.Get();
    if (!b) continue;
    PlayerActions::UnlockStation(*b);
    while (PlayerActions::LevelUpStation(*b).done) {
    }
  }
  app.StepFrames(5);
  for (const engine::Ref<BuildMono>& ref : BuildManager::I()->GetBuildMonos())
    if (BuildMono* b = ref.Get()) b->TryOpenAllProduction();
  for (const engine::Ref<WaiterMono>& ref : NPCManager::I()->GetReceptionMonos())
    if (WaiterMono* w = ref.Get()) PlayerActions::OpenStaffCardBox(*w);
}

class SimGame {
 public:
  // A new player (fresh data folder) in restaurant `level`; drawn into a 540 x 960 picture
  // on the offscreen backend when asked.
  SimGame(int level, double dt, bool autoplay, engine::Backend backend = engine::Backend::Headless) {
    engine::Log::SetStderr(false);
    static int runs = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("diner-bench-sim-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    std::filesystem::remove_all(dir_);
    engine::AppOptions o;
    o.backend = backend;
    if (backend != engine::Backend::Headless) {
      o.windowWidth = 540;
      o.windowHeight = 960;
    }
    o.dt = dt;
    o.dtGiven = true;
    o.seed = 1;
    o.dataDir = dir_.string();
    o.assetsDir = (std::filesystem::path(DINER_SOURCE_DIR) / "assets").string();
    GameOptions g;
    g.level = level;
    g.autoplay = autoplay;
    run_ = std::make_unique<GameRun>(o, g, report_);
    ok_ = run_->Init();
    app = &run_->app();
  }
  ~SimGame() {
    run_.reset();
    std::filesystem::remove_all(dir_);
  }
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  // Steps until the restaurant's managers run and the start-up has ended; false when it
  // does not within a minute of frames.
  bool StepToPlayable() {
    const auto entered = [] { return GameApp::I() && GameApp::I()->IsEntered() && NPCManager::I(); };
    return ok_ && (entered() || app->StepUntil(entered, 60 * 60));
  }

  // Everything bought: see MaxOutRestaurant.
  void MaxOut() { MaxOutRestaurant(*app); }

  engine::App* app = nullptr;  // valid while this lives

 private:
  std::ostringstream report_;
  std::unique_ptr<GameRun> run_;
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace benchsim
