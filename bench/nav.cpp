// 1,000 path queries across a level's navigation mesh: the largest shipped level and a
// generated one several times larger.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cfloat>
#include <random>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/World.h"
#include "engine/scenefile/SceneBuilder.h"

namespace {

// A generated level far larger than the shipped ones: a 40 x 60 floor, 150 tables with
// four chairs and a seated guest (a prefab instance) each, walls around.
std::filesystem::path WriteLargeLevel() {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "diner-bench-large-level";
  fs::create_directories(root / "GameAssets/Scene");
  fs::create_directories(root / "GameAssets/Prefab");
  using nlohmann::json;
  json guest = {{"kind", "prefab"}, {"version", 1},
                {"root", {{"name", "guest"}, {"renderer", {{"kind", "emoji"}, {"glyph", "🙂"}}},
                          {"animator", {{"states", json::array({{{"name", "Sit"}, {"length", 1.0}, {"loop", true}}})}}},
                          {"children", json::array({{{"name", "Head"}}, {{"name", "Hand"}}})}}}};
  std::ofstream(root / "GameAssets/Prefab/guest.prefab") << guest.dump();
  json nodes = json::array();
  nodes.push_back({{"name", "Floor"}, {"nav", "floor"},
                   {"renderer", {{"kind", "solid"}, {"size", {40, 0.1, 60}}, {"color", "#DDCCAA"}}}});
  const float walls[4][4] = {{0, -30, 40, 0.5f}, {0, 30, 40, 0.5f}, {-20, 0, 0.5f, 60}, {20, 0, 0.5f, 60}};
  for (int i = 0; i < 4; ++i)
    nodes.push_back({{"name", "Wall" + std::to_string(i)}, {"nav", "obstacle"},
                     {"transform", {{"position", {walls[i][0], 0, walls[i][1]}}}},
                     {"collider", {{"center", {0, 1, 0}}, {"size", {walls[i][2], 2, walls[i][3]}}}}});
  json tables = json::array();
  for (int gx = 0; gx < 10; ++gx)
    for (int gz = 0; gz < 15; ++gz) {
      json chairs = json::array();
      const float off[4][2] = {{0.9f, 0}, {-0.9f, 0}, {0, 0.9f}, {0, -0.9f}};
      for (int c = 0; c < 4; ++c)
        chairs.push_back({{"name", "Chair" + std::to_string(c)},
                          {"transform", {{"position", {off[c][0], 0, off[c][1]}}}},
                          {"renderer", {{"kind", "solid"}, {"size", {0.4, 0.5, 0.4}}}}});
      chairs.push_back({{"prefab", "Assets/GameAssets/Prefab/guest.prefab"}, {"transform", {{"position", {0.9, 0, 0}}}}});
      tables.push_back({{"name", "Table" + std::to_string(gx * 15 + gz)}, {"nav", "obstacle"}, {"tag", "table"},
                        {"transform", {{"position", {-18 + gx * 4.0f, 0, -28 + gz * 4.0f}}, {"rotation", {0, 15.0f * gx, 0}}}},
                        {"collider", {{"center", {0, 0.4, 0}}, {"size", {1.2, 0.8, 1.2}}}},
                        {"renderer", {{"kind", "solid"}, {"shape", "cylinder"}, {"radius", 0.6}, {"height", 0.8}}},
                        {"children", chairs}});
    }
  nodes.push_back({{"name", "Tables"}, {"children", tables}});
  json scene = {{"kind", "scene"}, {"version", 1}, {"name", "Large"}, {"navigation", {{"cellSize", 0.1}}}, {"nodes", nodes}};
  std::ofstream(root / "GameAssets/Scene/Large.scene") << scene.dump();
  return root;
}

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
    if (!nav) return;
    // Endpoints: random points of the floor moved onto the mesh, fixed seed.
    auto asset = engine::AssetAs<engine::SceneAsset>(engine::AssetSystem::Result(engine::AssetSystem::Load(kLevel)));
    engine::Vec3 lo{FLT_MAX, 0, FLT_MAX}, hi{-FLT_MAX, 0, -FLT_MAX};
    engine::BuildResult built;
    for (auto* root : world.RootObjects(engine::SceneLoads::GetScene(h))) {
      built.roots.push_back(root);
      built.rootActive.push_back(root->activeSelf());
    }
    for (const auto& p : engine::SceneBuilder::NavigationInput(built, asset->doc().navigation).floorTriangles) {
      lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(lo.x, hi.x), z(lo.z, hi.z);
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
  state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
  state.counters["polygons"] = level.nav->PolygonCount();
}
void BM_ThousandPathQueriesShippedLevel8(benchmark::State& state) {
  Level level(std::string(DINER_SOURCE_DIR) + "/assets", "Assets/GameAssets/Scene/Level8.scene");
  Queries(state, level);
}
BENCHMARK(BM_ThousandPathQueriesShippedLevel8)->Unit(benchmark::kMillisecond);

void BM_ThousandPathQueriesGeneratedLargeLevel(benchmark::State& state) {
  Level level(WriteLargeLevel(), "Assets/GameAssets/Scene/Large.scene");
  Queries(state, level);
}
BENCHMARK(BM_ThousandPathQueriesGeneratedLargeLevel)->Unit(benchmark::kMillisecond);

}  // namespace
