// One drawn frame of a busy restaurant: the first level with a crowd of customers in its
// queues, staff at their points and products on the counters, through the offscreen
// software renderer at a phone's full size (1080 x 1920): the App's whole drawing of a
// frame (its view, the world renderer as its render hook, the flush). Beside it, the floor
// of any frame at that size: one opaque clear of the output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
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

constexpr int kWidth = 1080, kHeight = 1920;

GameObject* Place(const std::string& key, Vec3 at) {
  const auto h = AssetSystem::Load("Assets/GameAssets/" + key);
  AssetSystem::WaitForCompletion(h);
  auto prefab = AssetAs<Prefab>(AssetSystem::Result(h));
  if (!prefab) return nullptr;
  GameObject* go = SceneBuilder::Instantiate(prefab->doc(), prefab->key(), nullptr);
  if (go) go->transform().SetPosition(at);
  return go;
}

// range(0): 0 every frame drawn in full, 1 the world renderer copying its last picture
// (nothing changed between frames, as in an idle restaurant), 2 the app's frame recorder
// with one customer stepping each frame (only the patches that changed drawn again).
void BM_DrawBusyRestaurant(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / "diner-bench-render";
  AppOptions o;
  o.backend = Backend::Offscreen;
  o.windowWidth = kWidth;
  o.windowHeight = kHeight;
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
  GameObject* walker = nullptr;
  for (const char* counter : {"CustomerPointManager/Counter1", "CustomerPointManager/Counter2"}) {
    const Vec3 c = GameObject::Find(counter)->transform().position();
    for (int i = 0; i < 6; ++i)
      placed +=
          Place("Prefab/ch/npc" + std::to_string(1 + i % 4) + ".prefab", c + Vec3{0, 0, 1.5f + i}) != nullptr;
  }
  for (int i = 0; i < 12; ++i) {
    walker = Place("Prefab/ch/npc" + std::to_string(1 + i % 4) + ".prefab",
                   {-3.5f + 0.6f * i, 0, -4.0f - 0.4f * (i % 3)});
    placed += walker != nullptr;
  }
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
  wr.SetReuseUnchanged(state.range(0) == 1);
  app.AddBackgroundHook(0, [&wr](const RenderContext& ctx) { wr.Draw(ctx); });
  const bool recorded = state.range(0) == 2 && walker;
  app.SetPartialRedraw(recorded);
  double share = 0.0;
  int64_t frames = 0, step = 0;
  for (auto _ : state) {
    if (recorded)
      walker->transform().SetPosition(walker->transform().position() +
                                      Vec3{0, 0, (++step % 40 < 20) ? 0.05f : -0.05f});
    app.DrawFrame();
    if (recorded) {
      share += double(app.recorder()->stats().pixels) / (double(kWidth) * kHeight);
      ++frames;
    }
  }
  // To look at what was measured: DINER_BENCH_SHOT=dir writes the last frame there.
  if (const char* dir = std::getenv("DINER_BENCH_SHOT"))
    app.SaveScreenshot(fs::path(dir) / ("busy-restaurant-" + std::to_string(state.range(0)) + ".png"));
  state.counters["placed"] = placed;
  state.counters["drawn"] = wr.stats().drawn;
  state.counters["triangles"] = wr.stats().triangles;
  state.counters["batches"] = wr.stats().batches;
  state.counters["rects"] = wr.stats().rects;
  state.counters["shadows"] = wr.stats().shadows;
  state.counters["reused"] = wr.stats().reused;
  if (frames > 0) state.counters["redrawn"] = share / double(frames);
}
BENCHMARK(BM_DrawBusyRestaurant)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor: one opaque clear of a surface of the same size and layout.
void BM_OpaqueClear(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return;
  }
  uint8_t shade = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 40, 46, ++shade, 255);
    SDL_RenderClear(renderer);
    SDL_RenderFlush(renderer);
  }
  benchmark::DoNotOptimize(static_cast<uint8_t*>(surface->pixels)[0]);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_OpaqueClear)->Unit(benchmark::kMillisecond);

}  // namespace
