// What the world overlay costs a drawn frame at phone size (540 x 960, the offscreen
// software renderer): restaurant 4 fully built (every station at its top level, every
// upgrade, every staff member at work) after a minute of play, its cars on the route. By
// range(0): 0 the overlay hidden, 1 shown with the clocks and bubbles of the moment; the same
// game goes on from run to run. The overlay's cost is the difference of the two.
//
// Counters: pieces = clocks, bubbles and car groups on the overlay, on average per frame.
#include <benchmark/benchmark.h>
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
#include "game/screens/OrderDemand.h"
#include "game/screens/ReckonTimePage.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/staff/WaiterMono.h"

namespace {

// One game run for every run of the benchmark in the process: a world renderer that started
// the font library stops it again when it goes, under the user interface's fonts, so the
// game is started once.
struct DrawnGame {
  std::ostringstream report;
  std::unique_ptr<GameRun> run;
  engine::App* app = nullptr;
  std::string error;

  DrawnGame() {
    engine::Log::SetStderr(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("diner-bench-overlay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::AppOptions o;
    o.backend = engine::Backend::Offscreen;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.dt = 1.0 / 60.0;
    o.dtGiven = true;
    o.seed = 1;
    o.dataDir = dir.string();
    o.assetsDir = (std::filesystem::path(DINER_SOURCE_DIR) / "assets").string();
    GameOptions g;
    g.level = 4;
    run = std::make_unique<GameRun>(o, g, report);
    if (!run->Init()) {
      error = "the game did not start: " + run->error();
      return;
    }
    app = &run->app();
    const auto entered = [] { return GameApp::I() && GameApp::I()->IsEntered() && NPCManager::I(); };
    if (!app->StepUntil(entered, 60 * 60)) {
      error = "restaurant 4 did not start";
      return;
    }
    // Everything bought, every slot and staff member open, as the headless frame bench does.
    GameData::SetCurGold(BigDecimal("1" + std::string(60, '0')));
    for (const UpgradeConfig* row : PlayerActions::UnboughtUpgrades()) PlayerActions::BuyUpgrade(*row);
    for (const engine::Ref<BuildMono>& ref : BuildManager::I()->GetBuildMonos()) {
      if (BuildMono* b = ref.Get()) {
        PlayerActions::UnlockStation(*b);
        while (PlayerActions::LevelUpStation(*b).done) {
        }
      }
    }
    app->StepFrames(5);
    for (const engine::Ref<BuildMono>& ref : BuildManager::I()->GetBuildMonos())
      if (BuildMono* b = ref.Get()) b->TryOpenAllProduction();
    for (const engine::Ref<WaiterMono>& ref : NPCManager::I()->GetReceptionMonos())
      if (WaiterMono* w = ref.Get()) PlayerActions::OpenStaffCardBox(*w);
    app->StepSeconds(60.0);
  }
  engine::GameObject* Overlay() const { return DynCanvas::I() ? DynCanvas::I()->Overlay() : nullptr; }
};

void BM_Restaurant4DrawnFrameOverlay(benchmark::State& state) {
  static DrawnGame game;
  if (!game.error.empty() || !game.Overlay()) {
    state.SkipWithError(game.error.empty() ? "no overlay" : game.error.c_str());
    return;
  }
  const bool shown = state.range(0) == 1;
  game.Overlay()->SetActive(shown);
  int64_t pieces = 0, frames = 0;
  for (auto _ : state) {
    game.app->StepFrame();
    state.PauseTiming();
    if (shown)
      for (engine::Transform* t : game.Overlay()->transform().children())
        pieces += t->gameObject().activeSelf();
    ++frames;
    state.ResumeTiming();
  }
  state.counters["pieces"] = frames ? double(pieces) / double(frames) : 0.0;
  game.Overlay()->SetActive(true);
}
BENCHMARK(BM_Restaurant4DrawnFrameOverlay)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
