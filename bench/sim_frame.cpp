// One frame of a restaurant at its busiest, headless (the argument: restaurant 1, 3 where
// the kitchen staff is apart, and 4, the drive-through): every station unlocked at its top
// level with every slot open, every upgrade bought (the most customers, every staff member
// hired and opened), after a minute of play so the queues are full and the staff at work.
// The whole game frame is measured: the simulation, the screens and the frame loop.
//
// Counters: customers (or cars) and staff in the restaurant; units = units delivered per frame
// (at 60 frames a second, times 3600 for units a minute).
#include <benchmark/benchmark.h>

#include "bench/SimGame.h"
#include "game/sim/CustomerManager.h"

namespace {

void BM_SimFrameMaxedOut(benchmark::State& state) {
  benchsim::SimGame game(static_cast<int>(state.range(0)), 1.0 / 60.0, false);
  if (!game.StepToPlayable()) {
    state.SkipWithError("the restaurant did not start");
    return;
  }
  game.MaxOut();
  game.app->StepSeconds(60.0);
  const int64_t unitsBefore = SimCounters::unitsDelivered;
  int64_t frames = 0;
  for (auto _ : state) {
    game.app->StepFrame();
    ++frames;
  }
  int working = 0;
  for (const engine::Ref<WaiterMono>& ref : NPCManager::I()->GetReceptionMonos())
    if (WaiterMono* w = ref.Get(); w && w->isOpen) ++working;
  const CustomerManager* customers = CustomerManager::I();
  state.counters["customers"] = static_cast<double>(customers->isSpecial ? customers->carMonos.size()
                                                                         : customers->customerMonos.size());
  state.counters["staff"] = working;
  state.counters["units"] =
      frames ? static_cast<double>(SimCounters::unitsDelivered - unitsBefore) / frames : 0.0;
}
BENCHMARK(BM_SimFrameMaxedOut)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
