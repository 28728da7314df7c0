// One drawn frame of a busy restaurant: the first level with a crowd of customers in its
// queues, staff at their points and products on the counters, through the offscreen
// software renderer at phone size (540 x 960).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/app/App.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scenefile/SceneBuilder.h"
#include "game/shell/CameraManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

GameObject* Place(const std::string& key, Vec3 at) {
  const auto h = AssetSystem::Load("Assets/GameAssets/" + key);
  AssetSystem::WaitForCompletion(h);
  auto prefab = AssetAs<Prefab>(AssetSystem::Result(h));
  if (!prefab) return nullptr;
  GameObject* go = SceneBuilder::Instantiate(prefab->doc(), prefab->key(), nullptr);
  if (go) go->transform().SetPosition(at);
  return go;
}

void BM_DrawBusyRestaurant(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / "diner-bench-render";
  AppOptions o;
  o.backend = Backend::Offscreen;
  o.windowWidth = 540;
  o.windowHeight = 960;
  o.dataDir = data.string();
  o.assetsDir = (fs::path(DINER_SOURCE_DIR) / "assets").string();
  App app(o);
  if (!app.Init()) {
    state.SkipWithError(app.error().c_str());
    return;
  }
  CameraManager* cm = CameraManager::CreateRig();
  cm->SetSize(9.0f);
  const auto h = SceneLoads::Load("Assets/GameAssets/Scene/Level1.scene");
  app.StepUntil([&] { return SceneLoads::IsDone(h); }, 20);
  if (SceneLoads::Failed(h)) {
    state.SkipWithError("Level1 did not load");
    return;
  }
  // Two queues of six customers, twelve more walking the floor, staff, carried products.
  int placed = 0;
  for (const char* counter : {"CustomerPointManager/Counter1", "CustomerPointManager/Counter2"}) {
    const Vec3 c = GameObject::Find(counter)->transform().position();
    for (int i = 0; i < 6; ++i)
      placed +=
          Place("Prefab/ch/npc" + std::to_string(1 + i % 4) + ".prefab", c + Vec3{0, 0, 1.5f + i}) != nullptr;
  }
  for (int i = 0; i < 12; ++i)
    placed += Place("Prefab/ch/npc" + std::to_string(1 + i % 4) + ".prefab",
                    {-3.5f + 0.6f * i, 0, -4.0f - 0.4f * (i % 3)}) != nullptr;
  for (int i = 0; i < 6; ++i) {
    GameObject* s =
        Place("Prefab/ch/ch1" + std::to_string(1 + i % 3) + ".prefab", {-3.0f + 1.2f * i, 0, -14.3f});
    placed += s != nullptr;
    if (s)
      placed +=
          Place("Prefab/product/product.prefab", s->transform().position() + Vec3{0, 0.9f, 0.4f}) != nullptr;
  }
  app.StepFrame();

  WorldRenderer wr;
  const RenderContext ctx = app.renderContext();
  for (auto _ : state) {
    wr.Draw(ctx);
    SDL_RenderFlush(ctx.renderer);
  }
  state.counters["placed"] = placed;
  state.counters["drawn"] = wr.stats().drawn;
  state.counters["triangles"] = wr.stats().triangles;
  state.counters["batches"] = wr.stats().batches;
  state.counters["rects"] = wr.stats().rects;
  state.counters["shadows"] = wr.stats().shadows;
}
BENCHMARK(BM_DrawBusyRestaurant)->Unit(benchmark::kMillisecond);

}  // namespace
