// What the world overlay costs a drawn frame at phone size (540 x 960, the offscreen
// software renderer): restaurant 4 fully built (every station at its top level, every
// upgrade, every staff member at work) after a minute of play, its cars on the route; the
// same game goes on from run to run.
//
// Counters: hidden_ms and shown_ms = a frame with the overlay hidden and shown, overlay_ms =
// their difference; pieces = clocks, bubbles and car groups on the overlay, on average.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GameRun.h"
#include "bench/SimGame.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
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
    benchsim::MaxOutRestaurant(*app);
    app->StepSeconds(60.0);
  }
  engine::GameObject* Overlay() const { return DynCanvas::I() ? DynCanvas::I()->Overlay() : nullptr; }
  engine::ui::Canvas* Canvas() const { return Overlay()->GetComponent<engine::ui::Canvas>(); }
};

DrawnGame& Game() {
  static DrawnGame game;
  return game;
}

// Each iteration draws two frames of the game going on, one with the overlay's canvas off
// and one with it on; "overlay_ms" is what the drawn frames took more, on average (laying
// the overlay out and drawing it). Pairing the frames keeps the machine's changing load out
// of the difference. The pieces follow their targets in both (BM_OverlayPlacement).
void BM_Restaurant4DrawnFrameOverlay(benchmark::State& state) {
  DrawnGame& game = Game();
  if (!game.error.empty() || !game.Overlay()) {
    state.SkipWithError(game.error.empty() ? "no overlay" : game.error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double hidden = 0, shown = 0;
  int64_t pieces = 0, pairs = 0;
  for (auto _ : state) {
    for (const bool on : {false, true}) {
      state.PauseTiming();
      game.Canvas()->SetEnabled(on);
      state.ResumeTiming();
      const auto t0 = Clock::now();
      game.app->StepFrame();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      (on ? shown : hidden) += ms;
    }
    state.PauseTiming();
    for (engine::Transform* t : game.Overlay()->transform().children())
      pieces += t->gameObject().activeSelf();
    ++pairs;
    state.ResumeTiming();
  }
  game.Canvas()->SetEnabled(true);
  if (!pairs) return;
  state.counters["hidden_ms"] = hidden / double(pairs);
  state.counters["shown_ms"] = shown / double(pairs);
  state.counters["overlay_ms"] = (shown - hidden) / double(pairs);
  state.counters["pieces"] = double(pieces) / double(pairs);
}
BENCHMARK(BM_Restaurant4DrawnFrameOverlay)->Iterations(2000)->Unit(benchmark::kMillisecond);

// What following costs: every piece on the overlay placed over its target once.
void BM_OverlayPlacement(benchmark::State& state) {
  DrawnGame& game = Game();
  if (!game.error.empty() || !game.Overlay()) {
    state.SkipWithError(game.error.empty() ? "no overlay" : game.error.c_str());
    return;
  }
  std::vector<std::pair<engine::GameObject*, engine::ObjectRef>> pieces;
  for (engine::Transform* t : game.Overlay()->transform().children()) {
    engine::GameObject& go = t->gameObject();
    if (!go.activeSelf()) continue;
    if (auto* c = go.GetComponent<ReckonTime>()) pieces.emplace_back(&go, c->targetTran);
    if (auto* b = go.GetComponent<OrderDemand>()) pieces.emplace_back(&go, b->target);
    if (auto* g = go.GetComponent<OrderDemands>()) pieces.emplace_back(&go, g->target);
  }
  for (auto _ : state)
    for (auto& [piece, target] : pieces)
      if (engine::GameObject* t = target.Get())
        PlaceOverWorld(*piece, t->transform().position() + engine::Vec3{0, 3.5f, 0});
  state.counters["pieces"] = double(pieces.size());
}
BENCHMARK(BM_OverlayPlacement)->Unit(benchmark::kMicrosecond);

}  // namespace
