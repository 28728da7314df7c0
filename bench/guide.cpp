// What the tutorial adds to a headless frame of restaurant 1 at work (station 1 unlocked
// and its slot open, ten seconds in, the main screen and the top bar up), by range(0):
//   0  no hint;
//   1  the level-up hint under its mask (Guide1: the mask's hole and the arrow follow the
//      button every frame);
//   2  the arrow over the first station (Guide01: it follows the camera every frame);
//   3  the investor's spotlight (MyGuideMask) over the restaurant.
// The same frames run in each case; the difference to case 0 is the tutorial's cost.
#include <benchmark/benchmark.h>

#include "bench/SimGame.h"
#include "game/data/GameData.h"
#include "game/guide/GuideManagerMono.h"
#include "game/services/GuideManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"

namespace {

void BM_HeadlessFrameWithHint(benchmark::State& state) {
  benchsim::SimGame game(1, 1.0 / 60.0, false);
  if (!game.StepToPlayable() || !BuildManager::I() || !GuideManagerMono::I()) {
    state.SkipWithError("restaurant 1 or its tutorial did not start");
    return;
  }
  engine::Ref<BuildMono> first = BuildManager::I()->buildMonos[0];
  first->Unlock();
  first->TryOpenAllProduction();
  GuideManagerMono* guides = GuideManagerMono::I();
  GuideManager::CloseCurGuide();
  guides->CloseMask();
  guides->GetArrow()->SetActive(false);
  switch (state.range(0)) {
    case 0:
      // Every guide done: nothing opens again.
      GameData::playerData->guides = {1, 2, 3, 4, 5, 6, 7, 8};
      break;
    case 1:
      GameData::playerData->guides = {};
      GuideManager::OpenGuide<Guide1>();
      break;
    case 2:
      GameData::playerData->guides = {2};
      GuideManager::OpenGuide<Guide01>();
      break;
    case 3:
      GameData::playerData->guides = {1, 2, 3, 4, 5, 6, 7, 8};
      GuideManager::SetGuideMask(
          {0.0f, -200.0f}, {150.0f, 120.0f}, [] {}, true);
      break;
  }
  game.app->StepSeconds(10.0);
  const bool showing = state.range(0) == 0
                           ? GuideManager::CurGuideName().empty() && !GuideManager::IsGuideMaskShown()
                       : state.range(0) == 3 ? GuideManager::IsGuideMaskShown()
                                             : !GuideManager::CurGuideName().empty();
  if (!showing) {
    state.SkipWithError("the hint of this case is not showing");
    return;
  }
  for (auto _ : state) game.app->StepFrame();
}
BENCHMARK(BM_HeadlessFrameWithHint)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
