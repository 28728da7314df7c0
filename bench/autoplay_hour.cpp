// One hour of game time of a new player in restaurant 1, played by the autoplayer, headless
// as `diner --headless --autoplay --dt 0.05` runs it (the argument is the frames per second
// of game time: 20 is that step, 60 the default one). Start-up is included: the figure is
// the wall time of the whole run.
//
// Counters: units delivered and the stations' levels summed at the end.
#include <benchmark/benchmark.h>

#include "bench/SimGame.h"

namespace {

void BM_AutoplayHourRestaurantOne(benchmark::State& state) {
  int64_t units = 0, levels = 0;
  for (auto _ : state) {
    benchsim::SimGame game(1, 1.0 / static_cast<double>(state.range(0)), true);
    if (!game.StepToPlayable()) {
      state.SkipWithError("restaurant 1 did not start");
      return;
    }
    game.app->StepSeconds(3600.0);
    units = SimCounters::unitsDelivered;
    levels = 0;
    for (const engine::Ref<BuildMono>& ref : BuildManager::I()->GetBuildMonos())
      if (BuildMono* b = ref.Get()) levels += b->lv;
  }
  state.counters["units"] = static_cast<double>(units);
  state.counters["levels"] = static_cast<double>(levels);
}
BENCHMARK(BM_AutoplayHourRestaurantOne)->Arg(20)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
