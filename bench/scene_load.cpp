// Loading and instantiating a level scene (read, parse, build the objects and prefab
// instances, build the navigation mesh), then unloading it: the largest shipped level and
// a generated one several times larger.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bench/LargeLevel.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scene/World.h"

namespace {

using benchlevel::WriteLargeLevel;

void LoadScene(benchmark::State& state, const std::filesystem::path& assets, const char* kLevel) {
  engine::Log::SetStderr(false);
  engine::Paths::SetAssetsDir(assets);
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

void BM_LoadShippedLevel8(benchmark::State& state) {
  LoadScene(state, std::string(DINER_SOURCE_DIR) + "/assets", "Assets/GameAssets/Scene/Level8.scene");
}
BENCHMARK(BM_LoadShippedLevel8)->Unit(benchmark::kMillisecond);

void BM_LoadGeneratedLargeLevel(benchmark::State& state) {
  LoadScene(state, WriteLargeLevel(), "Assets/GameAssets/Scene/Large.scene");
}
BENCHMARK(BM_LoadGeneratedLargeLevel)->Unit(benchmark::kMillisecond);

}  // namespace
