// The collection pages on restaurant 1, headless, as the game runs them: opening the shop
// (its groups built and every good drawn, the page taken from the pool as every opening
// after the first is), and a frame of the equipment page whose list holds 200 owned items
// (the frame with the user interface laid out, as a drawn frame and every tap lay it out;
// and drawn on the software renderer, beside the same with one item), and refilling that
// list on a tab change.
#include <benchmark/benchmark.h>

#include "bench/SimGame.h"
#include "engine/ui/UISystem.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/data/GameData.h"
#include "game/screens/EquipPage.h"
#include "game/screens/ShopPage.h"
#include "game/ui/UIManager.h"

namespace {

template <class T>
T* OpenPage(engine::App& app) {
  UIManager::OpenPageAsync<T>();
  T* page = nullptr;
  app.StepUntil(
      [&] {
        page =
            UIManager::activePages.empty() ? nullptr : dynamic_cast<T*>(UIManager::activePages.back().Get());
        return page != nullptr;
      },
      600);
  return page;
}

void BM_OpenShop(benchmark::State& state) {
  benchsim::SimGame game(1, 1.0 / 60.0, false);
  if (!game.StepToPlayable()) {
    state.SkipWithError("restaurant 1 did not start");
    return;
  }
  GameData::CompleteGuide(8);
  // The first opening loads the page's file; the pool has it from then on.
  if (!OpenPage<ShopPage>(*game.app)) {
    state.SkipWithError("the shop did not open");
    return;
  }
  UIManager::CloseCurPage();
  game.app->StepFrame();
  for (auto _ : state) {
    UIManager::OpenPageAsync<ShopPage>();
    engine::ui::UISystem::Layout();
    state.PauseTiming();
    if (UIManager::activePages.empty()) {
      state.SkipWithError("the shop did not open from the pool");
      break;
    }
    UIManager::CloseCurPage();
    game.app->StepFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenShop)->Unit(benchmark::kMicrosecond);

// The equipment page over restaurant 1 with `count` head items owned (200 unless said),
// one worn, the head tab shown.
struct EquipScene {
  benchsim::SimGame game;
  EquipPage* page = nullptr;
  bool ok = false;
  explicit EquipScene(engine::Backend backend = engine::Backend::Headless, int count = 200)
      : game(1, 1.0 / 60.0, false, backend) {
    if (!game.StepToPlayable()) return;
    std::vector<int> heads;
    for (const auto& row : ConfigManager::allEquipmentConfig())
      if (row->GetEquipType() == EquipmentType::HEAD) heads.push_back(row->Id);
    for (int i = 0; i < count; ++i) {
      const EquipmentData item = GameData::AddEquipment(heads[size_t(i) % heads.size()]);
      if (i == 0) GameData::WearEquipment(EquipmentType::HEAD, item);
    }
    page = OpenPage<EquipPage>(*game.app);
    if (!page) return;
    game.app->StepFrames(10);
    ok = GameData::GetOwnedEquipmentWithSequence(EquipmentType::HEAD).size() == size_t(count);
  }
};

void BM_EquipListFrame200(benchmark::State& state) {
  EquipScene scene;
  if (!scene.ok) {
    state.SkipWithError("the equipment page did not come up with 200 items");
    return;
  }
  for (auto _ : state) {
    scene.game.app->StepFrame();
    engine::ui::UISystem::Layout();
  }
}
BENCHMARK(BM_EquipListFrame200)->Unit(benchmark::kMicrosecond);

// The same frame drawn by the software renderer into a 540 x 960 picture: the restaurant
// behind, the page, the protagonist in its view and the rows the list's mask shows.
void BM_EquipListDrawnFrame200(benchmark::State& state) {
  EquipScene scene(engine::Backend::Offscreen);
  if (!scene.ok) {
    state.SkipWithError("the equipment page did not come up with 200 items");
    return;
  }
  for (auto _ : state) scene.game.app->StepFrame();
}
BENCHMARK(BM_EquipListDrawnFrame200)->Unit(benchmark::kMicrosecond);

// The same drawn frame with one item: what the 200 rows add to the software drawing.
void BM_EquipListDrawnFrame1(benchmark::State& state) {
  EquipScene scene(engine::Backend::Offscreen, 1);
  if (!scene.ok) {
    state.SkipWithError("the equipment page did not come up with its item");
    return;
  }
  for (auto _ : state) scene.game.app->StepFrame();
}
BENCHMARK(BM_EquipListDrawnFrame1)->Unit(benchmark::kMicrosecond);

void BM_EquipListRefill200(benchmark::State& state) {
  EquipScene scene;
  if (!scene.ok) {
    state.SkipWithError("the equipment page did not come up with 200 items");
    return;
  }
  for (auto _ : state) scene.page->ChooseTab(EquipmentType::HEAD);
}
BENCHMARK(BM_EquipListRefill200)->Unit(benchmark::kMicrosecond);

}  // namespace
