// One drawn frame of a page of 200 widgets: 100 cells of a grid, each an image with a
// text of Chinese, English and an emoji, on the offscreen backend (software renderer).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/app/App.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"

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
    UISystem::Install(app, 1000, false);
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
