// One drawn frame of a page of 200 widgets: 100 cells of a grid, each an image with a
// text of Chinese, English and an emoji, on the offscreen backend (software renderer);
// and what the game's own screens add to a headless frame of restaurant 1.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/SimGame.h"
#include "engine/app/App.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/ui/UIManager.h"

namespace {

using namespace engine;
using namespace engine::ui;

struct Page {
  App app;
  Text* gold = nullptr;

  static AppOptions Options() {
    AppOptions o;
    o.backend = Backend::Offscreen;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.dataDir = (std::filesystem::temp_directory_path() / "diner-bench-ui").string();
    return o;
  }

  Page() : app(Options()) {
    engine::ui::UISystem::Install(app, 1000, false);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->matchWidthOrHeight = 0.0f;
    canvas->AddComponent<RectTransform>();
    GameObject* grid = GameObject::Create("Grid", canvas);
    grid->AddComponent<RectTransform>()->SetStretch();
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {200, 180};
    g->spacing = {10, 10};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 5;
    for (int i = 0; i < 100; ++i) {
      GameObject* cell = GameObject::Create("Cell" + std::to_string(i), grid);
      cell->AddComponent<RectTransform>();
      cell->AddComponent<Image>()->color = Color::FromBytes(uint8_t(40 + i), 120, 200);
      cell->AddComponent<Button>();
      GameObject* label = GameObject::Create("Label", cell);
      label->AddComponent<RectTransform>()->SetStretch();
      auto* t = label->AddComponent<Text>();
      t->text = "汉堡 " + std::to_string(i) + " 🍔 Burger";
      t->fontSize = 30;
      t->alignment = Text::Align::MiddleCenter;
      t->raycastTarget = false;
      if (i == 0) gold = t;
    }
    app.StepFrame();
  }
};

// Nothing changes: layout, hit-free drawing and cached text textures.
void BM_UiFrame200Widgets(benchmark::State& state) {
  Page page;
  for (auto _ : state) page.app.StepFrame();
}
BENCHMARK(BM_UiFrame200Widgets)->Unit(benchmark::kMicrosecond);

// One counter text changes every frame, as a gold display does.
void BM_UiFrame200WidgetsOneTextChanging(benchmark::State& state) {
  Page page;
  int64_t n = 0;
  for (auto _ : state) {
    page.gold->text = "金币 " + std::to_string(++n);
    page.app.StepFrame();
  }
}
BENCHMARK(BM_UiFrame200WidgetsOneTextChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the game's screens on a headless frame

namespace {

// One headless frame of restaurant 1 at work (station 1 unlocked, ten seconds in), by
// range(0): 0 with no screen open, 1 with the main screen and the top bar, 2 with the
// station's information panel open as well. The same frames run in each case.
void BM_HeadlessRestaurantFrame(benchmark::State& state) {
  benchsim::SimGame game(1, 1.0 / 60.0, false);
  if (!game.StepToPlayable() || !BuildManager::I() || BuildManager::I()->buildMonos.empty()) {
    state.SkipWithError("restaurant 1 did not start");
    return;
  }
  engine::Ref<BuildMono> first = BuildManager::I()->buildMonos[0];
  first->Unlock();
  first->TryOpenAllProduction();
  if (state.range(0) == 0) UIManager::CloseAllPage();
  if (state.range(0) == 2)
    Ostrel::EventSystem::CallEvent<engine::Ref<BuildMono>>(Ostrel::GameEventCode::OnSelectBuildMono, first);
  game.app->StepSeconds(10.0);
  for (auto _ : state) game.app->StepFrame();
  state.counters["objects"] = double(game.app->world().ObjectCount());
}
BENCHMARK(BM_HeadlessRestaurantFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
