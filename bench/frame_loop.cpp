// Frame loop cost: 10,000 components with an Update each, plus as many that override
// nothing (which must cost nothing per frame).
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/loop/FrameLoop.h"
#include "engine/loop/Time.h"
#include "engine/scene/World.h"

namespace {

struct Mover : engine::Component {
  float x = 0.0f;
  void Update() override { x += engine::Time::deltaTime(); }
};

struct Idle : engine::Component {};

void BM_FrameLoop(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Time::Reset();
  engine::World world;
  engine::FrameLoop loop(world);
  const int n = int(state.range(0));
  for (int i = 0; i < n / 10; ++i) {
    auto* go = engine::GameObject::Create("Obj");
    for (int k = 0; k < 10; ++k) {
      go->AddComponent<Mover>();
      go->AddComponent<Idle>();
    }
  }
  loop.Tick(1.0 / 60.0);  // starts everything and drops the idle ones from the lists
  loop.Tick(1.0 / 60.0);
  for (auto _ : state) loop.Tick(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_update"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
