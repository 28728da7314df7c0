// Loading and instantiating the largest shipped level scene (read, parse, build the
// objects and prefab instances, build the navigation mesh), then unloading it.
#include <benchmark/benchmark.h>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scene/World.h"

namespace {

constexpr const char* kLevel = "Assets/GameAssets/Scene/Level8.scene";

void BM_LoadLargeLevelScene(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Paths::SetAssetsDir(std::string(DINER_SOURCE_DIR) + "/assets");
  engine::AssetSystem::Reset();
  engine::World world;
  engine::FrameLoop loop(world);
  size_t objects = 0;
  for (auto _ : state) {
    const engine::HandleId h = engine::SceneLoads::Load(kLevel);
    while (!engine::SceneLoads::IsDone(h)) loop.Tick(1.0 / 60.0);
    if (engine::SceneLoads::Failed(h)) {
      state.SkipWithError("the level scene did not load");
      return;
    }
    objects = world.ObjectCount();
    state.PauseTiming();
    engine::SceneLoads::Unload(h, nullptr);
    loop.Tick(1.0 / 60.0);
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
}
BENCHMARK(BM_LoadLargeLevelScene)->Unit(benchmark::kMillisecond);

}  // namespace
