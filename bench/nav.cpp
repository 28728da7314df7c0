// 1,000 path queries across a level's navigation mesh: the largest shipped level and a
// generated one several times larger.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "bench/LargeLevel.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/World.h"
#include "engine/scenefile/SceneBuilder.h"

namespace {

using benchlevel::WriteLargeLevel;

// The constructor loads one scene and prepares its path queries, so none of that work falls inside
// the timed loop. The frame loop is built from world, so world must stay declared above it.
struct Level {
  engine::World world;
  engine::FrameLoop loop{world};
  std::shared_ptr<engine::nav::NavMesh> nav;
  std::vector<std::pair<engine::Vec3, engine::Vec3>> queries;

  Level(const std::filesystem::path& assets, const char* kLevel) {
    engine::Log::SetStderr(false);
    engine::AssetSystem::Reset();
    engine::Paths::SetAssetsDir(assets);
    const engine::HandleId h = engine::SceneLoads::Load(kLevel);
    while (!engine::SceneLoads::IsDone(h)) loop.Tick(1.0 / 60.0);
    nav = engine::SceneLoads::Navigation(engine::SceneLoads::GetScene(h));
    // Without a mesh, queries stays empty and Queries marks the run as skipped.
    if (!nav) return;
    // Endpoints: random points of the floor moved onto the mesh, fixed seed.
    auto asset =
        engine::AssetAs<engine::SceneAsset>(engine::AssetSystem::Result(engine::AssetSystem::Load(kLevel)));
    // The bounds start inside out, so the first floor point sets both; y stays 0 because only x
    // and z are sampled.
    engine::Vec3 lo{FLT_MAX, 0, FLT_MAX}, hi{-FLT_MAX, 0, -FLT_MAX};
    // NavigationInput takes a BuildResult, so one is filled by hand from the roots of the scene
    // already loaded, each with its own active flag.
    engine::BuildResult built;
    for (auto* root : world.RootObjects(engine::SceneLoads::GetScene(h))) {
      built.roots.push_back(root);
      built.rootActive.push_back(root->activeSelf());
    }
    for (const auto& p :
         engine::SceneBuilder::NavigationInput(built, asset->doc().navigation).floorTriangles) {
      lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(lo.x, hi.x), z(lo.z, hi.z);
    // A pair counts only if NearestPoint succeeds for both ends; a miss draws new points, until
    // 1000 pairs are held.
    while (queries.size() < 1000) {
      engine::Vec3 a, b;
      if (nav->NearestPoint({x(rng), 0, z(rng)}, a) && nav->NearestPoint({x(rng), 0, z(rng)}, b))
        queries.emplace_back(a, b);
    }
  }
};

void Queries(benchmark::State& state, Level& level) {
  if (!level.nav) {
    state.SkipWithError("the level has no navigation mesh");
    return;
  }
  std::vector<engine::Vec3> corners;
  size_t found = 0;
  for (auto _ : state) {
    for (const auto& [a, b] : level.queries) found += level.nav->FindPath(a, b, corners) ? 1 : 0;
    benchmark::DoNotOptimize(corners.data());
  }
  // The sum runs over all iterations, so dividing gives the paths found per pass: 3000 over 3
  // iterations shows as 1000, the most possible.
  state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
  state.counters["polygons"] = level.nav->PolygonCount();
}
void BM_ThousandPathQueriesShippedLevel8(benchmark::State& state) {
  Level level(std::string(DINER_SOURCE_DIR) + "/assets", "Assets/GameAssets/Scene/Level8.scene");
  Queries(state, level);
}
BENCHMARK(BM_ThousandPathQueriesShippedLevel8)->Unit(benchmark::kMillisecond);

void BM_ThousandPathQueriesGeneratedLargeLevel(benchmark::State& state) {
  // The generated level's directory takes the place of the shipped assets directory, so the scene
  // key is looked up there.
  Level level(WriteLargeLevel(), "Assets/GameAssets/Scene/Large.scene");
  Queries(state, level);
}
BENCHMARK(BM_ThousandPathQueriesGeneratedLargeLevel)->Unit(benchmark::kMillisecond);

}  // namespace
