// Moving on, headless, on the shipped game: the level change's own work for the largest
// restaurant (restaurant 8, six stations, built out with every upgrade, so the most staff
// and customers go and come back), without its waits (the loading page's time, the opening
// effect, the new-level page): the old scene's unload, the level controller's reload
// (records, scene with its navigation mesh, pool, stations) and its second half (orders,
// counters, customers, staff), frame by frame until each is done; and opening the upgrade
// page of restaurant 3 (sixteen rows), from the pool and built afresh from its prefab.
//
// Counters (milliseconds per change): unload_ms, load_ms, second_half_ms, frames stepped.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/SimGame.h"
#include "game/data/GameData.h"
#include "game/framework/ObjectPool.h"
#include "game/screens/UpgradePage.h"
#include "game/shell/GameAsset.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/LevelManager.h"
#include "game/ui/UIManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Steps frames until `done`; the time they took and how many.
template <class Done>
double StepUntil(engine::App& app, Done done, int64_t& frames) {
  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < 600 && !done(); ++i, ++frames) app.StepFrame();
  return Ms(t0, Clock::now());
}

void BM_LevelChangeWork(benchmark::State& state) {
  benchsim::SimGame game(8, 1.0 / 60.0, false);
  if (!game.StepToPlayable()) {
    state.SkipWithError("restaurant 8 did not start");
    return;
  }
  game.MaxOut();
  game.app->StepSeconds(5.0);
  double unload = 0, load = 0, second = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const auto gone = GameAsset::UnloadCurLevelScene();
    const double u = StepUntil(
        *game.app, [&gone] { return gone->IsComplete(); }, frames);
    const engine::SequenceHandle reload = LevelManager::I()->Load();
    const double l = StepUntil(
        *game.app, [&reload] { return reload.IsDone(); }, frames);
    const Clock::time_point t1 = Clock::now();
    LevelManager::I()->Init2();
    game.app->StepFrame();
    ++frames;
    const Clock::time_point t2 = Clock::now();
    if (!gone->IsComplete() || !reload.IsDone() || !CustomerManager::I()) {
      state.SkipWithError("the level change did not finish");
      break;
    }
    state.SetIterationTime(Ms(t0, t2) / 1000.0);
    unload += u;
    load += l;
    second += Ms(t1, t2);
    // The restaurant fills up again before the next change.
    state.PauseTiming();
    game.app->StepSeconds(3.0);
    state.ResumeTiming();
  }
  using benchmark::Counter;
  state.counters["unload_ms"] = Counter(unload, Counter::kAvgIterations);
  state.counters["load_ms"] = Counter(load, Counter::kAvgIterations);
  state.counters["second_half_ms"] = Counter(second, Counter::kAvgIterations);
  state.counters["frames"] = Counter(double(frames), Counter::kAvgIterations);
}
BENCHMARK(BM_LevelChangeWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// range(0): 0 the page taken from the pool, 1 built from its prefab (the pool emptied).
void BM_OpenUpgradePage(benchmark::State& state) {
  const bool fresh = state.range(0) == 1;
  benchsim::SimGame game(3, 1.0 / 60.0, false);
  if (!game.StepToPlayable()) {
    state.SkipWithError("restaurant 3 did not start");
    return;
  }
  GameData::SetCurGold(BigDecimal(100000));
  const std::string key = std::string("Assets/GameAssets/UI/") + UpgradePage::PageName + ".prefab";
  // The prefab is read once, as the first opening in a run does.
  UIManager::OpenPageAsync<UpgradePage>();
  game.app->StepUntil([] { return !UIManager::activePages.empty(); }, 60);
  UIManager::CloseCurPage();
  size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (fresh) Ostrel::ObjectPool::Clear(key);
    state.ResumeTiming();
    UIManager::OpenPageAsync<UpgradePage>();
    // From the pool it opens within the call; from the prefab on the next frame.
    while (UIManager::activePages.empty()) game.app->StepFrame();
    state.PauseTiming();
    auto* page = dynamic_cast<UpgradePage*>(UIManager::activePages.back().Get());
    rows = page ? page->shown.size() : 0;
    UIManager::CloseCurPage();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OpenUpgradePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
